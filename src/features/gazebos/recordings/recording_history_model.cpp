/*
 * Runs a page that is in session mode while m_selectedId holds a value and in list mode otherwise.
 * Choosing a session drops everything kept for the former one and starts loadExperience, whose
 * answer is stored, may arm the next poll and then goes through syncTabs. That method alone
 * creates the player and the summary, from the selection, the chosen tab and the experience. Loads
 * run detached through spawn, so an answer is checked against m_generation and the selected id
 * before it touches the state. One shared signal, changed, tells QML to read the properties again.
 */
#include "features/gazebos/recordings/recording_history_model.h"

#include "core/async/spawn.h"
#include "features/gazebos/data/gazebo_store.h"
#include "features/gazebos/data/gazebos_api_exception.h"
#include "features/gazebos/recordings/recording_labels.h"
#include "features/gazebos/recordings/recording_player_model.h"
#include "features/gazebos/recordings/recording_summary_model.h"

#include <algorithm>

namespace quillora {

// Clamping the count first keeps the shift small however many polls have run, and a negative count
// acts as 0. Count 2 gives 2 << 2 = 8 s; count 3 gives 16, which the second clamp cuts to 15, and
// so does each later count.
Duration RecordingHistoryModel::pollDelay(qint64 pollCount)
{
    const qint64 k = std::clamp<qint64>(pollCount, 0, 3);
    const qint64 seconds = std::clamp<qint64>(qint64(2) << k, 2, 15);
    return std::chrono::seconds(seconds);
}

// Only the gazeboId is moved out of start in the initializers, so the body can still read its
// other members. The clock is kept by reference and must outlive the model, while the store is
// watched through a QPointer and may go first.
RecordingHistoryModel::RecordingHistoryModel(GazeboStore &store, RecordingHistoryStart start,
                                             Clock &clock, MediaPlaybackFactory media,
                                             QObject *parent)
    : QObject(parent), m_store(&store), m_gazeboId(std::move(start.gazeboId)), m_clock(clock),
      m_media(std::move(media)), m_showSummary(start.initialShowSummary)
{
    connect(&m_pager, &RecordingSessionPager::changed, this, &RecordingHistoryModel::changed);
    // A full session summary wins over a bare id, and an empty id counts as no session, which
    // opens the list.
    std::optional<QString> sessionId =
        start.initialSession ? std::optional(start.initialSession->id) : start.initialSessionId;
    if (sessionId && !sessionId->isEmpty()) {
        m_selectedId = *sessionId;
        // No experience has arrived yet, so this can only make the summary, and only when that tab
        // was asked for.
        syncTabs();
        spawn(loadExperience(*sessionId), "load a recording");
    } else {
        // Set only here and never cleared: it is what lets back() and holdPop() return to the list
        // instead of leaving.
        m_fromList = true;
        spawn(loadHistory(true), "load the recordings");
    }
}

RecordingHistoryModel::~RecordingHistoryModel()
{
    dispose();
}

QString RecordingHistoryModel::title() const
{
    return sessionMode() ? recording_texts::kSessionTitle : recording_texts::kHistoryTitle;
}

// The tabs are synced before the signal, so bindings that react to it already find the new player
// or summary. Going back to the transcript builds a player from the experience still held, with no
// new request.
void RecordingHistoryModel::setShowSummary(bool summary)
{
    if (summary == m_showSummary || m_disposed)
        return;
    m_showSummary = summary;
    syncTabs();
    emit changed();
}

QString RecordingHistoryModel::listState() const
{
    return m_pager.listState();
}

QString RecordingHistoryModel::listErrorText() const
{
    return recordingLoadErrorText(m_pager.error());
}

QString RecordingHistoryModel::listFooter() const
{
    return m_pager.listFooter(RecordingSessionPager::FooterOrder::failureFirst);
}

// An experience in hand wins over a running load or an error. A failed poll therefore leaves the
// state at "shown", and its error appears among the status lines instead. Loading is tested before
// the error, so a retry shows as loading although the old error is still stored.
QString RecordingHistoryModel::transcriptState() const
{
    if (!m_experience) {
        if (m_experienceLoading)
            return QStringLiteral("loading");
        if (m_experienceError)
            return QStringLiteral("failed");
        return QStringLiteral("none");
    }
    return QStringLiteral("shown");
}

QString RecordingHistoryModel::experienceErrorText() const
{
    return recordingLoadErrorText(m_experienceError);
}

// The conditions are independent, so several lines can appear together: a partial transcript with
// an expired replay gives the processing line, then the expired one.
QStringList RecordingHistoryModel::statusLines() const
{
    QStringList lines;
    if (!m_experience)
        return lines;
    const GazeboRecordingExperience &experience = *m_experience;
    if (isProcessing(experience))
        lines << recording_texts::kProcessing;
    if (m_experienceError)
        lines << recordingLoadErrorText(m_experienceError);
    if (experience.status == RecordingTranscriptStatus::empty)
        lines << recording_texts::kNoSpeech;
    if (experience.status == RecordingTranscriptStatus::failed)
        lines << recording_texts::kTranscriptFailed;
    if (experience.replay.status == RecordingReplayStatus::expired)
        lines << recording_texts::kReplayExpired;
    if (experience.replay.status == RecordingReplayStatus::failed)
        lines << recording_texts::kReplayFailed;
    return lines;
}

QObject *RecordingHistoryModel::playerObject() const
{
    return m_player;
}

QObject *RecordingHistoryModel::summaryObject() const
{
    return m_summary;
}

void RecordingHistoryModel::reload()
{
    spawn(loadHistory(true), "reload the recordings");
}

void RecordingHistoryModel::loadMore()
{
    spawn(loadHistory(false), "load more recordings");
}

QCoro::Task<> RecordingHistoryModel::loadHistory(bool reset)
{
    if (m_disposed || !m_store)
        co_return;
    // The page fetcher gets its own guarded pointer and id instead of reaching through this. If
    // the store has gone by the time a page is asked for, it throws the exception that
    // recordingLoadErrorText words as an expired session.
    QPointer<GazeboStore> store = m_store;
    const QString gazeboId = m_gazeboId;
    co_await m_pager.load(reset, [store, gazeboId](std::optional<QString> cursor)
                                     -> QCoro::Task<GazeboRecordingSessionPage> {
        if (!store)
            throw GazebosSessionInvalidException();
        co_return co_await store->recordingSessions(gazeboId, std::move(cursor));
    });
}

// While a session covers the list, scroll reports ask for nothing.
void RecordingHistoryModel::scrolled(double distanceToEnd)
{
    if (!sessionMode() && m_pager.wantsMore(distanceToEnd))
        loadMore();
}

void RecordingHistoryModel::select(int row)
{
    if (const auto session = m_pager.rows()->at(row))
        selectSession(*session);
}

// The selected id must be set before loadExperience starts, because that returns at once when the
// ids differ. Raising the generation makes an answer still under way for the former session stale.
void RecordingHistoryModel::selectSession(const GazeboRecordingSessionSummary &session)
{
    if (m_disposed)
        return;
    m_poll.cancel();
    m_pollCount = 0;
    ++m_generation;
    m_selectedId = session.id;
    m_experience.reset();
    m_experienceError = nullptr;
    releasePlayer();
    // syncTabs keeps a summary that already exists, so without this release the former session's
    // summary would stay under the new selection.
    releaseSummary();
    syncTabs();
    emit changed();
    spawn(loadExperience(session.id), "load a recording");
}

// This is an ordinary load, not a poll, so it shows as loading. The poll count is kept, and later
// polls go on from the delay already reached.
void RecordingHistoryModel::retryExperience()
{
    if (m_selectedId)
        spawn(loadExperience(*m_selectedId), "load a recording again");
}

// The id is taken by value because it is needed again after the wait. A poll leaves the loading
// flag alone, so a transcript on screen is refreshed quietly.
QCoro::Task<> RecordingHistoryModel::loadExperience(QString sessionId, bool polling)
{
    if (m_disposed || !m_store || m_selectedId != sessionId)
        co_return;
    // Each load takes a new number, so of two loads for the same session only the one started last
    // may change the model.
    const quint64 generation = ++m_generation;
    if (!polling) {
        m_experienceLoading = true;
        emit changed();
    }
    QPointer self(this);
    std::optional<GazeboRecordingExperience> result;
    std::exception_ptr failure;
    try {
        result = co_await m_store->recordingExperience(m_gazeboId, sessionId);
    } catch (...) {
        failure = std::current_exception();
    }
    // The guarded pointer is tested first, since no member may be read once the model has been
    // destroyed during the wait. A stale answer leaves without clearing the loading flag; whoever
    // made it stale has to see to that.
    if (!self || m_disposed || m_generation != generation || m_selectedId != sessionId)
        co_return;
    if (result) {
        m_experience = std::move(result);
        m_experienceError = nullptr;
        if (isProcessing(*m_experience))
            schedulePoll(sessionId);
        else
            m_poll.cancel();
    } else {
        // The previous experience is kept on failure. A failed poll tries again while that
        // experience is unfinished, but a failed first load arms nothing and waits for
        // retryExperience.
        m_experienceError = failure;
        if (polling && m_experience && isProcessing(*m_experience))
            schedulePoll(sessionId);
    }
    m_experienceLoading = false;
    syncTabs();
    emit changed();
}

// The delay uses the count before it is raised: the first poll passes 0, waits 2 s and leaves 1
// for the next. Cancelling first keeps at most one timer armed.
void RecordingHistoryModel::schedulePoll(const QString &sessionId)
{
    m_poll.cancel();
    const qint64 n = m_pollCount;
    m_pollCount = n + 1;
    m_poll = m_clock.singleShot(pollDelay(n), this, [this, sessionId] {
        spawn(loadExperience(sessionId, true), "poll a recording");
    });
}

// The transcript and the replay are judged separately, so a finished transcript still polls while
// its replay is being processed.
bool RecordingHistoryModel::isProcessing(const GazeboRecordingExperience &experience)
{
    return experience.status == RecordingTranscriptStatus::pending
           || experience.status == RecordingTranscriptStatus::partial
           || experience.replay.status == RecordingReplayStatus::pending
           || experience.replay.status == RecordingReplayStatus::processing;
}

void RecordingHistoryModel::backToHistory()
{
    m_poll.cancel();
    ++m_generation;
    m_selectedId.reset();
    m_experience.reset();
    m_experienceError = nullptr;
    // Must be cleared here, because the raised generation makes a running load return before it
    // would clear the flag itself.
    m_experienceLoading = false;
    releasePlayer();
    releaseSummary();
    emit changed();
}

bool RecordingHistoryModel::back()
{
    if (sessionMode() && m_fromList) {
        backToHistory();
        return false;
    }
    emit leaveRequested();
    return true;
}

// For the same state the result is the inverse of back(), and leaveRequested is not emitted.
bool RecordingHistoryModel::holdPop()
{
    if (sessionMode() && m_fromList) {
        backToHistory();
        return true;
    }
    return false;
}

// Can be called after any change of state, as it builds only what is lacking. The player has to
// wait for an experience, while the summary needs just the selected id and loads on its own.
void RecordingHistoryModel::syncTabs()
{
    if (m_disposed)
        return;
    const bool wantPlayer = m_selectedId && !m_showSummary && m_experience;
    const bool wantSummary = m_selectedId && m_showSummary;
    if (!wantPlayer) {
        releasePlayer();
    } else if (m_player) {
        // The existing player takes the newer experience, so a poll does not replace the object
        // QML is bound to.
        m_player->setExperience(*m_experience);
    } else {
        QPointer<GazeboStore> store = m_store;
        const QString gazeboId = m_gazeboId;
        const QString sessionId = m_experience->sessionId;
        m_player = new RecordingPlayerModel(
            *m_experience,
            [store, gazeboId, sessionId]() -> QCoro::Task<QUrl> {
                if (!store)
                    throw GazebosSessionInvalidException();
                co_return co_await store->recordingReplayUrl(gazeboId, sessionId);
            },
            m_media, m_clock, this);
    }
    if (!wantSummary)
        releaseSummary();
    else if (!m_summary && m_store)
        m_summary = new RecordingSummaryModel(*m_store, m_gazeboId, *m_selectedId, m_clock, this);
}

// Disposing comes at once but deletion waits for the event loop, since QML may hold the object
// until changed is emitted. The pointer is cleared immediately, so the getters never return a
// player that is about to go.
void RecordingHistoryModel::releasePlayer()
{
    if (!m_player)
        return;
    m_player->dispose();
    m_player->deleteLater();
    m_player = nullptr;
}

void RecordingHistoryModel::releaseSummary()
{
    if (!m_summary)
        return;
    m_summary->dispose();
    m_summary->deleteLater();
    m_summary = nullptr;
}

void RecordingHistoryModel::dispose()
{
    if (m_disposed)
        return;
    // Set before the releases, so that from here on syncTabs and new loads return early and
    // nothing is built again. A second call, such as the destructor's, does nothing.
    m_disposed = true;
    ++m_generation;
    m_poll.cancel();
    releasePlayer();
    releaseSummary();
}

} // namespace quillora

#include "moc_recording_history_model.cpp"
