#pragma once
// The recordings of one gazebo on one page: the paged list of its recording sessions and, for a
// chosen session, its transcript tab (status lines and the player) or its summary tab.
//
// Opened on a session, the list is never asked for, the title reads "Запись" and every way back
// leaves the page. Chosen from the list, a session holds the page: the back button and a system
// back (Esc, the mouse's back button) return to the list as it was left, without a reload.
// Experience loads are fenced by a generation and the selected id, so a late answer for a former
// session or an older request changes nothing. While the experience is still being processed it
// is asked for again after 2, 4, 8, 15, 15… s; only another selection restarts at 2 s.
//
// Only the chosen tab exists: the transcript tab's player is made when its experience arrives and
// kept across polls, and released when the summary tab, the list or another session is shown;
// each return to "Итоги" makes a fresh summary that loads again.

#include "core/media/media_playback.h"
#include "core/time/clock.h"
#include "features/gazebos/domain/gazebo_recording_experience.h"
#include "features/gazebos/domain/gazebo_recording_session.h"
#include "features/gazebos/recordings/recording_session_pager.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <exception>
#include <optional>

namespace quillora {

class GazeboStore;
class RecordingPlayerModel;
class RecordingSummaryModel;

// Where the history opens: the gazebo, optionally a session (its summary, or only its id), and
// which tab a session shows first.
struct RecordingHistoryStart {
    QString gazeboId;
    std::optional<GazeboRecordingSessionSummary> initialSession;
    std::optional<QString> initialSessionId;
    bool initialShowSummary = false;
};

class RecordingHistoryModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool sessionMode READ sessionMode NOTIFY changed)
    Q_PROPERTY(bool showSummary READ showSummary WRITE setShowSummary NOTIFY changed)
    Q_PROPERTY(QObject *rows READ rowsObject CONSTANT)
    // List mode: "loading", "failed", "empty" or "list".
    Q_PROPERTY(QString listState READ listState NOTIFY changed)
    Q_PROPERTY(QString listErrorText READ listErrorText NOTIFY changed)
    // The row after the sessions: "none", "spinner" or "failure".
    Q_PROPERTY(QString listFooter READ listFooter NOTIFY changed)
    // The transcript tab: "loading", "failed", "none" or "shown".
    Q_PROPERTY(QString transcriptState READ transcriptState NOTIFY changed)
    Q_PROPERTY(QString experienceErrorText READ experienceErrorText NOTIFY changed)
    Q_PROPERTY(QStringList statusLines READ statusLines NOTIFY changed)
    Q_PROPERTY(QObject *player READ playerObject NOTIFY changed)
    Q_PROPERTY(QObject *summary READ summaryObject NOTIFY changed)
    Q_PROPERTY(QString selectedSessionId READ selectedSessionText NOTIFY changed)

public:
    // Poll delays: 2 s doubled per poll, at most 15 s.
    static Duration pollDelay(qint64 pollCount);

    RecordingHistoryModel(GazeboStore &store, RecordingHistoryStart start, Clock &clock,
                          MediaPlaybackFactory media, QObject *parent = nullptr);
    ~RecordingHistoryModel() override;

    const QString &gazeboId() const { return m_gazeboId; }
    QString title() const;
    bool sessionMode() const { return m_selectedId.has_value(); }
    bool fromList() const { return m_fromList; }
    bool showSummary() const { return m_showSummary; }
    void setShowSummary(bool summary);
    RecordingSessionPager *pager() { return &m_pager; }
    RecordingSessionRows *rows() { return m_pager.rows(); }
    QObject *rowsObject() { return m_pager.rows(); }
    QString listState() const;
    QString listErrorText() const;
    QString listFooter() const;
    QString transcriptState() const;
    QString experienceErrorText() const;
    QStringList statusLines() const;
    RecordingPlayerModel *player() const { return m_player; }
    RecordingSummaryModel *summary() const { return m_summary; }
    QObject *playerObject() const;
    QObject *summaryObject() const;
    const std::optional<QString> &selectedSessionId() const { return m_selectedId; }
    QString selectedSessionText() const { return m_selectedId.value_or(QString()); }
    const std::optional<GazeboRecordingExperience> &experience() const { return m_experience; }
    bool experienceLoading() const { return m_experienceLoading; }
    qint64 pollCount() const { return m_pollCount; }
    bool pollArmed() const { return m_poll.isActive(); }

    // The list's first page again (a pull, "Повторить" of an empty list), or its next page.
    Q_INVOKABLE void reload();
    Q_INVOKABLE void loadMore();
    QCoro::Task<> loadHistory(bool reset);
    // A scroll of the list left `distanceToEnd` pixels below the view.
    Q_INVOKABLE void scrolled(double distanceToEnd);
    // A tap on a row.
    Q_INVOKABLE void select(int row);
    void selectSession(const GazeboRecordingSessionSummary &session);
    // "Повторить" of a session that failed to load.
    Q_INVOKABLE void retryExperience();
    QCoro::Task<> loadExperience(QString sessionId, bool polling = false);
    // The back button: true (and `leaveRequested`) when the page should go, false when it went
    // back to the list.
    Q_INVOKABLE bool back();
    // A system back (Esc, the mouse's back button): true while a session chosen from the list
    // is shown, which then goes back to the list and keeps the page.
    Q_INVOKABLE bool holdPop();
    // The page went: no poll, no player, nothing running changes the model.
    Q_INVOKABLE void dispose();

signals:
    void changed();
    // The back button asks the page to go.
    void leaveRequested();

private:
    void backToHistory();
    void schedulePoll(const QString &sessionId);
    static bool isProcessing(const GazeboRecordingExperience &experience);
    void syncTabs();
    void releasePlayer();
    void releaseSummary();

    QPointer<GazeboStore> m_store;
    QString m_gazeboId;
    Clock &m_clock;
    MediaPlaybackFactory m_media;
    RecordingSessionPager m_pager;
    bool m_fromList = false;
    bool m_showSummary = false;
    bool m_disposed = false;
    std::optional<QString> m_selectedId;
    std::optional<GazeboRecordingExperience> m_experience;
    bool m_experienceLoading = false;
    std::exception_ptr m_experienceError;
    Timer m_poll;
    qint64 m_pollCount = 0;
    quint64 m_generation = 0;
    RecordingPlayerModel *m_player = nullptr;
    RecordingSummaryModel *m_summary = nullptr;
};

} // namespace quillora
