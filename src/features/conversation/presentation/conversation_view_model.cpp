/*
 * Drives one open conversation: it turns the inputs and the signals of the stores into the state
 * of its child models for rows, header, composer, jumps, search, pins and thread. The constructor
 * builds the children and then runs start(), which connects the listeners and makes the first
 * build; update() swaps the inputs and reconnects just the stores whose pointer changed. Each
 * listener refreshes the parts its store feeds. The methods and hooks read m_inputs at the moment
 * of the call. Longer work runs in spawned coroutines, which look again after a wait whether the
 * view model still exists, and m_disposed turns late callbacks into no-ops.
 */
#include "features/conversation/presentation/conversation_view_model.h"

#include "features/conversation/presentation/bubble/message_bubble_style.h"
#include "features/conversation/presentation/bubble/live_emoji_controller.h"
#include "features/conversation/presentation/bubble/message_link_opener.h"
#include "features/conversation/presentation/bubble/message_text_spans.h"
#include "features/conversation/presentation/bubble/recording_summary_card.h"
#include "features/messages/domain/code_snippet.h"
#include "features/messages/domain/message_annotations.h"

#include "core/async/next_turn.h"
#include "core/async/spawn.h"
#include "core/platform/app_lifecycle.h"
#include "core/time/clock.h"
#include "core/util/trim_unicode.h"
#include "features/chats/data/chats_api_exception.h"
#include "features/conversation/presentation/arrival_memory.h"
#include "features/conversation/presentation/composer/conversation_composer.h"
#include "features/conversation/presentation/edge_fade.h"
#include "features/conversation/presentation/navigation/message_context_model.h"
#include "features/conversation/presentation/threads/thread_title.h"
#include "features/messages/data/timeline_store.h"
#include "features/typing/data/typing_store.h"
#include "features/users/data/user_directory_store.h"
#include "features/users/data/users_api_exception.h"
#include "features/messages/data/message_context_store.h"
#include "features/messages/data/message_search_store.h"
#include "ui/kit/overlays.h"

#include <cmath>

