/*
 * Asks the host over a method channel for screens or windows and turns the answer into capture
 * sources with encoded thumbnails. sources awaits ask, remembers the listing and starts a periodic
 * timer. Each tick may run refresh, which asks again for the same kind and size, compares the
 * answer with the remembered listing and emits thumbnailChanged for sources that differ. The timer
 * stops itself once nobody is connected to that signal, and the next listing starts it again.
 */
#include "features/gazebos/presentation/call/method_channel_capture_source_service.h"

#include "core/async/spawn.h"
#include "core/storage/sqlite_database.h"
#include "features/gazebos/presentation/call/qt_capture_source_service.h"

#include <QImage>
#include <QMetaMethod>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace quillora {

namespace {

// One listed entry before its picture is encoded.
struct RawSource {
    // Its thumbnail stays unset until encodePictures fills it.
    CaptureSource source;
    QImage picture;
};

// Returns a pointer into `map`, valid only while that value lives; null when the key is absent or
// its value is not a string.
const std::string *text(const codec::Value &map, std::string_view key)
{
    const codec::Value *value = map.find(key);
    return value ? value->get<std::string>() : nullptr;
}

// The picture of an entry; null when absent or malformed (wrong size, too large).
QImage pictureOf(const codec::Value &entry)
{
    const codec::Value *picture = entry.find("picture");
    if (!picture || !picture->is<codec::Map>())
        return {};
    const codec::Value *widthValue = picture->find("width");
    const codec::Value *heightValue = picture->find("height");
    const codec::Value *bgraValue = picture->find("bgra");
    const std::optional<std::int64_t> width = widthValue ? widthValue->asInteger() : std::nullopt;
    const std::optional<std::int64_t> height = heightValue ? heightValue->asInteger() : std::nullopt;
    const codec::Bytes *bgra = bgraValue ? bgraValue->get<codec::Bytes>() : nullptr;
    // The upper limit also keeps the byte count below and the casts to int within range.
    const auto inRange = [](std::optional<std::int64_t> side) {
        return side && *side >= 1 && *side <= MethodChannelCaptureSourceService::kMaxPictureSide;
    };
    // The ranges are tested before the sizes are dereferenced. The byte count must match exactly:
    // 320 × 180 needs 230400 bytes, and with fewer the image would read past the buffer.
    if (!inRange(width) || !inRange(height) || !bgra ||
        bgra->size() != std::size_t(*width) * std::size_t(*height) * 4) {
        return {};
    }
    // Blue, green, red, alpha in memory is a 32-bit 0xAARRGGBB on a little-endian machine; the
    // host sends alpha 255, so the image is opaque. The copy detaches it from the answer.
    return QImage(bgra->data(), int(*width), int(*height), int(*width) * 4, QImage::Format_RGB32)
        .copy();
}

// Accepts 1 to 20 ASCII digits; a sign, a space or a letter fails.
bool isHandle(const std::string &id)
{
    return !id.empty() && id.size() <= 20 &&
           std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// An answer that is not a list is an error for the whole listing, while an unusable entry is just
// left out.
std::vector<RawSource> readAnswer(const codec::Value &answer, CaptureSourceKind kind)
{
    const codec::List *entries = answer.get<codec::List>();
    if (!entries)
        throw PlatformException(QStringLiteral("invalid_answer"),
                                QStringLiteral("the capture sources are not a list"));
    const char *wantedKind = kind == CaptureSourceKind::screen ? "screen" : "window";
    std::vector<RawSource> sources;
    int screenNumber = 0;
    for (const codec::Value &entry : *entries) {
        const std::string *id = text(entry, "id");
        const std::string *entryKind = text(entry, "kind");
        if (!id || id->empty() || !entryKind || *entryKind != wantedKind)
            continue;
        RawSource raw;
        raw.source.kind = kind;
        if (kind == CaptureSourceKind::screen) {
            raw.source.id = QString::fromStdString(*id);
            // The number rises only for accepted screens, so a skipped entry leaves no gap in the
            // names.
            raw.source.name = numberedScreenName(++screenNumber);
        } else {
            // The media client reads the handle back out of the id: only digits get through.
            if (!isHandle(*id))
                continue;
            // A window with handle 1234 gets the id "window:1234"; screens keep the host's id
            // unchanged.
            raw.source.id = QStringLiteral("window:") + QString::fromStdString(*id);
            const std::string *name = text(entry, "name");
            raw.source.name = name ? QString::fromStdString(*name).trimmed() : QString();
            // Windows without a name, or with a blank one, are not offered.
            if (raw.source.name.isEmpty())
                continue;
        }
        // A missing or malformed picture does not drop the source; it is listed with a null image.
        raw.picture = pictureOf(entry);
        sources.push_back(std::move(raw));
    }
    return sources;
}

QList<CaptureSource> encodePictures(std::vector<RawSource> raw)
{
    QList<CaptureSource> sources;
    sources.reserve(qsizetype(raw.size()));
    for (RawSource &entry : raw) {
        entry.source.thumbnail =
            QtCaptureSourceService::encodeThumbnail(entry.picture, entry.picture.size());
        sources.append(std::move(entry.source));
    }
    return sources;
}

} // namespace

MethodChannelCaptureSourceService::MethodChannelCaptureSourceService(BinaryMessenger &messenger,
                                                                     Clock &clock, QObject *parent)
    : CaptureSourceService(parent), m_channel(kChannel, messenger), m_clock(clock)
{
}

QCoro::Task<QList<CaptureSource>> MethodChannelCaptureSourceService::sources(CaptureSourceKind kind,
                                                                             QSize thumbnailSize)
{
    // The service may be destroyed while the host answers. The caller still gets the listing, but
    // no member is touched.
    QPointer self(this);
    QList<CaptureSource> listed = co_await ask(kind, thumbnailSize);
    if (self) {
        m_last = Listing{kind, thumbnailSize, listed};
        // A running timer is kept; its next tick refreshes whatever listing was stored last.
        if (!m_refreshTimer.isActive())
            m_refreshTimer = m_clock.periodic(kRefreshPeriod, this, [this] { refreshTick(); });
    }
    co_return listed;
}

QCoro::Task<QList<CaptureSource>> MethodChannelCaptureSourceService::ask(CaptureSourceKind kind,
                                                                         QSize thumbnailSize)
{
    const codec::Value answer = co_await m_channel.invokeMethod(
        QStringLiteral("listSources"),
        codec::Value(codec::Map{
            {codec::Value("kind"),
             codec::Value(kind == CaptureSourceKind::screen ? "screen" : "window")},
            {codec::Value("width"), codec::Value(std::int32_t(thumbnailSize.width()))},
            {codec::Value("height"), codec::Value(std::int32_t(thumbnailSize.height()))},
        }));
    std::vector<RawSource> raw = readAnswer(answer, kind);
    qsizetype pixels = 0;
    for (const RawSource &entry : raw)
        pixels += qsizetype(entry.picture.width()) * entry.picture.height();
    // Small listings are encoded right here; only those above the pixel limit go through
    // runBlocking.
    if (pixels <= kInlineEncodePixels)
        co_return encodePictures(std::move(raw));
    // The lambda is mutable so that the captured sources can be moved on instead of copied.
    co_return co_await runBlocking(
        [raw = std::move(raw)]() mutable { return encodePictures(std::move(raw)); });
}

void MethodChannelCaptureSourceService::refreshTick()
{
    // With no listener or no listing there is nothing to refresh, so the timer ends here.
    if (!isSignalConnected(QMetaMethod::fromSignal(&CaptureSourceService::thumbnailChanged)) ||
        !m_last) {
        m_refreshTimer.cancel();
        return;
    }
    // A tick that comes while a refresh is still waiting is skipped, so refreshes do not pile up.
    if (!m_refreshing)
        spawn(refresh(), "refresh the capture thumbnails");
}

QCoro::Task<> MethodChannelCaptureSourceService::refresh()
{
    // A copy, because another listing may replace m_last during the wait. refreshTick has already
    // made sure that m_last is set.
    const Listing asked = *m_last;
    m_refreshing = true;
    QPointer self(this);
    QList<CaptureSource> fresh;
    try {
        fresh = co_await ask(asked.kind, asked.thumbnailSize);
    } catch (const std::exception &) {
        // A refresh that fails changes nothing: the listed thumbnails stay.
    }
    if (!self)
        co_return;
    // Also reached after a failure, since the exception is caught above; otherwise later ticks
    // would never refresh again.
    m_refreshing = false;
    // A listing of another kind or size since then owns the thumbnails now.
    if (!m_last || m_last->kind != asked.kind || m_last->thumbnailSize != asked.thumbnailSize)
        co_return;
    QList<CaptureSource> changed;
    for (const CaptureSource &source : std::as_const(fresh)) {
        // Only sources already listed are updated: new ones in the answer are not added, and ones
        // that have gone are not removed.
        for (CaptureSource &listed : m_last->sources) {
            if (listed.id == source.id && listed != source) {
                listed = source;
                changed.append(source);
                break;
            }
        }
    }
    // Signals go out only after the comparison is finished, because a slot may start a new listing
    // or destroy the service while the loop would still be using m_last.
    for (const CaptureSource &source : std::as_const(changed)) {
        emit thumbnailChanged(source);
        // A slot may have destroyed the service, and the next emit would then use a dead object.
        if (!self)
            co_return;
    }
}

} // namespace quillora

#include "moc_method_channel_capture_source_service.cpp"
