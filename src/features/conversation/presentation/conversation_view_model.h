#pragma once
// The conversation view of one open chat: made by the open-chat pane with its inputs, it keeps
// the timeline's rows, the header, the multi-message selection and the arrivals, follows the
// stores it was given (and moves to new ones of the same chat), keeps the directory supplied
// with the senders the timeline shows, learns the names of typists from the member pages,
// guards leaving while messages are selected, and runs the thread actions of the header.
//
// One per chat and pane; it never moves to another chat. It owns none of its inputs.

#include "core/async/subscriptions.h"
#include "core/platform/text_clipboard.h"
#include "core/time/clock.h"
#include "features/conversation/presentation/actions/message_menu.h"
#include "features/conversation/presentation/conversation_header_model.h"
#include "features/conversation/presentation/conversation_inputs.h"
#include "features/conversation/presentation/message_selection.h"
#include "features/conversation/presentation/navigation/in_chat_search_model.h"
#include "features/conversation/presentation/navigation/pinned_bar_model.h"
#include "features/conversation/presentation/navigation/timeline_jump_controller.h"
#include "features/conversation/presentation/threads/thread_follow_model.h"
#include "features/conversation/presentation/timeline_rows_model.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace quillora {

class ArrivalMemory;
class ConversationComposer;
class LiveEmojiController;
enum class AppLifecycleState;

class ConversationViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString chatId READ chatId CONSTANT)
    Q_PROPERTY(ConversationHeaderModel *header READ header CONSTANT)
    Q_PROPERTY(TimelineRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(MessageSelection *selection READ selection CONSTANT)
    // The composer block: the strip, its banners and panel, the sends and message actions.
    Q_PROPERTY(quillora::ConversationComposer *composer READ composer CONSTANT)
    // "loading", "failed", "empty" or "list".
    Q_PROPERTY(QString timelineState READ timelineState NOTIFY changed)
    Q_PROPERTY(QString failureText READ failureText NOTIFY changed)
    // Its own signal: the layers' insets follow the composer block alone, not every change of the
    // conversation (a change while the insets move would re-enter their bindings).
    Q_PROPERTY(double composerHeight READ composerHeight NOTIFY composerHeightChanged)
    Q_PROPERTY(bool selecting READ selecting NOTIFY changed)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY changed)
    Q_PROPERTY(bool isThread READ isThread NOTIFY changed)
    Q_PROPERTY(bool showsArchivedStrip READ showsArchivedStrip NOTIFY changed)
    Q_PROPERTY(bool showsSenders READ showsSenders NOTIFY changed)
    Q_PROPERTY(bool searchOpen READ searchOpen NOTIFY changed)
    Q_PROPERTY(InChatSearchModel *search READ search CONSTANT)
    // Shown while the chat has pins and the search is closed.
    Q_PROPERTY(PinnedBarModel *pinnedBar READ pinnedBar CONSTANT)
    // A thread's follow button and menu (its values follow the thread controls).
    Q_PROPERTY(ThreadFollowModel *thread READ thread CONSTANT)
    Q_PROPERTY(bool hasUploads READ hasUploads NOTIFY changed)
    // The key under which the home keeps this chat's scroll offset.
    Q_PROPERTY(QString scrollKey READ scrollKey CONSTANT)
    // A thread's root message for the card at the top of its history: {senderName, text,
    // deleted}; empty for other chats and until the root is read.
    Q_PROPERTY(QVariantMap rootCard READ rootCard NOTIFY changed)
    // The snippet whose code was copied in the last 2 s ("" for none).
    Q_PROPERTY(QString copiedSnippet READ copiedSnippet NOTIFY changed)
    Q_PROPERTY(bool animationsDisabled READ animationsDisabled WRITE setAnimationsDisabled
                   NOTIFY changed)
    // The jump-to-newest button shows.
    Q_PROPERTY(bool showJump READ showJump NOTIFY changed)
    // The selection bar: its copy action (a text to copy), forward (something picked and a
    // forward opener) and whether the delete button is enabled.
    Q_PROPERTY(bool canCopySelection READ canCopySelection NOTIFY changed)
    Q_PROPERTY(bool canForwardSelection READ canForwardSelection NOTIFY changed)
    Q_PROPERTY(bool canDeleteSelection READ canDeleteSelection NOTIFY changed)

