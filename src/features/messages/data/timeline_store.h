#pragma once
// The timeline of one open chat: the one object through which the conversation view, the
// composer, the upload tray, forwarding and the home screen read and change the chat's messages.
//
// The home screen makes one per opened chat (after asking the realtime connection to subscribe
// to the chat), calls hydrate() and load() in the same turn without awaiting them, and disposes
// the store when the chat closes. Opening shows the cached window at once; the newest history
// page then merges in, older pages come with loadOlder(), and live chat events are applied in
// sequence order, exactly once. A gap in the sequence is filled from the chat's sync endpoint;
// when the server says that catching up is impossible the store starts over from the newest
// page, keeping only its own unsent copies.
//
// The class is split by concern over several files:
//   timeline_store.cpp          construction, state, queries, hydrate and history pages
//   timeline_store_live.cpp     live events, the event buffer, gap recovery, reconnects
//   timeline_store_apply.cpp    applying one event, merging messages by id and revision
//   timeline_store_markers.cpp  read and delivered reports, the other side's markers
//   timeline_store_pins.cpp     the chat's pinned messages: loading, pinning, unpinning
//   timeline_store_send.cpp     sending: text, attachments, GIFs, snippets, forwards
//   timeline_store_direct_send.cpp  sending without the durable outbox (the legacy table)
//   timeline_store_outbox.cpp   following the durable outbox: commits, restore, retry, discard
//   timeline_store_actions.cpp  reply target, edit, delete, reactions
//
// Rules every part keeps:
//   - `m_messages` changes only through TimelineMessages (put, remove, retain, clear): that
//     keeps the order, clears the ordered list and journals the touched ids for the list model.
//   - Every change that screens must see ends with notify(); notify() first checks the delivered
//     marker and then hands the touched ids out (messagesTouched) before `changed`.
//   - Messages from any source enter through adopt() (merge by id and revision); what the server
//     confirmed is written back to the timeline cache with rememberOnDisk().
//   - Every coroutine takes `QPointer self(this)` before its first co_await and checks
//     `!self || m_disposed` after each one; results that arrive after dispose() change nothing.

#include "core/async/shared_task.h"
#include "core/async/subscriptions.h"
#include "core/time/clock.h"
#include "core/util/bounded_fifo_set.h"
#include "core/util/ordered_set.h"
#include "features/messages/data/edit_outcome.h"
#include "features/messages/data/gap_reload_gate.h"
#include "features/messages/data/timeline_messages.h"
#include "features/messages/data/timeline_phase.h"
#include "features/messages/domain/chat_event.h"
#include "features/messages/domain/code_snippet.h"
#include "features/messages/domain/forward_mode.h"
#include "features/messages/domain/link_preview.h"
#include "features/messages/domain/message.h"
#include "features/messages/domain/mention_span.h"
#include "features/messages/domain/message_outbox_payload.h"
#include "features/messages/domain/message_page.h"
#include "features/messages/domain/message_receipt.h"
#include "features/messages/domain/pinned_message.h"
#include "features/messages/domain/receipt_summary.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace quillora {

class MessageOutboxRuntime;
class MessageSoundPlayer;
class MessagesApi;
class OutboxCache;
class ReactionCatalogue;
class RealtimeConnection;
class SocketEvent;
class TimelineCache;
class TimelineChatListHooks;
struct DurableOutboxOperation;
struct MessageOutboxCommit;
struct OutboxEntry;

