/*
 * Holds the state of the picker dialog and fills it from the capture service. start, setKind and
 * retry all go through load, which resets the state, awaits the listing and applies the result
 * only if no later listing or close has happened. Thumbnail updates arrive between listings
 * through replaceSource. Both paths raise the source's revision and publish its bytes to the
 * shared thumbnails, so the rows get a new image URL whenever a picture may have changed.
 */
#include "features/gazebos/presentation/call/gazebo_screen_share_picker_model.h"

#include "core/async/spawn.h"
#include "core/async/with_timeout.h"
#include "features/gazebos/presentation/call/capture_thumbnail_provider.h"

namespace quillora {

GazeboScreenSharePickerModel::GazeboScreenSharePickerModel(CaptureSourceService *service,
                                                           Clock &clock, QObject *parent)
    : QObject(parent), m_service(service), m_clock(clock)
{
}

GazeboScreenSharePickerModel::~GazeboScreenSharePickerModel()
{
    close();
}

QString GazeboScreenSharePickerModel::kindName() const
{
    return m_kind == CaptureSourceKind::screen ? QStringLiteral("screens")
                                               : QStringLiteral("windows");
}

QString GazeboScreenSharePickerModel::body() const
{
    // Loading is tested first because the previous listing's sources stay in place while a new one
    // runs; the failed test hides them in the same way.
    if (m_loading)
        return QStringLiteral("loading");
    if (m_failed)
        return QStringLiteral("failed");
    return m_sources.isEmpty() ? QStringLiteral("empty") : QStringLiteral("sources");
}

QVariantList GazeboScreenSharePickerModel::sourceRows() const
{
    QVariantList rows;
    for (const CaptureSource &source : m_sources) {
        const int revision = m_revisions.value(source.id);
        rows.append(QVariantMap{
            {QStringLiteral("id"), source.id},
            {QStringLiteral("name"), source.name},
            {QStringLiteral("hasThumbnail"), !source.thumbnail.isEmpty()},
            {QStringLiteral("thumbnail"), captureThumbnailUrl(source.id, revision)},
            {QStringLiteral("selected"), m_selected && m_selected->id == source.id}});
    }
    return rows;
}

QString GazeboScreenSharePickerModel::countLine() const
{
    return captureSourceCountLine(int(m_sources.size()), m_kind);
}

QString GazeboScreenSharePickerModel::selectedId() const
{
    return m_selected ? m_selected->id : QString();
}

QByteArray GazeboScreenSharePickerModel::thumbnailOf(const QString &id) const
{
    for (const CaptureSource &source : m_sources) {
        if (source.id == id)
            return source.thumbnail;
    }
    return {};
}

void GazeboScreenSharePickerModel::start()
{
    // The subscription check lets a second start list again without connecting twice, which would
    // handle each thumbnail update twice.
    if (m_service && !m_subscription) {
        m_subscription = connect(m_service, &CaptureSourceService::thumbnailChanged, this,
                                 [this](const CaptureSource &source) { replaceSource(source); });
    }
    spawn(load(), "list the capture sources");
}

void GazeboScreenSharePickerModel::setKind(const QString &kind)
{
    // Any text other than "windows" means screens.
    const CaptureSourceKind wanted = kind == QLatin1String("windows") ? CaptureSourceKind::window
                                                                      : CaptureSourceKind::screen;
    if (m_closed || wanted == m_kind)
        return;
    m_kind = wanted;
    spawn(load(), "list the capture sources");
}

void GazeboScreenSharePickerModel::retry()
{
    if (!m_closed)
        spawn(load(), "list the capture sources");
}

void GazeboScreenSharePickerModel::choose(const QString &id)
{
    // An id that is not listed leaves the current pick as it is.
    for (const CaptureSource &source : std::as_const(m_sources)) {
        if (source.id == id) {
            m_selected = source;
            emit changed();
            return;
        }
    }
}

void GazeboScreenSharePickerModel::close()
{
    if (m_closed)
        return;
    m_closed = true;
    // Makes a listing still under way stale, so its result is dropped when it arrives.
    ++m_generation;
    disconnect(m_subscription);
}

QCoro::Task<> GazeboScreenSharePickerModel::load()
{
    if (m_closed)
        co_return;
    const quint64 generation = ++m_generation;
    m_loading = true;
    m_failed = false;
    // The pick is cleared before the wait, so canStart is false while the new listing runs.
    m_selected.reset();
    emit changed();
    QPointer self(this);
    // `self` is tested first: the model may be destroyed during the wait, and the other two checks
    // read its members.
    const auto current = [&] { return self && !m_closed && m_generation == generation; };
    try {
        // Thrown inside the try block so that a missing service ends as a failed listing, not an
        // empty one.
        if (!m_service)
            throw std::runtime_error("no capture service");
        QList<CaptureSource> listed = co_await withTimeout(
            m_service->sources(m_kind, kThumbnailSize), kListingLimit, m_clock);
        // If listing 1 answers after setKind has started listing 2, 1 no longer equals the
        // generation: the answer is dropped and loading stays on for listing 2.
        if (current()) {
            m_sources = std::move(listed);
            for (const CaptureSource &source : std::as_const(m_sources)) {
                // A new id starts at 0 and becomes 1. Revisions are not reset between listings, so
                // a source listed again gets a number it has not had before.
                m_revisions[source.id] += 1;
                CaptureThumbnails::shared().publish(source.id, source.thumbnail);
            }
        }
    } catch (const std::exception &) {
        if (current())
            m_failed = true;
    }
    // Checked again because a stale listing must not end the loading state of the newer one.
    if (current()) {
        m_loading = false;
        emit changed();
    }
}

void GazeboScreenSharePickerModel::replaceSource(const CaptureSource &source)
{
    // An update for the other kind may still arrive after a switch and must not touch this list.
    if (m_closed || source.kind != m_kind)
        return;
    for (qsizetype i = 0; i < m_sources.size(); ++i) {
        if (m_sources.at(i).id != source.id)
            continue;
        // Replaced in place, so the order of the rows stays the same.
        m_sources[i] = source;
        m_revisions[source.id] += 1;
        CaptureThumbnails::shared().publish(source.id, source.thumbnail);
        // The pick is a separate copy and has to be renewed too, or it would keep the old
        // thumbnail.
        if (m_selected && m_selected->id == source.id)
            m_selected = source;
        emit changed();
        return;
    }
}

} // namespace quillora

#include "moc_gazebo_screen_share_picker_model.cpp"