public:
    ConversationViewModel(ConversationInputs inputs, QObject *parent = nullptr);
    ~ConversationViewModel() override;

    // Removes every listener and ends what the view model made; its inputs stay.
    void dispose();
    bool isDisposed() const { return m_disposed; }

    // New inputs of the same chat: stores are compared by identity.
    void update(ConversationInputs next);
    const ConversationInputs &inputs() const { return m_inputs; }

    QString chatId() const;
    ConversationHeaderModel *header() const { return m_header; }
    TimelineRowsModel *rows() const { return m_rows; }
    MessageSelection *selection() const { return m_selection; }
    ConversationComposer *composer() const { return m_composer; }
    QString timelineState() const;
    QString failureText() const;
    double composerHeight() const { return m_composerHeight; }
    bool selecting() const;
    int selectedCount() const;
    bool isThread() const;
    bool showsArchivedStrip() const;
    bool showsSenders() const;
    bool searchOpen() const { return m_search->isOpen(); }
    InChatSearchModel *search() const { return m_search; }
    PinnedBarModel *pinnedBar() const { return m_pinnedBar; }
    ThreadFollowModel *thread() const { return m_thread; }
    bool hasUploads() const { return m_inputs.uploads != nullptr; }
    QString scrollKey() const { return QStringLiteral("conversation-") + chatId(); }
    bool animationsDisabled() const { return m_animationsDisabled; }
    void setAnimationsDisabled(bool disabled);
    bool showJump() const { return m_jumps->showJump(); }
    // The scrolling rules over the list's viewport.
    TimelineJumpController *jumps() const { return m_jumps; }
    // Sheets and modals of this conversation open inside the detail pane that holds it (the
    // wide layout); the compact layout's conversation fills the window.
    bool inPane() const { return !m_inputs.onBack; }

    // The display name of a typist: the timeline's, the directory's, else one learnt from the
    // member pages.
    std::optional<QString> typistName(const QString &userId) const;
    const QSet<QString> &resolvingSenders() const { return m_resolvingSenders; }

    // Records the named steps of a timeline notification, in order (tests).
    void setStepProbe(std::function<void(const char *step)> probe) { m_probe = std::move(probe); }

    // --- what the view does
    // The measured height of the composer block; changes under half a pixel are ignored.
    Q_INVOKABLE void composerResized(double height);
    // Any back of the desktop (the back button, Escape, the mouse's back button, the swipe):
    // while messages are selected it ends the selection and keeps the conversation (false);
    // otherwise the conversation may be left (true).
    Q_INVOKABLE bool allowBack();
    // The compact layout's back button: leaves unless a selection is ended instead.
    Q_INVOKABLE void back();
    Q_INVOKABLE void titleTapped();
    // The header's gazebo action: joins the chat's gazebo through the home (which asks first
    // when another call runs).
    Q_INVOKABLE void joinGazebo();
    // The header's close button while the search is open.
    Q_INVOKABLE void toggleSearch();
    // Unpins a pinned message; a refusal shows as a failure toast.
    Q_INVOKABLE void unpinById(const QString &messageId);
    Q_INVOKABLE void retryLoad();
    Q_INVOKABLE void actOnThread(const QString &choice);
    // The stops of the transcript's edge fade, [a, b]; empty when the height is unusable.
    Q_INVOKABLE QVariantList edgeFadeStops(double height, double top, double bottom) const;

    // --- per message, by id, read from the store at call time
    Q_INVOKABLE void startSelection(const QString &messageId);
    Q_INVOKABLE void toggleSelection(const QString &messageId);
    Q_INVOKABLE void exitSelection();
    Q_INVOKABLE void retry(const QString &messageId);
    Q_INVOKABLE void discard(const QString &messageId);
    Q_INVOKABLE void reply(const QString &messageId);
    Q_INVOKABLE void forward(const QString &messageId);
    Q_INVOKABLE void openThread(const QString &threadId);
    Q_INVOKABLE void openUser(const QString &userId);
    // A tap on a run of the message's text (or its link card) by the anchor the run's rich text
    // names: a link opens through the link opener, a mention opens its person.
    Q_INVOKABLE void openRun(const QString &messageId, const QString &anchor);
    // A tap on a reply's quote: the replied-to message is brought into view when held, else
    // shown in the message-context screen.
    Q_INVOKABLE void openOriginal(const QString &messageId);
    // A pin or any message by id: scrolled to when held, else the message-context screen.
    Q_INVOKABLE void openMessage(const QString &messageId);
    // The jump-to-newest button; also after a reply target is set.
    Q_INVOKABLE void goToNewest();
    // PageUp (+1, older) and PageDown (-1) while the timeline has the focus.
    Q_INVOKABLE void pageBy(int direction);
    // A reaction chip: the store toggles the person's reaction.
    Q_INVOKABLE void react(const QString &messageId, const QString &emoji);
    // The invitation card's button: accepts the message's invitation through the accept flow,
    // only when the card offers the action now (read from the store and the controller at the
    // tap).
    Q_INVOKABLE void acceptInvitation(const QString &messageId);
    // A summary notice's card: opens the call's recording with its summary first.
    Q_INVOKABLE void openRecordingSummary(const QString &messageId);
    // Folds or unfolds a long text.
    Q_INVOKABLE void toggleExpanded(const QString &messageId);
    // Whether the message's first showing in this view is still to be claimed (a live emoji
    // plays once then); true once per message.
    Q_INVOKABLE bool takeFreshArrival(const QString &messageId);
    // The root card's tap: the root message in its group.
    Q_INVOKABLE void openRoot();
    // Copies a snippet's code; "Скопировано" shows for 2 s once the clipboard holds it.
    Q_INVOKABLE void copySnippet(const QString &messageId);
    QVariantMap rootCard() const;
    QString copiedSnippet() const { return m_copiedSnippet; }
    // A live emoji's controller for a delegate, owned by `owner`; the ids whose first showing
    // was asked for are the view's, shared by its (recycled) delegates.
    Q_INVOKABLE quillora::LiveEmojiController *newLiveEmoji(QObject *owner);

    // --- the message menu and what acts on one message (conversation_message_actions.cpp)
    // What the menu of a held message offers, by the actionable rule: all none for a pending,
    // failed, deleted or tombstone message or one being deleted.
    MessageMenuCallbacks menuCallbacksFor(const QString &messageId);
    // The rows of an album item's menu: copy (the item's file), delete, forward, pin, reply and
    // select, with the same rules; none for an item that is not actionable.
    MessageMenuCallbacks albumItemCallbacksFor(const QString &itemId);
    // The strip's values for a message: choices only when the store lets one react to it.
    MessageMenuOptions menuOptionsFor(const QString &messageId);
    // Whether the bubble of a message opens a menu.
    Q_INVOKABLE bool hasMenu(const QString &messageId);
    // A secondary press at (x, y) in window coordinates: the desktop menu there.
    Q_INVOKABLE void openMessageMenu(const QString &messageId, double x, double y);
    QCoro::Task<> openMessageMenuNow(QString messageId, std::optional<QPointF> position);
    // An album item's menu: at (x, y) for a secondary press; `touch` (a long press) opens the
    // touch form over the item's rectangle (ax, ay, aw, ah).
    Q_INVOKABLE void openAlbumItemMenu(const QString &itemId, double x, double y, bool touch,
                                       double ax, double ay, double aw, double ah);
    QCoro::Task<> openAlbumItemMenuNow(QString itemId, std::optional<QPointF> position,
                                       QRectF anchor);
    // The copy of a message: its attachment when ready and a scope is given, else its copyable
    // text; none when there is nothing to copy.
    std::function<void()> copyActionFor(const Message &message);
    QCoro::Task<> copyAttachmentNow(Message message);
    QCoro::Task<> copyTextNow(QString text);
    // The failed mark's sheet: retry and remove, each after the sheet closed.
    Q_INVOKABLE void showFailure(const QString &messageId);
    QCoro::Task<> showFailureNow(QString messageId);
    // "Кто прочитал": the receipt sheet of an own message in a chat that shows senders.
    Q_INVOKABLE void showReceipts(const QString &messageId);
    QCoro::Task<> showReceiptsNow(QString messageId);

    // --- acting on the selection (conversation_selection_actions.cpp)
    // The picked messages' texts, one empty line apart, names first outside direct chats; none
    // when no part has text.
    std::optional<QString> selectionText() const;
    bool canCopySelection() const { return selectionText().has_value(); }
    bool canForwardSelection() const;
    bool canDeleteSelection() const;
    Q_INVOKABLE void copySelection();
    QCoro::Task<> copySelectionNow();
    Q_INVOKABLE void forwardSelection();
    Q_INVOKABLE void deleteSelection();
    QCoro::Task<> deleteSelectionNow();
    // The selection bar's keys: Escape ends the selection, Ctrl+C copies and Delete asks to
    // delete, the last two only when the bar offers them. True when the key was used.
    Q_INVOKABLE bool selectionBarKey(int key, int modifiers);

    QCoro::Task<> actOnThreadNow(QString choice);
    // The message-context screen around a message; completes when it has closed.
    QCoro::Task<> openContext(QString messageId);
    QCoro::Task<> copyNow(TextClipboard &clipboard, QString messageId, QString text);