// The inputs of a timeline that may be absent or that other subsystems supply; all fixed for
// the store's life.
struct TimelineStoreInputs {
    QString chatId;
    // For a thread, its parent chat: the cached window is kept under it.
    std::optional<QString> parentChatId;
    // The account's timeline cache; none while no account cache is attached.
    std::shared_ptr<TimelineCache> cache;
    // The signed-in user's id; empty while nobody is signed in.
    std::function<QString()> currentUserId;
    // The current access token; none when signed out.
    std::function<std::optional<QString>()> sessionToken;
    // A person's display name as the home screen supplies it.
    std::function<std::optional<QString>(const QString &userId)> nameOf;
    // Asks the sign-in state to revalidate the session.
    std::function<void()> onSessionInvalid;
    // The chat list's read-state and activity hooks; none: nobody is told.
    TimelineChatListHooks *chatList = nullptr;
    // Message sounds; none: silent.
    MessageSoundPlayer *sounds = nullptr;
    // The allowed reactions; none: the store keeps its own catalogue of the defaults.
    ReactionCatalogue *reactionCatalogue = nullptr;
    // The account's durable message outbox and legacy outbox table; none while no account cache
    // is attached. Read by the send path.
    std::shared_ptr<MessageOutboxRuntime> durableOutbox;
    std::shared_ptr<OutboxCache> outbox;
    // The account's durable outbox as it is now, for a store made before the account's cache
    // attached (a chat opened right after signing in): a GIF or snippet, which only the durable
    // outbox sends, and a file send, whose tray takes the account's queue by then, take it from
    // here once it is there. None: the store keeps what it was given.
    std::function<std::shared_ptr<MessageOutboxRuntime>()> attachedDurableOutbox;
};

// What the upload tray hands over for one prepared upload (see TimelineStore::sendAttachment).
struct AttachmentSendRequest {
    Attachment attachment;
    QString caption;
    QList<MentionSpan> mentions;
    // The upload's outbox operation, which the message waits for.
    std::optional<QString> dependency;
    // The album of files sent together.
    std::optional<QString> groupId;
    // The id beginAttachmentSend returned; none: a new one.
    std::optional<QString> clientId;
    bool linkPreviewSuppressed = false;
    // The upload's id: the client id of a send without the durable outbox.
    QString legacyClientId;
};

class TimelineStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString phase READ phaseName NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasOlder READ hasOlder NOTIFY changed)
    Q_PROPERTY(bool loadingOlder READ loadingOlder NOTIFY changed)
    Q_PROPERTY(int receiptsVersion READ receiptsVersion NOTIFY changed)
