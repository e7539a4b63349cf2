/*
 * Finds a chat's gazebo in the store, loads its recording sessions through a pager and sends
 * recording switches back to the store. Construction and each store change lead to the same load
 * step, which acts only when the gazebo id is new. The work runs in coroutines that can outlive
 * the model, so they check a guarded pointer and the disposed flag after waiting.
 */
#include "features/gazebos/recordings/group_gazebo_recordings_model.h"

#include "core/async/spawn.h"
#include "features/gazebos/data/gazebo_store.h"
#include "features/gazebos/data/gazebos_api_exception.h"
#include "features/gazebos/recordings/recording_labels.h"
#include "ui/kit/overlays.h"

namespace quillora {

GroupGazeboRecordingsModel::GroupGazeboRecordingsModel(GazeboStore &store, QString chatId,
                                                       bool canManage, Overlays &overlays,
                                                       OpenSession openSession,
                                                       CommandIds::Generator commandIds,
                                                       QObject *parent)
    : QObject(parent), m_store(&store), m_chatId(std::move(chatId)), m_canManage(canManage),
      m_overlays(overlays), m_openSession(std::move(openSession)),
      m_mutation(std::move(commandIds))
{
    connect(&m_pager, &RecordingSessionPager::changed, this, &GroupGazeboRecordingsModel::changed);
    connect(&store, &GazeboStore::changed, this, &GroupGazeboRecordingsModel::storeChanged);
    spawn(prepare(), "prepare a group's recordings");
}

GroupGazeboRecordingsModel::~GroupGazeboRecordingsModel()
{
    dispose();
}

// Looks the gazebo up afresh on each call and returns a copy, so a caller's value stays valid when
// the store's list changes.
std::optional<Gazebo> GroupGazeboRecordingsModel::gazebo() const
{
    if (!m_store)
        return std::nullopt;
    for (const Gazebo &gazebo : m_store->gazebos()) {
        if (gazebo.chatId == m_chatId)
            return gazebo;
    }
    return std::nullopt;
}

QString GroupGazeboRecordingsModel::state() const
{
    // A gazebo in hand wins over loading, so a store that loads again does not take the tab's
    // content away.
    if (gazebo())
        return QStringLiteral("ready");
    // A store that could not load shows the same text as a group without a gazebo.
    const bool storeLoading =
        m_store && (m_store->isLoading() || (!m_store->isLoaded() && m_preparing));
    return storeLoading ? QStringLiteral("loading") : QStringLiteral("noGazebo");
}

bool GroupGazeboRecordingsModel::recordingEnabled() const
{
    const auto held = gazebo();
    return held && held->recordingEnabled;
}

QString GroupGazeboRecordingsModel::listState() const
{
    return m_pager.listState();
}

QString GroupGazeboRecordingsModel::listErrorText() const
{
    return recordingListErrorText(m_pager.error());
}

QString GroupGazeboRecordingsModel::listFooter() const
{
    return m_pager.listFooter(RecordingSessionPager::FooterOrder::spinnerFirst);
}

void GroupGazeboRecordingsModel::setCanManage(bool canManage)
{
    if (canManage == m_canManage)
        return;
    m_canManage = canManage;
    emit changed();
}

QCoro::Task<> GroupGazeboRecordingsModel::prepare()
{
    if (m_disposed || !m_store)
        co_return;
    QPointer self(this);
    if (!m_store->isLoaded()) {
        m_preparing = true;
        emit changed();
        // When someone else already started the load, nothing is awaited here. The store's change
        // signal then brings the gazebo in through storeChanged().
        if (!m_store->isLoading()) {
            // A failed load is swallowed so that the lines below still run and clear m_preparing;
            // otherwise state() could stay at "loading".
            try {
                co_await m_store->load();
            } catch (...) {
            }
        }
        // The model may have been destroyed during the wait, so no member may be touched before
        // this check.
        if (!self)
            co_return;
        m_preparing = false;
        emit changed();
    }
    // Checked again because a listener to changed() may have disposed of or deleted the model.
    if (!self || m_disposed)
        co_return;
    co_await loadForCurrentGazebo();
}

QCoro::Task<> GroupGazeboRecordingsModel::loadForCurrentGazebo()
{
    const auto held = gazebo();
    if (m_disposed || !held || held->id == m_currentGazeboId)
        co_return;
    // Stored before the wait, so a store change that arrives while the page loads finds the same
    // id and starts no second load.
    m_currentGazeboId = held->id;
    m_pager.forget();
    co_await load(true);
}

void GroupGazeboRecordingsModel::storeChanged()
{
    if (m_disposed)
        return;
    emit changed();
    spawn(loadForCurrentGazebo(), "load a group's recordings");
}

QCoro::Task<> GroupGazeboRecordingsModel::load(bool reset)
{
    const auto held = gazebo();
    if (m_disposed || !held || !m_store)
        co_return;
    QPointer<GazeboStore> store = m_store;
    QPointer self(this);
    const QString gazeboId = held->id;
    co_await m_pager.load(
        reset,
        [store, gazeboId](std::optional<QString> cursor) -> QCoro::Task<GazeboRecordingSessionPage> {
            // The fetch holds the store weakly and the id by value, so it needs nothing from the
            // model. A store that is gone ends the fetch with an exception.
            if (!store)
                throw GazebosSessionInvalidException();
            co_return co_await store->recordingSessions(gazeboId, std::move(cursor));
        },
        [self, gazeboId] {
            // Tells the pager whether the answer still belongs here: a page asked for gazebo A is
            // refused once the chat's gazebo is B or missing.
            if (!self || self->m_disposed)
                return false;
            const auto now = self->gazebo();
            return now && now->id == gazeboId;
        });
}

void GroupGazeboRecordingsModel::reload()
{
    // Calls load() directly, because loadForCurrentGazebo() would return early for an id it
    // already knows.
    spawn(load(true), "reload a group's recordings");
}

void GroupGazeboRecordingsModel::loadMore()
{
    spawn(load(false), "load more of a group's recordings");
}

void GroupGazeboRecordingsModel::scrolled(double distanceToEnd)
{
    if (m_pager.wantsMore(distanceToEnd))
        loadMore();
}

void GroupGazeboRecordingsModel::setRecording(bool value)
{
    spawn(setRecordingNow(value), "switch a group gazebo's recording");
}

QCoro::Task<> GroupGazeboRecordingsModel::setRecordingNow(bool value)
{
    // A switch made while another is being saved is dropped, not queued.
    if (m_saving || m_disposed || !m_store || !m_canManage)
        co_return;
    m_saving = true;
    emit changed();
    // The key carries the value, for example "recordingEnabled:true", so switching on and
    // switching off count as different commands.
    const QString key = QStringLiteral("recordingEnabled:")
                        + (value ? QStringLiteral("true") : QStringLiteral("false"));
    Json body = Json::object();
    body["commandId"] = toStd(m_mutation.prepare(key));
    body["recordingEnabled"] = value;
    QPointer self(this);
    std::optional<QString> refusal;
    try {
        refusal = co_await m_store->updateManagedGroup(m_chatId, std::move(body));
    } catch (const std::exception &) {
        // An exception becomes a refusal text, so it reaches the same toast and m_saving is still
        // cleared.
        refusal = recording_texts::kLoadFailed;
    }
    // After dispose() the answer is ignored and no toast appears.
    if (!self || m_disposed)
        co_return;
    m_saving = false;
    if (refusal)
        m_overlays.showToast(*refusal, AppToastTone::Failure);
    // Also sent after a refusal, so the switch reads the store's value again and becomes usable.
    emit changed();
}

void GroupGazeboRecordingsModel::open(int row)
{
    // The row and the gazebo are both looked up at the time of the click; if either is missing,
    // nothing opens.
    const auto session = m_pager.rows()->at(row);
    const auto held = gazebo();
    if (session && held && m_openSession)
        m_openSession(held->id, *session);
}

// May run twice, once from the tab and again from the destructor; the flag makes the second call
// do nothing. Requests already under way are not cancelled, but their continuations see the flag
// and stop.
void GroupGazeboRecordingsModel::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
}

} // namespace quillora

#include "moc_group_gazebo_recordings_model.cpp"