signals:
    void changed();
    // A thread's title was tapped: its menu opens, or closes when open.
    void threadMenuToggled();
    void composerHeightChanged();
    // A message's menu has closed, after the action chosen in it has run: the keyboard's place
    // goes back to the message when nothing else took it.
    void messageMenuClosed(const QString &messageId);

private:
    void start();
    void listenToTimeline();
    void listenToDirectory();
    void listenToTyping();
    void listenToInvitations();
    void onTimelineChanged();
    void onDirectoryChanged();
    void onTypingChanged();
    void onLifecycle(AppLifecycleState state);
    void onSelectionChanged();
    // Steps that the editing, scrolling and search parts of the view fill in.
    void rebaseEditor();
    void reportRead();
    void maybeJump();
    void maybeOpenSearch();
    void recheckLinkPreview();
    void resolveMissingSenders();
    QCoro::Task<> resolveSender(QPointer<UserDirectoryStore> directory, QString id, int generation);
    void seekUnnamedTypists();
    QCoro::Task<> seekTypist(std::function<QCoro::Task<ChatMemberPage>(std::optional<QString>)> load,
                             QString id);
    void rebuildHeader();
    void refreshPins();
    // How far a refresh of the rows reaches besides a change of their context: nothing more,
    // the rows around what the timeline touched, or every row.
    enum class RowsRefresh { context, touched, every };
    void refreshRows(RowsRefresh reach = RowsRefresh::every);
    void step(const char *name);
    const Message *messageById(const QString &id) const;
    TextClipboard &textClipboard();
    void notify();

    ConversationInputs m_inputs;
    ConversationHeaderModel *m_header = nullptr;
    TimelineRowsModel *m_rows = nullptr;
    MessageSelection *m_selection = nullptr;
    ConversationComposer *m_composer = nullptr;
    ArrivalMemory *m_arrivals = nullptr;
    TimelineJumpController *m_jumps = nullptr;
    InChatSearchModel *m_search = nullptr;
    PinnedBarModel *m_pinnedBar = nullptr;
    ThreadFollowModel *m_thread = nullptr;
    double m_composerHeight = 72;
    bool m_animationsDisabled = false;
    QSet<QString> m_resolvingSenders;
    std::shared_ptr<QSet<QString>> m_liveEmojiAsked = std::make_shared<QSet<QString>>();
    QString m_copiedSnippet;
    Timer m_copiedTimer;
    std::unique_ptr<TextClipboard> m_ownClipboard;
    int m_resolveGeneration = 0;
    QSet<QString> m_soughtTypists;
    QHash<QString, QString> m_typistNames;
    Subscriptions m_timelineListener;
    Subscriptions m_invitationListener;
    Subscriptions m_directoryListener;
    Subscriptions m_typingListener;
    Subscriptions m_lifecycleListener;
    std::function<void(const char *)> m_probe;
    bool m_disposed = false;
};

} // namespace quillora