public:
    // At most this many messages wait for their first showing on screen.
    static constexpr std::size_t kFreshArrivalLimit = 500;
    // The ids of the last this many events applied or dropped as old are remembered.
    static constexpr std::size_t kEventMemory = 500;
    // A recovery follows at most this many sync pages in one go.
    static constexpr int kRecoveryPageLimit = 1000;
    // A pins load follows at most this many pages.
    static constexpr int kPinsPageLimit = 100;

    // Subscribes to the connection's events and status at once; the chat's subscription on the
    // connection is the caller's (the home screen's) business.
    TimelineStore(MessagesApi &api, RealtimeConnection &realtime, Clock &clock,
                  TimelineStoreInputs inputs, QObject *parent = nullptr);
    ~TimelineStore() override;

    // Ends the store: listeners are cut and later results are dropped. Requests already sent
    // are not withdrawn; the chat stays subscribed on the connection.
    void dispose();
    bool isDisposed() const { return m_disposed; }

    // --- opening and history
    // Shows the cached window when nothing is held yet, then restores unsent sends. A failure
    // to read the cache is passed on after the restore.
    QCoro::Task<> hydrate();
    // Loads the newest page. One load at a time: calls while one runs lead to exactly one more
    // load after it, and await the running one.
    QCoro::Task<> load();
    // The page before the oldest loaded one, while older history exists.
    QCoro::Task<> loadOlder();
    // The page around a message (a search match); answers whether the message is held after.
    QCoro::Task<bool> loadAround(QString messageId);

    // --- queries (none of them notifies)
    const QString &chatId() const { return m_chatId; }
    // Every held message in message order. Valid until the next change.
    const QList<Message> &messages() const { return m_messages.ordered(); }
    // The message order behind messages(): an index of messages() in O(log n).
    const TimelineOrder &order() const { return m_messages.order(); }
    // The sequence of the newest held message that has one; 0 when none has.
    qint64 lastVisibleSequence() const;
    // The held message with that id; null when none. Valid until the next change.
    const Message *messageById(const QString &id) const { return m_messages.find(id); }
    // A message with that id is held, or a held message carries it as its client id.
    bool holds(const QString &id) const;
    bool isMine(const Message &message) const;
    bool isGuestAuthor(const Message &message) const;
    bool knowsAsGuest(const QString &userId) const;
    // The newest non-blank sender name that the user's messages carry, as stored.
    std::optional<QString> senderNameOf(const QString &userId) const;
    // Every held message that is shown as it arrives (not deleted, not pending) is due for its
    // first showing again; the conversation view calls it when it is made.
    void rearmFirstShowings();
    // True once per id: whether the message's first showing is still due.
    bool takeFreshArrival(const QString &id);
    // None without a session token or after dispose.
    QCoro::Task<std::optional<LinkPreviewMetadata>> previewLink(QUrl uri);

    TimelinePhase phase() const { return m_phase; }
    QString phaseName() const { return toName(m_phase); }
    const std::optional<QString> &error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    // Present while older history exists.
    const std::optional<QString> &olderCursor() const { return m_olderCursor; }
    bool hasOlder() const { return m_olderCursor.has_value(); }
    bool loadingOlder() const { return m_loadingOlder; }
    // Raised by every aggregate receipt event: an open receipt summary is outdated.
    int receiptsVersion() const { return m_receiptsVersion; }
    // Users that a membership event confirmed as members who are no guests.
    const QSet<QString> &knownMembers() const { return m_knownMembers; }
    ReactionCatalogue &reactionCatalogue() const { return *m_reactionCatalogue; }
    // The reply target of the next send.
    const std::optional<Message> &replyingTo() const { return m_replyingTo; }

    // --- read and delivered markers
    // Reports that the chat is read up to `sequence`; later targets asked for while a report
    // is in flight collapse into the highest.
    QCoro::Task<> markReadUpTo(qint64 sequence);
    // The receipt shown on an own stored message.
    MessageReceipt receiptOf(const Message &message) const;
    // Fails with "Сессия истекла" without a session token.
    QCoro::Task<ReceiptSummary> receiptSummaryFor(QString messageId);

    // --- pinned messages
    // Sorted by their order.
    QList<PinnedMessage> pins() const;
    bool isPinned(const QString &messageId) const { return m_pins.contains(messageId); }
    // Reads every page of the chat's pins; changes made meanwhile win over the pages.
    QCoro::Task<> loadPins();

    // --- sending (each shows a pending copy of the own message at once)
    // The id of the next send: a version-7 UUID with the durable outbox, else a random one.
    QString newClientId() const;
    // True when the text was handed over. A refused enqueue answers false with the reply target
    // put back; `holds(clientId)` then tells whether anything was kept.
    QCoro::Task<bool> send(QString text, QString clientId, QList<MentionSpan> mentions = {},
                           bool linkPreviewSuppressed = false);
    // Shows the copy of an attachment whose upload is still under way; nothing is sent yet.
    // Returns the copy's id, which the upload's sendAttachment then names as its client id.
    QString beginAttachmentSend(const Attachment &attachment, const QString &caption,
                                const QList<MentionSpan> &mentions,
                                const std::optional<QString> &groupId, bool linkPreviewSuppressed,
                                const QString &clientId);
    // Hands a prepared upload's message over; a failure marks its shown copy failed.
    QCoro::Task<bool> sendAttachment(AttachmentSendRequest request);
    // Only with the durable outbox. Enqueue failures reach the caller.
    QCoro::Task<bool> sendGif(QString assetId, QString fallback, QString provider);
    QCoro::Task<bool> sendSnippet(CodeSnippet snippet);
    // Forwards `source` into this chat; true when the forward was handed over (queued, or
    // without the durable outbox, attempted with its copy kept for a retry). Enqueue failures
    // reach the caller.
    QCoro::Task<bool> forward(Message source, ForwardMode mode);
    // Marks the held copy failed (an upload that was not handed over).
    void markSendFailed(const QString &messageId);

    // --- unsent own sends
    // Puts back the pending and failed copies of sends that the outbox still holds.
    QCoro::Task<> restoreOutbox();
    // Sends a failed message again; false when the outbox refuses or nothing was failed.
    QCoro::Task<bool> retry(Message message);
    // False only for a send whose failure may not be retried.
    bool canRetry(const Message &message) const;
    std::optional<QString> failureReason(const Message &message) const;
    // Removes a failed send and cancels its outbox operation.
    void discard(const Message &message);
    // Retries the failed sends in timeline order, stopping at the first that still fails.
    QCoro::Task<> flush();

    // --- message actions
    void replyTo(const Message &message);
    void cancelReply();
    // The reply target a saved draft names, while none is set.
    void restoreReplyTo(const QString &messageId);
    // Whether the menu offers an edit: the own stored plain text within its edit window.
    bool canEdit(const Message &message) const;
    QCoro::Task<EditOutcome> editMessage(Message message, QList<MentionSpan> mentions, QString text);
    bool isEditing(const Message &message) const { return m_editing.contains(message.id); }
    // None on success or when nothing was done, else the text to show.
    QCoro::Task<std::optional<QString>> deleteMessage(Message message);
    bool isDeleting(const Message &message) const { return m_deleting.contains(message.id); }
    // Toggles the user's reaction at once; the server's answer to the latest toggle wins.
    QCoro::Task<> react(QString messageId, QString emoji);
    bool canReactTo(const Message &message) const;
    const QStringList &reactionChoices() const;
    // None on success or when nothing was to be done, else the text to show.
    QCoro::Task<std::optional<QString>> pin(Message message);
    QCoro::Task<std::optional<QString>> unpin(Message message);
    QCoro::Task<std::optional<QString>> unpinById(QString messageId);

