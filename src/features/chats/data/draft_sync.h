#pragma once
// Keeps the composer of one open chat and that chat's server draft in step: restores the draft
// when the chat opens, saves the composer 700 ms after the last edit, takes over drafts
// changed elsewhere while the user has no unsaved edits, and around each send spends the draft
// the send consumed, so a sent text is never offered again as a draft.
//
// The open chat pane makes one per open chat and disposes it when the pane closes; sends the
// conversation view reports before that still spend their draft afterwards. The composer, the
// chat-list store and the timeline are shared with their owners, never owned.
//
// Every entry point runs on the UI thread and does nothing once the object is closed (disposed
// and every send and spend it knew of has settled).

#include "core/async/shared_task.h"
#include "core/async/subscriptions.h"
#include "core/time/clock.h"
#include "core/util/ordered_map.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace quillora {

class ChatListStore;
class TextEditingModel;
class TimelineStore;

// What a send consumed of the server draft: its reply target, revision and trimmed text.
struct DraftMark {
    std::optional<QString> reply;
    qint64 revision = 0;
    QString text;

    bool operator==(const DraftMark &) const = default;
};

class DraftSync : public QObject {
    Q_OBJECT

public:
    // The id of the message the composer replies to now (the timeline's reply target).
    using ReplyTarget = std::function<std::optional<QString>()>;
    // Asks the timeline to select a reply target again.
    using RestoreReply = std::function<void(const QString &messageId)>;

    static constexpr Duration kSaveDelay = std::chrono::milliseconds(700);
    // Sends whose snapshot is kept; an older send that succeeds spends nothing.
    static constexpr qsizetype kSnapshotLimit = 8;

    // Whether the server draft is put into the composer when the sync starts.
    enum class Restore {
        // Into an empty composer, with its reply target: the first sync of a composer.
        intoEmptyComposer,
        // Never: another sync already follows this composer, whose text (even when the person
        // emptied it and the save is still due) is newer than the server draft.
        no,
    };

    // Restores the chat's draft into an empty composer (and its reply target) unless told not
    // to, then follows the composer, the chat-list store and, when given, the timeline (a
    // changed reply target counts as an edit).
    DraftSync(TextEditingModel &composer, QString chatId, ChatListStore &chats,
              TimelineStore *timeline, ReplyTarget replyTarget, RestoreReply restoreReply,
              Clock &clock, Restore restore = Restore::intoEmptyComposer,
              QObject *parent = nullptr);
    ~DraftSync() override;

    // The conversation view is about to hand a send to the timeline: `clientId` identifies it
    // (for an attachment send, its first upload), `text` is the composer text as sent.
    void sending(const QString &clientId, const QString &text,
                 const std::optional<QString> &replyTo);
    // That send was accepted.
    void sent(const QString &clientId);
    // That send failed; the draft stays on the server.
    void sendFailed(const QString &clientId);
    // A failed send was retried by the user and the retry was accepted.
    void retried(const QString &clientId);
    // The pane closes: unsaved text is saved at once.
    void dispose();

    bool isSending() const { return !m_sending.isEmpty(); }
    bool isClosed() const { return m_closed; }
    // A save is waiting for its delay or has fired and not yet been cleared by a send.
    bool saveTimerRecorded() const { return m_timerRecorded; }
    qint64 spentRevision() const { return m_spentRevision; }

private:
    using Snapshot = SharedTask<std::optional<DraftMark>>;

    void restore(Restore restore);
    void changedLocally();
    bool dirty() const;
    void restartSaveTimer();
    void cancelSaveTimer();
    void save();
    void serverSaid();
    DraftMark markNow() const;
    QCoro::Task<std::optional<DraftMark>> takeSnapshot(QString clientId, QString text,
                                                       std::optional<QString> replyTo);
    QCoro::Task<> spend(std::optional<Snapshot> snapshot);
    void park(QCoro::Task<> operation);
    QCoro::Task<> runParked(QCoro::Task<> operation);
    void closeWhenSettled();
    std::optional<Snapshot> takeSnapshotOf(const QString &clientId);
    QString composerText() const;
    std::optional<QString> currentReply() const;

    QPointer<TextEditingModel> m_composer;
    QString m_chatId;
    QPointer<ChatListStore> m_chats;
    ReplyTarget m_replyTarget;
    RestoreReply m_restoreReply;
    Clock &m_clock;

    QSet<QString> m_sending;
    QSet<QString> m_failed;
    OrderedMap<QString, Snapshot> m_snapshots;
    QHash<qint64, QString> m_claims;
    Timer m_timer;
    bool m_timerRecorded = false;
    QString m_syncedText;
    std::optional<QString> m_syncedReply;
    bool m_awaitingOutcome = false;
    std::optional<QString> m_replyAtSend;
    qint64 m_spentRevision = 0;
    int m_parked = 0;
    bool m_disposing = false;
    bool m_closed = false;
    Subscriptions m_subscriptions;
};

} // namespace quillora