namespace quillora {

// The children come first and start() last, because the first build already reads the composer's
// editing id, the highlighted id of the jumps and the open state of the search.
ConversationViewModel::ConversationViewModel(ConversationInputs inputs, QObject *parent)
    : QObject(parent), m_inputs(std::move(inputs))
{
    // The clock is dereferenced right below, so the caller must supply one. Q_ASSERT checks this
    // just in builds that have assertions on.
    Q_ASSERT(m_inputs.clock);
    m_header = new ConversationHeaderModel(this);
    m_selection = new MessageSelection(this);
    m_arrivals = new ArrivalMemory(*m_inputs.clock, this);
    m_rows = new TimelineRowsModel(*m_inputs.clock, this);
    // The composer's callback can run after this object is destroyed; the QPointer is null by
    // then, and it is tested before m_disposed is read.
    QPointer<ConversationViewModel> self(this);
    m_composer = new ConversationComposer(
        m_inputs, [self] { return self && !self->m_disposed; }, this);
    // Rows of the message open in the editor offer no second edit.
    connect(m_composer, &ConversationComposer::composerChanged, this,
            [this] { refreshRows(RowsRefresh::context); });
    // The hooks look m_inputs up on each call and keep no pointer of their own. After update()
    // brings another timeline or lifecycle, the jump controller sees it without being wired again.
    TimelineJumpController::Hooks hooks;
    hooks.timeline = [this] { return m_inputs.timeline; };
    hooks.lifecycle = [this] { return m_inputs.lifecycle; };
    hooks.rowOf = [this](const QString &id) { return m_rows->rowShowing(id); };
    hooks.rowMessageOf = [this](const QString &id) { return m_rows->rowMessageOf(id); };
    hooks.openContext = [this](QString id) { return openContext(std::move(id)); };
    m_jumps = new TimelineJumpController(*m_inputs.clock, std::move(hooks), this);
    connect(m_jumps, &TimelineJumpController::changed, this, &ConversationViewModel::notify);
    // The highlighted id is part of the rows' context, so the context reach is enough here: the
    // rows get a new context if the id differs and are left alone if it does not.
    connect(m_jumps, &TimelineJumpController::highlightChanged, this,
            [this] { refreshRows(RowsRefresh::context); });
    InChatSearchModel::Hooks search;
    // Called when the search wants a store, not at construction, so the store gets the client, the
    // token source and the chat id of that moment. Without a messages client the answer is null.
    search.makeStore = [this]() -> MessageSearchStore * {
        if (!m_inputs.messages)
            return nullptr;
        return new MessageSearchStore(*m_inputs.messages, m_inputs.sessionToken, *m_inputs.clock,
                                      MessageSearchQuery{QString(), chatId()});
    };
    search.timeline = [this] { return m_inputs.timeline; };
    search.openContext = [this](QString id) { return openContext(std::move(id)); };
    m_search = new InChatSearchModel(*m_jumps, std::move(search), this);
    // The header carries the search's open state, so it is rebuilt before changed() goes out; a
    // reader of that signal then finds both in agreement.
    connect(m_search, &InChatSearchModel::changed, this, [this] {
        rebuildHeader();
        notify();
    });
    m_pinnedBar = new PinnedBarModel(this);
    // The thread model gets the task itself and can wait for the action to end. actOnThread()
    // spawns the same coroutine for callers that do not wait.
    m_thread = new ThreadFollowModel([this](QString choice) { return actOnThreadNow(choice); }, this);
    start();
}

ConversationViewModel::~ConversationViewModel()
{
    // Covers an owner that did not call dispose() itself; after an earlier call this one returns
    // at once.
    dispose();
}

// In this order: the store shows its messages as first showings again, the lifecycle, the
// timeline, the directory and the typing marks are followed, then the senders and typists are
// looked up and the read position, the jump and the search are seen to.
void ConversationViewModel::start()
{
    if (m_inputs.timeline)
        m_inputs.timeline->rearmFirstShowings();
    if (m_inputs.lifecycle) {
        m_lifecycleListener += connect(m_inputs.lifecycle, &AppLifecycle::changed, this,
                                       &ConversationViewModel::onLifecycle);
    }
    listenToTimeline();
    listenToDirectory();
    listenToTyping();
    listenToInvitations();
    connect(m_selection, &MessageSelection::changed, this,
            &ConversationViewModel::onSelectionChanged);
    connect(m_arrivals, &ArrivalMemory::ended, m_rows, &TimelineRowsModel::arrivalEnded);

    // The rows must know their stores before refreshRows() compares contexts and has them read
    // messages and names.
    m_rows->rebind(m_inputs.timeline, m_inputs.directory, m_selection, m_arrivals);
    refreshRows();
    refreshPins();
    rebuildHeader();
    resolveMissingSenders();
    seekUnnamedTypists();
    reportRead();
    maybeJump();
    maybeOpenSearch();
}

// May be called more than once. It ends the work but destroys none of the children, which stay
// readable until this object goes.
void ConversationViewModel::dispose()
{
    if (m_disposed)
        return;
    // Set before anything is torn down, so a signal sent by a child during its own dispose() meets
    // the guards in notify(), refreshRows() and rebuildHeader().
    m_disposed = true;
    m_timelineListener.clear();
    m_directoryListener.clear();
    m_typingListener.clear();
    m_lifecycleListener.clear();
    m_composer->dispose();
    m_invitationListener.clear();
    m_arrivals->dispose();
    m_jumps->dispose();
    m_search->dispose();
    // Cuts just the connections from the selection to this object; other receivers of the
    // selection's signals keep theirs.
    m_selection->disconnect(this);
}

// Clears the old connections first, so it can be called again after m_inputs.timeline has changed
// and the former store no longer reaches this object. With no timeline it leaves nothing
// connected.
void ConversationViewModel::listenToTimeline()
{
    m_timelineListener.clear();
    TimelineStore *timeline = m_inputs.timeline;
    if (!timeline)
        return;
    // Direct connections: the steps run inside the store's notification.
    m_timelineListener += connect(timeline, &TimelineStore::messagesTouched, m_rows,
                                  &TimelineRowsModel::touch);
    m_timelineListener +=
        connect(timeline, &TimelineStore::changed, this, &ConversationViewModel::onTimelineChanged);
    // A receipt changes how rows look but not the pins, the header or the set of messages, so the
    // full pass of onTimelineChanged() is not run for it.
    m_timelineListener +=
        connect(timeline, &TimelineStore::receiptsChanged, this, [this] { refreshRows(); });
}

void ConversationViewModel::listenToDirectory()
{
    m_directoryListener.clear();
    if (m_inputs.directory) {
        m_directoryListener += connect(m_inputs.directory, &UserDirectoryStore::changed, this,
                                       &ConversationViewModel::onDirectoryChanged);
    }
}

void ConversationViewModel::listenToTyping()
{
    m_typingListener.clear();
    if (m_inputs.typing) {
        m_typingListener += connect(m_inputs.typing, &TypingStore::changed, this,
                                    &ConversationViewModel::onTypingChanged);
    }
}

// Hands the progress callback to the rows even when there is no controller, so that an empty
// callback replaces an earlier one.
void ConversationViewModel::listenToInvitations()
{
    m_invitationListener.clear();
    m_rows->setInvitationProgress(m_inputs.invitationProgress);
    if (m_inputs.invitations) {
        // The controller is held as a plain QObject, so its signal can be named just by text. The
        // compiler does not check these two names: renaming changed() or redrawInvitations() would
        // still build, and the connection would fail at run time.
        m_invitationListener += connect(m_inputs.invitations, SIGNAL(changed()), m_rows,
                                        SLOT(redrawInvitations()));
    }
}

// The comparisons come before m_inputs is overwritten, the new connections after it, and the
// rebuilds last, since the listenTo methods and the refreshes all read m_inputs.
void ConversationViewModel::update(ConversationInputs next)
{
    if (m_disposed)
        return;
    const bool newTimeline = next.timeline != m_inputs.timeline;
    const bool newDirectory = next.directory != m_inputs.directory;
    const bool newTyping = next.typing != m_inputs.typing;
    const bool newInvitations = next.invitations != m_inputs.invitations;
    // Reacts to the step from false to true. If the flag is true in two updates in a row, the
    // second does not open a search that the user has closed in between.
    const bool searchRose = !m_inputs.searchRequested && next.searchRequested;
    // The composer gets the former inputs once m_inputs already holds the new ones, which lets it
    // tell what changed.
    const ConversationInputs before = m_inputs;
    m_inputs = std::move(next);
    m_composer->inputsChanged(before);
    // Lookups begun for the old store are forgotten, so the same people can be asked for again.
    // The new generation keeps the old coroutines off the fresh marks: with u1 asked in generation
    // 3 and again in 4, the end of the first finds 3 against 4 and leaves the mark of the second
    // in place.
    if (newTimeline) {
        listenToTimeline();
        m_resolvingSenders.clear();
        ++m_resolveGeneration;
    }
    if (newDirectory) {
        listenToDirectory();
        m_resolvingSenders.clear();
        ++m_resolveGeneration;
    }
    if (newTyping)
        listenToTyping();
    // With the same controller the connection stays, but the progress callback may be a new one
    // and is passed on in any case.
    if (newInvitations)
        listenToInvitations();
    else
        m_rows->setInvitationProgress(m_inputs.invitationProgress);
    if (newTimeline || newDirectory)
        m_rows->rebind(m_inputs.timeline, m_inputs.directory, m_selection, m_arrivals);
    // Other inputs reach the rows only through their rights and kind.
    refreshRows(RowsRefresh::context);
    refreshPins();
    rebuildHeader();
    resolveMissingSenders();
    if (searchRose)
        maybeOpenSearch();
    notify();
}

// --- listeners ----------------------------------------------------------------------------------

void ConversationViewModel::onTimelineChanged()
{
    if (m_disposed)
        return;
    rebaseEditor();
    reportRead();
    maybeJump();
    resolveMissingSenders();
    step("reconcileSelection");
    // Comes before the rows are refreshed, so they are drawn with a selection already matched to
    // the messages the timeline now holds.
    if (m_inputs.timeline)
        m_selection->reconcile(m_inputs.timeline->messages());
    refreshRows(RowsRefresh::touched);
    refreshPins();
    rebuildHeader(); // the timeline names typists too
    m_composer->timelineChanged();
    notify();
}

// The directory supplies typists' names through typistName() as well as the senders' names in the
// rows, so both are refreshed. Pins and the read position do not depend on it.
void ConversationViewModel::onDirectoryChanged()
{
    if (m_disposed)
        return;
    rebuildHeader();
    // Only rows whose sender's name changed are announced.
    refreshRows();
}

// The rows show nothing of the typing marks, so just the header is rebuilt. A typist without a
// name is looked for in the background, and seekTypist() rebuilds the header once more when it is
// done.
void ConversationViewModel::onTypingChanged()
{
    if (m_disposed)
        return;
    seekUnnamedTypists();
    rebuildHeader();
}

// Acts on the return to the foreground and ignores the other states.
void ConversationViewModel::onLifecycle(AppLifecycleState state)
{
    if (m_disposed || state != AppLifecycleState::Resumed)
        return;
    reportRead();
    recheckLinkPreview();
}

// selecting() and selectedCount() read straight from the selection, so besides redrawing the rows
// this object has to announce the change itself.
void ConversationViewModel::onSelectionChanged()
{
    if (m_disposed)
        return;
    refreshRows();
    notify();
}

void ConversationViewModel::rebaseEditor()
{
    step("rebaseEditor");
    m_composer->rebaseEditor();
}

void ConversationViewModel::reportRead()
{
    step("reportRead");
    m_jumps->reportRead();
}

// Runs at the start and again on each change of the timeline, so a jump asked for before the
// messages are loaded gets further chances.
void ConversationViewModel::maybeJump()
{
    step("maybeJump");
    m_jumps->maybeJump(m_inputs.jumpTo, m_inputs.onJumpTaken);
}

void ConversationViewModel::maybeOpenSearch()
{
    step("maybeOpenSearch");
    if (!m_inputs.searchRequested || m_search->isOpen())
        return;
    // After the current frame, when the view is still there and the search still closed.
    spawnCall(
        [self = QPointer(this)]() -> QCoro::Task<> {
            // During this wait the view may go or the user may open the search by hand. Both are
            // checked again, because toggle() on an open search would close it.
            co_await nextTurn();
            if (!self || self->m_disposed || self->m_search->isOpen())
                co_return;
            self->m_search->toggle();
            if (self->m_inputs.onSearchRequestTaken)
                self->m_inputs.onSearchRequestTaken();
        },
        "conversation search request");
}

void ConversationViewModel::toggleSearch()
{
    if (!m_disposed)
        m_search->toggle();
}

// Sets the pins and both actions together, since an update() may change the right to pin along
// with the timeline. Without a timeline the bar gets an empty list.
void ConversationViewModel::refreshPins()
{
    if (m_disposed)
        return;
    m_pinnedBar->setPins(m_inputs.timeline ? m_inputs.timeline->pins() : QList<PinnedMessage>{});
    // The bar keeps the actions beyond this call, so they hold a guarded pointer instead of a
    // plain this.
    QPointer self(this);
    PinnedBarModel::Action open = [self](const PinnedMessage &pin) {
        if (self)
            self->openMessage(pin.messageId);
    };
    // Left empty without the right to pin, which tells the bar that there is no unpin action.
    PinnedBarModel::Action unpin;
    if (m_inputs.canPin) {
        unpin = [self](const PinnedMessage &pin) {
            if (self)
                self->unpinById(pin.messageId);
        };
    }
    m_pinnedBar->setActions(std::move(open), std::move(unpin));
}

// The store answers with an error text on refusal and with nothing on success, so a toast appears
// just for a refusal.
void ConversationViewModel::unpinById(const QString &messageId)
{
    TimelineStore *timeline = m_inputs.timeline;
    if (m_disposed || !timeline || messageId.isEmpty())
        return;
    // Taken first: the refusal still shows when the view has gone meanwhile.
    Overlays *overlays = m_inputs.overlays;
    // The coroutine captures the timeline and the overlays but not this object, so closing the
    // conversation does not stop an unpin that is under way.
    spawnCall(
        [timeline = QPointer(timeline), overlays, messageId]() -> QCoro::Task<> {
            if (!timeline)
                co_return;
            const std::optional<QString> failure = co_await timeline->unpinById(messageId);
            if (failure && overlays)
                overlays->showToast(*failure, AppToastTone::Failure);
        },
        "conversation unpin");
}

void ConversationViewModel::recheckLinkPreview()
{
    step("recheckLinkPreview");
    m_composer->recheckLinkPreview();
}

// Reports the name of a step to m_probe when one is set; otherwise it does nothing. The names come
// in the order in which the steps run.
void ConversationViewModel::step(const char *name)
{
    if (m_probe)
        m_probe(name);
}

// --- senders and typists ------------------------------------------------------------------------

void ConversationViewModel::resolveMissingSenders()
{
    step("resolveMissingSenders");
    const ChatListItemPtr &chat = m_inputs.chat;
    TimelineStore *timeline = m_inputs.timeline;
    UserDirectoryStore *directory = m_inputs.directory;
    // Direct and external chats are left out, so no lookups are started for their senders.
    if (!chat || !timeline || !directory || chat->kind == ChatKind::direct || chat->external())
        return;
    // Each sender once per pass: the directory's lookup copies the person.
    QSet<QString> known;
    for (const Message &message : timeline->messages()) {
        if (message.content.isSystem() || message.senderId.isEmpty() || timeline->isMine(message)
            || timeline->isGuestAuthor(message))
            continue;
        const QString &id = message.senderId;
        // The local set spares repeated directory reads within this pass, while m_resolvingSenders
        // lasts across passes and prevents a second request during a running one. With 50 messages
        // of a known u1 and 3 of an unknown u2, u1 is read once and u2 is asked for once while its
        // lookup runs.
        if (known.contains(id) || m_resolvingSenders.contains(id))
            continue;
        if (directory->user(id)) {
            known.insert(id);
            continue;
        }
        // Marked before the spawn, because the coroutine may finish before spawn() returns. Its
        // removal would then come first, and a mark set afterwards would block that sender from
        // later passes.
        m_resolvingSenders.insert(id);
        spawn(resolveSender(directory, id, m_resolveGeneration), "conversation sender");
    }
}

// The result is not used here: the task just waits for the directory and then lifts the mark. That
// happens after a failure too, which is what allows the next pass to ask again.
QCoro::Task<> ConversationViewModel::resolveSender(QPointer<UserDirectoryStore> directory,
                                                   QString id, int generation)
{
    QPointer self(this);
    try {
        if (directory)
            co_await directory->resolve(id);
    } catch (const UsersApiException &) {
        // stays unnamed; asked again at a later timeline change
    } catch (const std::exception &) {
        // ends without a message
    }
    // The pointer is tested first, since m_disposed is itself a member and cannot be read once the
    // object is gone.
    if (!self || m_disposed)
        co_return;
    if (generation == m_resolveGeneration)
        m_resolvingSenders.remove(id);
}

// The first source with an answer wins: the timeline's sender name, then the directory's title,
// then a name learnt from the member pages. None of them gives nullopt, which is also how
// seekUnnamedTypists() recognises whom to look for.
std::optional<QString> ConversationViewModel::typistName(const QString &userId) const
{
    if (m_inputs.timeline) {
        if (auto name = m_inputs.timeline->senderNameOf(userId))
            return name;
    }
    if (m_inputs.directory) {
        if (const auto user = m_inputs.directory->user(userId))
            return user->title();
    }
    const auto learnt = m_typistNames.constFind(userId);
    if (learnt != m_typistNames.cend())
        return learnt.value();
    return std::nullopt;
}

void ConversationViewModel::seekUnnamedTypists()
{
    if (!m_inputs.loadMembers || !m_inputs.typing || !m_inputs.chat)
        return;
    for (const QString &id : m_inputs.typing->typistsIn(m_inputs.chat->id)) {
        if (typistName(id) || m_soughtTypists.contains(id))
            continue;
        // Marked before the walk begins, so the next typing signal for the same person does not
        // start another one.
        m_soughtTypists.insert(id);
        spawn(seekTypist(m_inputs.loadMembers, id), "conversation typist");
    }
}

// Walks the member pages from the first, keeping the names it meets, until the typist is named or
// no page follows. For a typist on page 2 of 3 it loads two pages, and anyone else on them can
// later be named without a request. The loader is taken by value, so an update() during a wait
// does not replace the one in use.
QCoro::Task<> ConversationViewModel::seekTypist(
    std::function<QCoro::Task<ChatMemberPage>(std::optional<QString>)> load, QString id)
{
    QPointer self(this);
    std::optional<QString> cursor;
    while (true) {
        ChatMemberPage page;
        try {
            page = co_await load(cursor);
        } catch (const ChatsApiException &) {
            co_return; // the typist stays "Кто-то"
        }
        if (!self || m_disposed)
            co_return;
        for (const ChatMember &member : page.items) {
            // Blank names are not stored, so an entry in m_typistNames means a name that can be
            // shown. A typist whose name is blank does not end the walk early.
            if (!trimUnicode(member.displayName).isEmpty())
                m_typistNames.insert(member.userId, member.displayName);
        }
        if (m_typistNames.contains(id) || !page.nextCursor)
            break;
        cursor = page.nextCursor;
    }
    // Once after the whole walk, not after each page.
    rebuildHeader();
}

// Passes typistName() as a callback, so the header uses the same order of name sources as the
// search for unnamed typists.
void ConversationViewModel::rebuildHeader()
{
    if (m_disposed)
        return;
    m_header->rebuild(
        m_inputs, [this](const QString &id) { return typistName(id); }, m_search->isOpen());
    // The thread menu follows the same inputs as the header and is brought up to date with it. The
    // rename callback is reduced to whether it exists; the call itself goes through
    // actOnThreadNow(). Outside a thread the model is left as it was.
    if (const std::optional<ThreadControls> &controls = m_inputs.threadControls)
        m_thread->update(controls->joined, controls->notify, bool(controls->rename));
}

// Builds the context afresh and compares it with the one the rows hold. A difference is handed
// over whatever the reach; with an equal context, touched follows the timeline's changes, every
// refreshes the rows, and context does nothing. A highlight moving from m7 to m9 therefore sets a
// new context, while a composer signal with the same editing id costs just the comparison.
void ConversationViewModel::refreshRows(RowsRefresh reach)
{
    if (m_disposed)
        return;
    const ChatListItemPtr &chat = m_inputs.chat;
    if (m_inputs.timeline)
        m_rows->setReactionChoices(m_inputs.timeline->reactionChoices());
    TimelineRowsContext context;
    context.showsSenders = showsSenders();
    context.selfId = m_inputs.selfId;
    context.canModerate = m_inputs.canModerate;
    context.canPin = m_inputs.canPin;
    // Starting a thread takes a group chat and both callbacks, as the new thread has to be opened
    // too. Opening an existing one, just below, needs the one callback and no particular kind of
    // chat.
    context.offersThread = chat && chat->kind == ChatKind::group && m_inputs.onOpenThread
                           && m_inputs.onStartThread;
    context.opensThreads = bool(m_inputs.onOpenThread);
    context.animationsDisabled = m_animationsDisabled;
    context.hasRootCard = m_inputs.threadControls && m_inputs.threadControls->root;
    context.editingId = m_composer->editingId();
    context.highlightedId = m_jumps->highlightedId();
    context.opensRecordingSummaries = bool(m_inputs.onOpenRecordingSummary);
    TimelineStore *timeline = m_inputs.timeline;
    // Comes before the rows are refreshed, because they were bound to this memory and may consult
    // it while they rebuild. The second argument tells it whether the timeline has finished
    // loading.
    if (timeline)
        m_arrivals->remember(timeline->messages(), timeline->phase() == TimelinePhase::Ready);
    if (context != m_rows->context())
        m_rows->setContext(context);
    else if (reach == RowsRefresh::touched)
        m_rows->follow();
    else if (reach == RowsRefresh::every)
        m_rows->refresh();
}

// --- reading ------------------------------------------------------------------------------------

QString ConversationViewModel::chatId() const
{
    // The chat's own id has precedence; the timeline's stands in while there is no chat, and with
    // neither the result is an empty string.
    if (m_inputs.chat)
        return m_inputs.chat->id;
    return m_inputs.timeline ? m_inputs.timeline->chatId() : QString();
}

// A failed load counts as "failed" just while there is nothing to show: with 0 rows the answer is
// "failed", with 30 rows already there it stays "list". Once loading is over, the number of rows
// decides between "empty" and "list".
QString ConversationViewModel::timelineState() const
{
    const TimelineStore *timeline = m_inputs.timeline;
    if (!timeline)
        return QStringLiteral("loading");
    switch (timeline->phase()) {
    case TimelinePhase::Loading:
        return QStringLiteral("loading");
    case TimelinePhase::Failed:
        if (m_rows->timelineRowCount() == 0)
            return QStringLiteral("failed");
        break;
    default:
        break;
    }
    return m_rows->timelineRowCount() == 0 ? QStringLiteral("empty") : QStringLiteral("list");
}

// The store's own text is preferred; the general sentence covers a missing store as well as an
// empty text, so the result is not empty.
QString ConversationViewModel::failureText() const
{
    const TimelineStore *timeline = m_inputs.timeline;
    const QString text = timeline ? timeline->errorText() : QString();
    return text.isEmpty() ? QStringLiteral("Не удалось загрузить сообщения") : text;
}

bool ConversationViewModel::selecting() const
{
    return m_selection->active();
}

int ConversationViewModel::selectedCount() const
{
    return m_selection->count();
}

bool ConversationViewModel::isThread() const
{
    return m_inputs.chat && m_inputs.chat->kind == ChatKind::thread;
}

// isThread() has already established that there is a chat, which is why it has to stand on the
// left of the dereference.
bool ConversationViewModel::showsArchivedStrip() const
{
    return isThread() && m_inputs.chat->archived;
}

bool ConversationViewModel::showsSenders() const
{
    return m_inputs.chat && m_inputs.chat->kind != ChatKind::direct;
}

void ConversationViewModel::setAnimationsDisabled(bool disabled)
{
    if (disabled == m_animationsDisabled)
        return;
    m_animationsDisabled = disabled;
    refreshRows();
    notify();
}

QVariantList ConversationViewModel::edgeFadeStops(double height, double top, double bottom) const
{
    // The namespace is written out because this method has the same name and would hide the free
    // function. No stops means no fade, returned as an empty list.
    const std::optional<EdgeFadeStops> stops = quillora::edgeFadeStops(height, top, bottom);
    if (!stops)
        return {};
    return {stops->a, stops->b};
}

// The result is borrowed and null for an unknown id or a missing timeline. Callers that go on to
// change the selection or the timeline copy the message first.
const Message *ConversationViewModel::messageById(const QString &id) const
{
    return m_inputs.timeline ? m_inputs.timeline->messageById(id) : nullptr;
}

void ConversationViewModel::notify()
{
    if (!m_disposed)
        emit changed();
}

// --- actions ------------------------------------------------------------------------------------

void ConversationViewModel::composerResized(double height)
{
    // Changes under half a unit are dropped, and the stored height stays the last one announced,
    // so small steps still add up. From 48.0, a report of 48.3 is ignored and a following 48.6
    // passes, as it is 0.6 away.
    if (m_disposed || std::abs(height - m_composerHeight) < 0.5)
        return;
    m_composerHeight = height;
    emit composerHeightChanged();
}

// Answers whether the conversation may be left. During a selection the first call ends the
// selection and says no; the next one says yes.
bool ConversationViewModel::allowBack()
{
    if (m_selection->active()) {
        m_selection->exit();
        return false;
    }
    return true;
}

void ConversationViewModel::back()
{
    if (allowBack() && m_inputs.onBack)
        m_inputs.onBack();
}

void ConversationViewModel::titleTapped()
{
    // A thread's title opens or closes its menu; others open the information.
    if (m_inputs.threadControls)
        emit threadMenuToggled();
    else if (m_inputs.onOpenInfo)
        m_inputs.onOpenInfo();
}

void ConversationViewModel::joinGazebo()
{
    if (m_disposed)
        return;
    // The same rule that decides whether the header shows the action. The join callback is called
    // without a test of its own, so gazeboOf() must return none when there is no way to join.
    if (const std::optional<Gazebo> gazebo = ConversationHeaderModel::gazeboOf(m_inputs))
        m_inputs.onJoinGazebo(*gazebo);
}

void ConversationViewModel::retryLoad()
{
    if (m_inputs.timeline)
        spawn(m_inputs.timeline->load(), "conversation retry");
}

void ConversationViewModel::actOnThread(const QString &choice)
{
    spawn(actOnThreadNow(choice), "thread action");
}

// The controls answer with an error text or with nothing, and that text ends up in the toast
// below. A choice matching no branch falls through without effect, as does one whose control is
// not set.
QCoro::Task<> ConversationViewModel::actOnThreadNow(QString choice)
{
    if (!m_inputs.threadControls)
        co_return;
    // Taken before the first wait: the failure still shows when the view is gone meanwhile.
    Overlays *overlays = m_inputs.overlays;
    // A copy, because an update() during a wait may replace or drop m_inputs.threadControls while
    // its callbacks are still in use here.
    const ThreadControls controls = *m_inputs.threadControls;
    std::optional<QString> failure;
    if (choice == u"openParent") {
        if (controls.openParent)
            controls.openParent();
        co_return;
    }
    if (choice == u"notifyAll" || choice == u"notifyMentions" || choice == u"notifyNone") {
        const QString level = choice == u"notifyAll"        ? QStringLiteral("all")
                              : choice == u"notifyMentions" ? QStringLiteral("mentions")
                                                            : QStringLiteral("none");
        if (controls.setNotify)
            failure = co_await controls.setNotify(level);
    } else if (choice == u"join" || choice == u"leave") {
        if (controls.setMembership)
            failure = co_await controls.setMembership(choice == u"join");
    } else if (choice == u"rename") {
        if (!controls.rename || !overlays)
            co_return;
        const QString current = m_inputs.chat ? m_inputs.chat->title : QString();
        // No title in the answer ends the action before any rename is requested.
        const std::optional<QString> title = co_await askThreadRename(*overlays, inPane(), current);
        if (!title)
            co_return;
        failure = co_await controls.rename(*title);
    }
    if (failure && overlays)
        overlays->showToast(*failure, AppToastTone::Failure);
}

// After the wait on the overlay it uses just the model pointer kept in the coroutine, so the view
// model may be gone by the time the screen closes.
QCoro::Task<> ConversationViewModel::openContext(QString messageId)
{
    if (m_disposed || !m_inputs.contextFor || !m_inputs.overlays)
        co_return;
    MessageContextStore *store = m_inputs.contextFor(messageId);
    if (!store)
        co_return;
    // The screen's model owns the store from here and ends it with itself.
    QPointer<MessageContextModel> model(
        new MessageContextModel(*m_inputs.clock, store, m_inputs.selfId.value_or(QString()),
                                m_inputs.directory, showsSenders()));
    Overlays *overlays = m_inputs.overlays;
    co_await overlays->open(messageContextScreenRequest(model, inPane(), false));
    // The model may have been destroyed while its screen was up, which the QPointer shows.
    // deleteLater() leaves the destruction to the event loop instead of doing it under code that
    // is still running.
    if (model) {
        model->dispose();
        model->deleteLater();
    }
}

void ConversationViewModel::startSelection(const QString &messageId)
{
    if (const Message *message = messageById(messageId))
        m_selection->start(*message);
}

void ConversationViewModel::toggleSelection(const QString &messageId)
{
    const Message *message = messageById(messageId);
    if (!message)
        return;
    // Toggling emits a change that refreshes the rows, so the selection works on a copy and not on
    // a pointer borrowed from the timeline. A result of false means the message was refused, and
    // the toast names the limit.
    const Message copy = *message;
    if (!m_selection->toggle(copy) && m_inputs.overlays)
        m_inputs.overlays->showToast(QStringLiteral("Не больше 100 сообщений за раз"),
                                     AppToastTone::Caution);
}

void ConversationViewModel::exitSelection()
{
    m_selection->exit();
}

void ConversationViewModel::retry(const QString &messageId)
{
    m_composer->retry(messageId);
}

void ConversationViewModel::discard(const QString &messageId)
{
    if (const Message *message = messageById(messageId)) {
        // Copied because discarding may remove the very message the borrowed pointer refers to.
        const Message copy = *message;
        m_inputs.timeline->discard(copy);
    }
}

void ConversationViewModel::reply(const QString &messageId)
{
    m_composer->reply(messageId);
}

void ConversationViewModel::forward(const QString &messageId)
{
    const Message *message = messageById(messageId);
    if (message && m_inputs.onForward)
        spawn(m_inputs.onForward(*message), "conversation forward");
}

void ConversationViewModel::openThread(const QString &threadId)
{
    if (m_inputs.onOpenThread && !threadId.isEmpty())
        m_inputs.onOpenThread(threadId);
}

void ConversationViewModel::openUser(const QString &userId)
{
    if (m_inputs.onOpenUser && !userId.isEmpty())
        m_inputs.onOpenUser(userId);
}

// Finds the run behind a tapped anchor and opens its mention or link. Mentions are taken into
// account for plain text and captions; other content is built from its display text without them.
void ConversationViewModel::openRun(const QString &messageId, const QString &anchor)
{
    const Message *message = messageById(messageId);
    if (!message)
        return;
    // The runs are built again from the message as it is now: the anchor only names a run.
    const MessageContent &content = message->content;
    MessageTextSpans spans;
    if (content.isPlainText()) {
        spans = MessageTextSpans::build(content.display(), mentionsOf(content));
    } else if (const std::optional<MessageCaption> caption = content.caption()) {
        spans = MessageTextSpans::build(
            caption->text,
            mentionsIn(caption->text, caption->annotations ? &*caption->annotations : nullptr));
    } else {
        spans = MessageTextSpans::build(content.display(), {});
    }
    // The message may have changed since it was drawn, so the anchor need not match a run any
    // more; the tap then does nothing.
    const MessageTextRun *run = spans.runOfAnchor(anchor);
    if (!run)
        return;
    if (run->kind == MessageTextRun::Kind::mention && run->mention) {
        // The person may be a guest, gone from the workspace, or known only to the roster.
        spawn(m_composer->openMention(*run->mention), "conversation mention");
        return;
    }
    if (run->kind != MessageTextRun::Kind::link || !m_inputs.links)
        return;
    QPointer<ConversationViewModel> self(this);
    MessageLinkOpener opener(*m_inputs.links, m_inputs.overlays);
    // The callback lets the opener find out, once its wait is over, whether the conversation still
    // exists.
    spawn(opener.open(run->uri, [self] { return !self.isNull(); }), "conversation link");
}

void ConversationViewModel::openOriginal(const QString &messageId)
{
    const Message *message = messageById(messageId);
    if (!message || !message->replyTo)
        return;
    openMessage(message->replyTo->messageId);
}

void ConversationViewModel::openMessage(const QString &messageId)
{
    if (!m_disposed && !messageId.isEmpty())
        spawn(m_jumps->openOriginal(messageId), "conversation open message");
}

void ConversationViewModel::goToNewest()
{
    m_jumps->goToNewest();
}

void ConversationViewModel::pageBy(int direction)
{
    m_jumps->pageBy(direction);
}

void ConversationViewModel::react(const QString &messageId, const QString &emoji)
{
    const Message *message = messageById(messageId);
    if (!message || !m_inputs.timeline || !isActionableMessage(*message, false))
        return;
    spawn(m_inputs.timeline->react(messageId, emoji), "conversation react");
}

void ConversationViewModel::acceptInvitation(const QString &messageId)
{
    const Message *message = messageById(messageId);
    if (!message || !m_inputs.onAcceptInvitation || !m_inputs.invitationProgress)
        return;
    const MessageContent &content = message->content;
    // A message of another kind does not parse as an invitation, and the call ends there.
    const std::optional<GazeboInvitationMessage> invitation =
        GazeboInvitationMessage::tryParse(content.data, content.type, content.version);
    if (!invitation)
        return;
    std::optional<QString> senderName;
    if (message->sender && !message->sender->displayName.isEmpty())
        senderName = message->sender->displayName;
    // The state is worked out again with the present time and progress, as the drawn card may be
    // older. An invitation still valid when drawn at 12:00 but over at 12:05 is turned away by a
    // tap at 12:06.
    const GazeboInvitationCardState card = gazeboInvitationCardState(m_inputs.invitationProgress(
        {*invitation, m_inputs.clock->now(), message->senderId, senderName, m_inputs.selfId}));
    // The card's own rule: never one's own invitation, an expired one, or while one runs.
    if (!card.showAction || !card.actionEnabled)
        return;
    m_inputs.onAcceptInvitation(*invitation);
}

void ConversationViewModel::openRecordingSummary(const QString &messageId)
{
    const Message *message = messageById(messageId);
    if (!message || !m_inputs.onOpenRecordingSummary)
        return;
    // The pair holds the gazebo's id first and the session's id second, in the order the callback
    // takes them.
    if (const auto target = RecordingSummaryCard::target(*message))
        m_inputs.onOpenRecordingSummary(target->first, target->second);
}

void ConversationViewModel::toggleExpanded(const QString &messageId)
{
    m_rows->toggleExpanded(messageId);
}

bool ConversationViewModel::takeFreshArrival(const QString &messageId)
{
    return m_inputs.timeline && m_inputs.timeline->takeFreshArrival(messageId);
}

void ConversationViewModel::openRoot()
{
    if (m_inputs.threadControls && m_inputs.threadControls->openRoot)
        m_inputs.threadControls->openRoot();
}

// An empty map means there is no root card. The root comes from the thread controls and not from
// this chat's timeline.
QVariantMap ConversationViewModel::rootCard() const
{
    if (!m_inputs.threadControls || !m_inputs.threadControls->root)
        return {};
    const Message &root = *m_inputs.threadControls->root;
    QString name;
    if (m_inputs.directory && !root.senderId.isEmpty())
        if (const std::optional<WorkspaceUser> user = m_inputs.directory->user(root.senderId))
            name = user->title();
    // The name carried by the message steps in when the directory has none or a blank one: a title
    // of two spaces counts as missing.
    if (name.trimmed().isEmpty() && root.sender)
        name = root.sender->displayName;
    return {{QStringLiteral("senderName"), name},
            {QStringLiteral("text"), root.content.display()},
            {QStringLiteral("deleted"), root.deletedAt.has_value() || root.content.isTombstone()}};
}

// While a snippet is still marked as copied, another tap on the same message is ignored; a tap on
// a different one goes ahead.
void ConversationViewModel::copySnippet(const QString &messageId)
{
    const Message *message = messageById(messageId);
    if (!message || m_copiedSnippet == messageId)
        return;
    const std::optional<CodeSnippet> snippet = message->content.snippet();
    if (!snippet)
        return;
    spawn(copyNow(textClipboard(), messageId, snippet->source), "conversation copy");
}

// The mark is set after the clipboard confirms the write, so a failed copy shows nothing. The
// clipboard is held by reference and has to outlive the wait.
QCoro::Task<> ConversationViewModel::copyNow(TextClipboard &clipboard, QString messageId,
                                            QString text)
{
    QPointer<ConversationViewModel> self(this);
    const bool written = co_await clipboard.setText(text);
    if (!self || m_disposed || !written)
        co_return;
    m_copiedSnippet = messageId;
    // Without this, the timer of an earlier copy would clear the newer mark. With A copied at 0 s
    // and B at 1.5 s, A's timer would fire at 2 s and leave B marked for just half a second.
    m_copiedTimer.cancel();
    if (m_inputs.clock)
        m_copiedTimer = m_inputs.clock->singleShot(std::chrono::seconds(2), this, [this] {
            m_copiedSnippet.clear();
            emit changed();
        });
    emit changed();
}

// The owner may outlive this object; the guarded pointer then makes the callback answer false
// instead of reaching into a destroyed view model.
LiveEmojiController *ConversationViewModel::newLiveEmoji(QObject *owner)
{
    QPointer<ConversationViewModel> self(this);
    return new LiveEmojiController(
        m_liveEmojiAsked,
        [self](const QString &id) { return self && self->takeFreshArrival(id); }, owner);
}

} // namespace quillora

#include "moc_conversation_view_model.cpp"