signals:
    // Any change that screens show.
    void changed();
    // Emitted by every notification with a change of held messages, just before `changed`:
    // the ids whose message was added, replaced or removed since the previous one.
    void messagesTouched(const QSet<QString> &ids);
    // The other side's markers moved: receiptOf() may answer otherwise for own messages.
    void receiptsChanged();
    // The signed-in user's standing in the chat (membership or role) changed.
    void standingChanged();

private:
    // Tests put local copies in and read the live position through it.
    friend class TimelineStoreProbe;

    // --- state, hydrate and history (timeline_store.cpp)
    std::optional<QString> sessionToken() const;
    QString currentUserId() const;
    QCoro::Task<> hydrateTimeline();
    QCoro::Task<> loadThenRepeat();
    QCoro::Task<> loadNewestPage();
    void takeNewestPage(const MessagePage &page, bool firstLoad);
    bool holdsStoredMessage() const;
    void keepOnlyOwnUnsent();
    void addFreshArrival(const QString &id);
    void notify();
    void rememberOnDisk();
    void writeWindowToDisk();
    void fail(const QString &text);
    bool isStale() const { return m_disposed; }

    // --- live events and gap recovery (timeline_store_live.cpp)
    void onEvent(const SocketEvent &event);
    void ingest(const ChatEvent &event);
    void rememberEventId(const QString &id);
    bool drainBuffer();
    bool busy() const { return m_recovering || m_loadingHistory; }
    QCoro::Task<> recover();
    // Without a sync cursor only the newest page can close a gap: reloads it now, or plans the
    // reload for when the gate allows it.
    void reloadForGap();
    void closeRecovery();
    void hardResetConfirmed();
    void onRealtimeStatus();
    QCoro::Task<> catchUpAfterReconnect();

    // --- event application and merge (timeline_store_apply.cpp)
    void applyEvent(const ChatEvent &event, bool live = false);
    bool applyMembership(const ChatEvent &event);
    bool applyPin(const ChatEvent &event);
    bool applyReceipt(const ChatEvent &event);
    bool applyReaction(const ChatEvent &event);
    bool applyThread(const ChatEvent &event);
    void applyMessage(const ChatEvent &event, bool live);
    void adopt(const QList<Message> &messages);
    bool holdsMessage(const Message &message) const;
    void redactQuotesOf(const QString &id);

    // --- markers (timeline_store_markers.cpp)
    void reportDelivered();
    QCoro::Task<> sendDelivered(qint64 sequence);
    void queueRead(qint64 sequence);
    void adoptPeerReceipt(const std::optional<PeerReceipt> &receipt);
    void advancePeer(std::optional<qint64> delivered, std::optional<qint64> read);

    // --- sending (timeline_store_send.cpp)
    std::optional<MessageSender> localSender() const;
    std::optional<MessageReply> replyReferenceTo(const std::optional<Message> &target) const;
    std::optional<Message> takeReplyTarget();
    void showOwn(const QString &id, Message copy, const QString &operationId);
    void holdOwn(const QString &id, Message copy, const QString &operationId);
    void reportWriteRefused(const std::exception_ptr &failure);
    // Writes a GIF or snippet operation and shows its copy; failures reach the caller.
    QCoro::Task<bool> enqueueAndShow(QString id, MessageOutboxPayload payload,
                                     MessageContent content, std::optional<Message> target);

    // --- sending without the durable outbox (timeline_store_direct_send.cpp)
    QCoro::Task<bool> sendDirect(Message copy);
    QCoro::Task<bool> deliver(Message message);
    // A failed copy that the durable outbox never took (its file was not handed over, or the
    // write was refused): it goes into the outbox now, under its own id.
    bool neverReachedTheOutbox(const Message &message) const;
    QCoro::Task<bool> enqueueFailedFile(Message message);
    void markFailed(const QString &id);
    void rememberSend(const Message &message);
    void forgetSend(const QString &clientId);
    Message pendingFrom(const OutboxEntry &entry) const;
    QCoro::Task<> restoreLegacyOutbox();

    // --- following the outbox (timeline_store_outbox.cpp)
    void listenToDurableOutbox();
    // Takes the account's durable outbox when the store has none yet and the account's cache has
    // attached since the store was made.
    void adoptAttachedDurableOutbox();
    void onCommit(const MessageOutboxCommit &commit);
    void restoreDurableOperations(const QList<DurableOutboxOperation> &operations);
    std::optional<Message> rebuiltCopy(const DurableOutboxOperation &operation, const QString &id,
                                       MessageDelivery delivery) const;

    // --- message actions (timeline_store_actions.cpp, timeline_store_pins.cpp)
    QString editIdFor(const QString &messageId, const QString &fingerprint);
    void takeReactions(const QString &id, const MessageReactions &reactions);
    void restoreReactions(const QString &id, const std::optional<MessageReactions> &previous,
                          qint64 baseVersion, qint64 request);
    QCoro::Task<std::optional<QString>> setPinned(QString messageId, bool pinned,
                                                  std::optional<Message> message);
    void restorePin(const QString &messageId, const std::optional<PinnedMessage> &previous);

    // Inputs.
    MessagesApi &m_api;
    RealtimeConnection &m_realtime;
    Clock &m_clock;
    QString m_chatId;
    std::optional<QString> m_parentChatId;
    std::shared_ptr<TimelineCache> m_cache;
    std::function<QString()> m_currentUserId;
    std::function<std::optional<QString>()> m_sessionToken;
    std::function<std::optional<QString>(const QString &)> m_nameOf;
    std::function<void()> m_onSessionInvalid;
    TimelineChatListHooks *m_chatList;
    MessageSoundPlayer *m_sounds;
    std::unique_ptr<ReactionCatalogue> m_ownCatalogue;
    ReactionCatalogue *m_reactionCatalogue;
    std::shared_ptr<MessageOutboxRuntime> m_durableOutbox;
    std::function<std::shared_ptr<MessageOutboxRuntime>()> m_attachedDurableOutbox;
    std::shared_ptr<OutboxCache> m_outbox;

    // Messages.
    TimelineMessages m_messages;
    QHash<QString, QString> m_serverIdByClientId;
    BoundedFifoSet<QString> m_freshArrivals{kFreshArrivalLimit};

    // Phase and history.
    TimelinePhase m_phase = TimelinePhase::Idle;
    std::optional<QString> m_error;
    std::optional<QString> m_olderCursor;
    bool m_loadingOlder = false;
    bool m_loadingHistory = false;
    SharedTask<> m_loadInFlight;
    bool m_reloadRequested = false;
    bool m_disposed = false;
    bool m_diskWriteQueued = false;

    // Live position and recovery.
    bool m_realtimeReady = false;
    std::optional<qint64> m_sequence;
    std::optional<QString> m_syncCursor;
    bool m_unsequenced = false;
    bool m_recovering = false;
    GapReloadGate m_gapReloads;
    Timer m_gapReloadTimer;
    QList<ChatEvent> m_buffer;
    BoundedFifoSet<QString> m_seenEventIds{kEventMemory};

    // Membership and aggregate receipts.
    QSet<QString> m_knownMembers;
    int m_receiptsVersion = 0;

    // Message actions in flight, and the reply target (set by the message actions).
    std::optional<Message> m_replyingTo;
    QSet<QString> m_editing;
    QHash<QString, QHash<QString, QString>> m_editIds; // message id -> edit fingerprint -> id
    QSet<QString> m_deleting;
    QHash<QString, qint64> m_reactionVersions;
    QHash<QString, qint64> m_reactionRequests;

    // Own sends. Open outbox operations by message id; failures that may not be retried.
    struct SendFailure {
        std::optional<QString> reason;
        bool retryable = false;
    };
    QHash<QString, QString> m_operationIds;
    QHash<QString, SendFailure> m_failures;
    // Own sends whose operation is being written: each shows its own copy once its write is
    // done, so the outbox's publication of that write is not rebuilt into a copy first.
    QSet<QString> m_enqueuingOwn;
    // Uploads the server refused, as the outbox's publications named them: their messages show
    // a failed scan, also when the message's own change comes in a later publication.
    QSet<QString> m_refusedFiles;
    bool m_flushing = false;
    // Sends without the durable outbox, by client id: forwards and attachment messages.
    struct LegacyForward {
        ForwardMode mode = ForwardMode::Anonymous;
        QString sourceMessageId;
    };
    QHash<QString, LegacyForward> m_legacyForwards;
    QHash<QString, QString> m_legacyAttachmentIds;

    // Pins.
    QHash<QString, PinnedMessage> m_pins;
    bool m_loadingPins = false;
    quint64 m_pinsGeneration = 0;
    std::shared_ptr<QSet<QString>> m_pinsTouched; // during a pins load

    // Markers.
    qint64 m_readUpTo = 0;
    bool m_readInFlight = false;
    std::optional<qint64> m_queuedRead;
    qint64 m_readRefusedAt = 0;
    bool m_readUnsupported = false;
    qint64 m_deliveredUpTo = 0;
    bool m_deliveryInFlight = false;
    bool m_deliveryUnsupported = false;
    qint64 m_deliveryFailedAt = 0;
    qint64 m_peerDelivered = 0;
    qint64 m_peerRead = 0;
    bool m_peerMarkersKnown = false;

    Subscriptions m_subscriptions;
};

} // namespace quillora
