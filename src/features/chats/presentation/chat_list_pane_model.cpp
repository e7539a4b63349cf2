/*
 * Turns a snapshot of inputs into a keyed row list for the view, and turns the view's taps,
 * scrolls, swipes and drops back into the actions that snapshot carries. invalidate() queues a
 * rebuild(), which asks the provider for fresh inputs, builds the rows with the memo, syncs them
 * into the base list by key and sets a timer for the next change that comes from time alone. The
 * view reads cells through valueOf() and the role names. The handlers work on the inputs and rows
 * of the last rebuild, so a change in the source shows here only after the next one, and an action
 * left empty does nothing.
 */
#include "features/chats/presentation/chat_list_pane_model.h"

#include "core/util/identity_color.h"
#include "features/chats/domain/chat_row_view.h"
#include "features/chats/presentation/chat_row_actions.h"

#include <QColor>
#include <algorithm>
#include <QMetaObject>
#include <QVariantMap>

namespace quillora {

namespace {

QString pictureName(RowPicture picture)
{
    switch (picture) {
    case RowPicture::initials: return QStringLiteral("initials");
    case RowPicture::image: return QStringLiteral("image");
    case RowPicture::threadOnGroup: return QStringLiteral("threadOnGroup");
    case RowPicture::threadDisc: return QStringLiteral("threadDisc");
    }
    // Reached only by a value outside the enum. Leaving out a default case lets the compiler warn
    // when a new picture kind has no name here.
    return {};
}

QString groupPictureName(GroupPicture picture)
{
    switch (picture) {
    case GroupPicture::none: return QStringLiteral("none");
    case GroupPicture::initials: return QStringLiteral("initials");
    case GroupPicture::image: return QStringLiteral("image");
    }
    return {};
}

// The people of a gazebo as its presence strip reads them.
QVariantList participants(const QList<GazeboActivityHint> &hints)
{
    QVariantList list;
    for (const GazeboActivityHint &hint : hints) {
        // A person without a display name is listed by user id, so displayName is set in each
        // entry.
        list.append(QVariantMap{{QStringLiteral("userId"), hint.userId},
                                {QStringLiteral("displayName"), hint.displayName.value_or(hint.userId)}});
    }
    return list;
}

QVariantList runsOf(const QList<SnippetRun> &runs)
{
    QVariantList list;
    for (const SnippetRun &run : runs) {
        list.append(QVariantMap{{QStringLiteral("text"), run.text},
                                {QStringLiteral("emphasised"), run.emphasised}});
    }
    return list;
}

} // namespace

QString toName(PaneRowType type)
{
    switch (type) {
    case PaneRowType::orderToggle: return QStringLiteral("orderToggle");
    case PaneRowType::archive: return QStringLiteral("archive");
    case PaneRowType::chat: return QStringLiteral("chat");
    case PaneRowType::thread: return QStringLiteral("thread");
    case PaneRowType::groupHeader: return QStringLiteral("groupHeader");
    case PaneRowType::contact: return QStringLiteral("contact");
    case PaneRowType::sectionTitle: return QStringLiteral("sectionTitle");
    case PaneRowType::messagesBusy: return QStringLiteral("messagesBusy");
    case PaneRowType::messagesNotice: return QStringLiteral("messagesNotice");
    case PaneRowType::message: return QStringLiteral("message");
    case PaneRowType::messagesMore: return QStringLiteral("messagesMore");
    }
    return {};
}

ChatListPaneModel::ChatListPaneModel(Clock &clock, Provider provider, QObject *parent)
    : RowListModel(parent), m_clock(clock), m_provider(std::move(provider))
{
}

QHash<int, QByteArray> ChatListPaneModel::roleNames() const
{
    // Built once and shared by all instances. A view finds a role by the name given here, so a new
    // role needs an entry here as well as a case in valueOf().
    static const QHash<int, QByteArray> names{
        {KeyRole, "rowKey"},
        {TypeRole, "rowType"},
        {ChatIdRole, "chatId"},
        {TitleRole, "title"},
        {GroupInTitleRole, "groupInTitle"},
        {PictureSizeRole, "pictureSize"},
        {PictureRole, "picture"},
        {InitialsRole, "initials"},
        {ColorRole, "pictureColor"},
        {PictureUrlRole, "pictureUrl"},
        {PresenceDotRole, "presenceDot"},
        {PresenceRole, "presence"},
        {GroupPictureRole, "groupPicture"},
        {GroupPictureUrlRole, "groupPictureUrl"},
        {GroupInitialsRole, "groupInitials"},
        {GroupColorRole, "groupColor"},
        {ThreadBadgeRole, "threadBadge"},
        {AuthorRole, "author"},
        {PreviewPrefixRole, "previewPrefix"},
        {DraftPrefixRole, "draftPrefix"},
        {PreviewTextRole, "previewText"},
        {FadeRole, "fade"},
        {MutedRole, "muted"},
        {PinnedRole, "pinned"},
        {TimeLabelRole, "timeLabel"},
        {StatusRole, "status"},
        {StatusTooltipRole, "statusTooltip"},
        {UnreadRole, "unread"},
        {UnreadTextRole, "unreadText"},
        {UnreadPillRole, "unreadPill"},
        {MentionRole, "mention"},
        {HasBadgesRole, "hasBadges"},
        {GazeboActivityRole, "gazeboActivity"},
        {DenseRole, "dense"},
        {SelectedRole, "selected"},
        {ThirdLineRole, "thirdLine"},
        {AccessibleNameRole, "accessibleName"},
        {AccessibleDescriptionRole, "accessibleDescription"},
        {HasMenuRole, "hasMenu"},
        {SwipeRole, "swipe"},
        {DropTargetRole, "dropTarget"},
        {TextRole, "text"},
        {CountRole, "count"},
        {FirstRole, "first"},
        {RetryRole, "retry"},
        {PersonRole, "user"},
        {BusyRole, "busy"},
        {DateRole, "date"},
        {RunsRole, "runs"},
        {TappableRole, "tappable"},
        {ExternalRole, "external"},
        {HostWorkspaceNameRole, "hostWorkspaceName"},
    };
    return names;
}

// One row struct serves all row types, so a role that does not apply to a row's type gives that
// field's value as the build left it, while an unknown role gives an invalid QVariant. The pointer
// is read unchecked, so the list must hold no null rows.
QVariant ChatListPaneModel::valueOf(const ChatListPaneRowPtr &shared, int role) const
{
    const ChatListPaneRow &row = *shared;
    const ChatRowValues &v = row.row;
    switch (role) {
    case KeyRole: return row.key;
    case TypeRole: return toName(row.type);
    case ChatIdRole: return v.id;
    case TitleRole: return v.title;
    case GroupInTitleRole: return v.groupInTitle;
    case PictureSizeRole: return v.pictureSize;
    case PictureRole: return pictureName(v.picture);
    case InitialsRole: return v.initials;
    // fromRgba keeps the alpha channel; constructing a QColor directly from the same number would
    // make it opaque.
    case ColorRole: return QColor::fromRgba(v.color);
    case PictureUrlRole: return v.pictureUrl;
    case PresenceDotRole: return v.presenceDot;
    case PresenceRole: return v.presence;
    case GroupPictureRole: return groupPictureName(v.groupPicture);
    case GroupPictureUrlRole: return v.groupPictureUrl;
    case GroupInitialsRole: return v.groupInitials;
    case GroupColorRole: return QColor::fromRgba(v.groupColor);
    case ThreadBadgeRole: return v.threadBadge;
    case AuthorRole: return v.author;
    case PreviewPrefixRole: return v.previewPrefix;
    case DraftPrefixRole: return v.draftPrefix;
    case PreviewTextRole: return v.previewText;
    case FadeRole: return v.fade;
    case MutedRole: return v.muted;
    case PinnedRole: return v.pinned;
    case TimeLabelRole: return v.timeLabel;
    case StatusRole: return v.status;
    case StatusTooltipRole: return v.statusTooltip;
    case UnreadRole: return v.unread;
    case UnreadTextRole: return v.unreadText;
    case UnreadPillRole: return v.unreadPill;
    case MentionRole: return v.mention;
    case HasBadgesRole: return v.hasBadges;
    case GazeboActivityRole: return participants(v.gazeboActivity);
    case DenseRole: return v.dense;
    case SelectedRole: return v.selected;
    case ThirdLineRole: return v.thirdLine;
    case AccessibleNameRole: return v.accessibleName;
    case AccessibleDescriptionRole: return v.accessibleDescription;
    case HasMenuRole: return row.hasMenu;
    case SwipeRole: return row.swipe;
    case DropTargetRole: return row.dropTarget;
    case TextRole: return row.text;
    case CountRole: return row.count;
    case FirstRole: return row.first;
    case RetryRole: return row.retry;
    case PersonRole: return QVariant::fromValue(row.user);
    case BusyRole: return row.busy;
    case DateRole: return row.date;
    case RunsRole: return runsOf(row.runs);
    case TappableRole: return row.tappable;
    case ExternalRole: return v.external;
    case HostWorkspaceNameRole: return v.hostWorkspaceName;
    default: return {};
    }
}

// Merges a burst of changes into one build: the first call queues it and later calls return early
// until it has run. Three calls in one pass of the event loop give one rebuild.
void ChatListPaneModel::invalidate()
{
    if (m_pending)
        return;
    m_pending = true;
    QPointer<ChatListPaneModel> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            // A direct rebuild() in the meantime clears the flag, so the queued call finds nothing
            // left to do. The guarded pointer covers a model destroyed before the event loop gets
            // here.
            if (self && self->m_pending)
                self->rebuild();
        },
        Qt::QueuedConnection);
}

void ChatListPaneModel::rebuild()
{
    // Cleared before the provider and the signals run, so an invalidate() made during this build
    // queues another one instead of being lost.
    m_pending = false;
    if (!m_provider)
        return;
    // Taken before the inputs are replaced, as the comparison at the end needs the strip as it was
    // under the old ones.
    const SearchStrip stripBefore = strip();
    m_inputs = m_provider();
    const Instant now = m_clock.now();
    ChatListPaneBuild next = buildChatListPane(m_inputs, now, m_zone, m_memo);
    // The rows move out first, which leaves the vector in next empty. m_build therefore carries
    // the status and flags only, and the current rows are to be read through rows().
    std::vector<ChatListPaneRowPtr> rows = std::move(next.rows);
    m_build = std::move(next);
    ++m_builds;
    // By now m_inputs and m_build are both the new ones, so a handler that runs during the sync
    // and calls back into the model does not meet old state beside new rows.
    syncByKey(std::move(rows),
              [](const ChatListPaneRowPtr &row) -> const QString & { return row->key; });
    // Has to follow the assignment of m_build and m_inputs, since the next change is worked out
    // from both.
    scheduleTimeChange();
    emit paneChanged();
    if (!(strip() == stripBefore))
        emit stripChanged();
}

// Each build sets the timer for the one after it. For example, a build at 23:50 with a mute ending
// at 23:55 waits five minutes; the build made then finds midnight as the next change, if no other
// mute ends sooner.
void ChatListPaneModel::scheduleTimeChange()
{
    const Instant now = m_build.now;
    const Instant at = nextTimeChange(m_inputs, now, m_zone);
    m_timeChange = m_clock.singleShot(at - now, this, [this] { invalidate(); });
}

QString ChatListPaneModel::stateName() const
{
    switch (m_build.status.state) {
    case PaneState::list: return QStringLiteral("list");
    case PaneState::loading: return QStringLiteral("loading");
    case PaneState::notice: return QStringLiteral("notice");
    case PaneState::emptyLine: return QStringLiteral("emptyLine");
    case PaneState::emptyCard: return QStringLiteral("emptyCard");
    }
    return {};
}

// Retry is offered only when the pane shows a notice and the owner gave an action for it.
bool ChatListPaneModel::stateRetry() const
{
    return m_build.status.state == PaneState::notice && static_cast<bool>(m_inputs.retryContacts);
}

void ChatListPaneModel::listScrolled(double pixels, double maxExtent)
{
    const SearchStrip before = strip();
    // Overscroll above the top counts as 0, and anything beyond the strip's height counts as that
    // height. Scrolling deep in the list thus leaves the offset unchanged and emits no
    // stripChanged.
    m_listOffset = std::clamp(pixels, 0.0, kSearchStripHeight);
    if (!(strip() == before))
        emit stripChanged();
    // Paging gets the raw position, not the clamped offset, because it has to compare how far the
    // list is scrolled with its full extent.
    const PagingRequests ask = pagingRequests(maxExtent, pixels, m_inputs.moreChats,
                                              m_inputs.moreContacts, m_inputs.moreResults);
    // Each source keeps one page load in flight, so asking again while one runs is harmless.
    if (ask.chats && m_inputs.loadMoreChats)
        m_inputs.loadMoreChats();
    if (ask.contacts && m_inputs.loadMoreContacts)
        m_inputs.loadMoreContacts();
    if (ask.messages && m_inputs.loadMoreResults)
        m_inputs.loadMoreResults();
}

// The text is not stored here: it goes to the owner and comes back as the query of the next
// inputs. The rebuild is queued after the call, so the provider is asked once the owner has been
// told.
void ChatListPaneModel::editQuery(const QString &text)
{
    if (m_inputs.searchTyped)
        m_inputs.searchTyped(text);
    invalidate();
}

void ChatListPaneModel::newChat()
{
    if (m_inputs.newChat)
        m_inputs.newChat();
}

void ChatListPaneModel::openArchive()
{
    if (m_inputs.openArchive)
        m_inputs.openArchive();
}

// Asks again for the people directory; a failed message search has its own retry in
// retryMessages().
void ChatListPaneModel::retry()
{
    if (m_inputs.retryContacts)
        m_inputs.retryContacts();
}

void ChatListPaneModel::retryMessages()
{
    if (m_inputs.retrySearch)
        m_inputs.retrySearch();
}

// The choice is compared with the order of the last build, and the new order shows once the owner
// reports it in the next inputs.
void ChatListPaneModel::chooseThreadsOrder(bool byGroup)
{
    // The selected option is not a button.
    if (byGroup == m_inputs.threadsByGroup || !m_inputs.setThreadsByGroup)
        return;
    m_inputs.setThreadsByGroup(byGroup);
    invalidate();
}

// Does what a tap on a row means for its type. Headers, section titles, the order toggle, the busy
// line and the "more" line fall to the default and do nothing.
void ChatListPaneModel::activate(int index)
{
    const ChatListPaneRow *row = paneRowAt(index);
    if (!row)
        return;
    switch (row->type) {
    case PaneRowType::chat:
        if (m_inputs.openChat)
            m_inputs.openChat(row->chat->id);
        break;
    case PaneRowType::thread:
        if (m_inputs.openThread)
            m_inputs.openThread(*row->chat);
        break;
    case PaneRowType::contact:
        // A contact row marked busy ignores the tap, so the person is not opened again while the
        // row shows that state.
        if (!row->busy && row->person && m_inputs.openContact)
            m_inputs.openContact(*row->person);
        break;
    case PaneRowType::message:
        if (row->result && m_inputs.openResult)
            m_inputs.openResult(*row->result);
        break;
    case PaneRowType::archive:
        openArchive();
        break;
    case PaneRowType::messagesNotice:
        retryMessages();
        break;
    default:
        break;
    }
}

// Only people rows react. The profile card opens even when the row is busy, while the fallback
// goes through activate() and so respects the busy mark.
void ChatListPaneModel::activateAvatar(int index)
{
    const ChatListPaneRow *row = paneRowAt(index);
    if (!row || row->type != PaneRowType::contact || !row->person)
        return;
    if (m_inputs.showProfile) {
        m_inputs.showProfile(*row->person);
        return;
    }
    activate(index);
}

// An action is offered when the owner supplied it and it suits the chat's kind. With all five
// supplied, a direct chat is offered pin, mute, archive and remove, and any other kind has leave
// in place of remove.
QVariantList ChatListPaneModel::menuEntries(int index) const
{
    const ChatListPaneRow *row = paneRowAt(index);
    if (!row || row->type != PaneRowType::chat || !row->hasMenu)
        return {};
    const bool direct = row->chat->kind == ChatKind::direct;
    ChatRowActionsOffered offered;
    offered.pin = static_cast<bool>(m_inputs.pin);
    offered.mute = static_cast<bool>(m_inputs.mute);
    offered.archive = static_cast<bool>(m_inputs.archive);
    offered.leave = m_inputs.leave && !direct;
    offered.remove = m_inputs.remove && direct;
    QVariantList list;
    // Uses the instant of the last build rather than the current time, so that the mute label and
    // the shownAt value sent with it belong to the same moment.
    for (const ChatRowMenuEntry &entry :
         chatRowMenu(*row->chat, m_build.now, offered, m_pointerPlatform)) {
        // The instant travels through the view as a double, which holds whole microseconds exactly
        // up to 2^53, about 285 years either side of zero. It comes back through runMenuAction().
        list.append(QVariantMap{{QStringLiteral("action"), toName(entry.action)},
                                {QStringLiteral("label"), entry.label},
                                {QStringLiteral("icon"), entry.icon},
                                {QStringLiteral("danger"), entry.danger},
                                {QStringLiteral("shownAt"),
                                 static_cast<double>(m_build.now.micros)}});
    }
    return list;
}

const ChatListPaneRow *ChatListPaneModel::rowWithChat(const QString &chatId) const
{
    // The prefix has to match the keys the build gives to chat rows. An unknown id yields -1,
    // which the row lookup must answer with null.
    const int index = indexOfKey(QStringLiteral("chat-row-") + chatId);
    const ChatListPaneRow *row = paneRowAt(index);
    return row && row->type == PaneRowType::chat ? row : nullptr;
}

// Finds the row by chat id, not by index, because rows may move while the menu is open. A chat
// that has left the list, or an action name that is not known, ends the call without effect.
void ChatListPaneModel::runMenuAction(const QString &chatId, const QString &action,
                                      double shownAt)
{
    const ChatListPaneRow *row = rowWithChat(chatId);
    const std::optional<ChatRowAction> chosen = chatRowActionNamed(action);
    if (!row || !chosen)
        return;
    // A copy, so the item handed to the action stays valid even if that action leads to the rows
    // being replaced.
    const ChatListItem chat = *row->chat;
    switch (*chosen) {
    case ChatRowAction::pin:
        if (m_inputs.pin)
            m_inputs.pin(chat);
        break;
    case ChatRowAction::mute:
        // The label the person chose was worked out at the instant its menu was built.
        if (m_inputs.mute)
            m_inputs.mute(chat, shownAt >= 0 ? Instant::fromMicros(static_cast<qint64>(shownAt))
                                             : m_build.now);
        break;
    case ChatRowAction::archive:
        if (m_inputs.archive)
            m_inputs.archive(chat);
        break;
    case ChatRowAction::leave:
        // The kind is checked again as in menuEntries(), since the action arrives as plain text
        // and the row may have been rebuilt since the menu was made.
        if (m_inputs.leave && chat.kind != ChatKind::direct)
            m_inputs.leave(chat);
        break;
    case ChatRowAction::remove:
        if (m_inputs.remove && chat.kind == ChatKind::direct)
            m_inputs.remove(chat);
        break;
    }
}

// Returns true only when the swipe went through to the mute action; an unknown chat, a row without
// swipe or a gesture that does not count gives false.
bool ChatListPaneModel::swipeReleased(const QString &chatId, double offset, double width,
                                      bool pointerCancelled)
{
    const ChatListPaneRow *row = rowWithChat(chatId);
    if (!row || !row->swipe || !silenceSwipeToggles(offset, width, pointerCancelled))
        return false;
    // Called without a check for an empty action, so the build may set swipe on a row only when
    // mute is supplied.
    m_inputs.mute(*row->chat, m_build.now);
    return true;
}

// A message cannot be dropped on the chat it came from, and one whose source chat is unknown is
// refused too.
bool ChatListPaneModel::canDrop(const QString &chatId, const QString &messageChatId) const
{
    const ChatListPaneRow *row = rowWithChat(chatId);
    return row && row->dropTarget && !messageChatId.isEmpty() && messageChatId != chatId;
}

bool ChatListPaneModel::drop(const QString &chatId, const QString &messageId,
                             const QString &messageChatId)
{
    if (!canDrop(chatId, messageChatId) || messageId.isEmpty())
        return false;
    // canDrop() has just found this row, so it is not null here. The drop action is called
    // unchecked, so dropTarget must be set only on rows built while that action is supplied.
    const ChatListPaneRow *row = rowWithChat(chatId);
    // The home resolves the message from its open timeline; nothing else is forwarded.
    m_inputs.messageDropped(*row->chat, DraggedMessage{messageId, messageChatId, {}});
    return true;
}

QString ChatListPaneModel::snippetMarkup(int index, const QColor &emphasis) const
{
    const ChatListPaneRow *row = paneRowAt(index);
    if (!row || row->type != PaneRowType::message)
        return {};
    // The colour is written as #rrggbb, which drops any transparency: a half-transparent pure red
    // becomes #ff0000.
    return snippetStyledText(row->runs, emphasis.name(QColor::HexRgb));
}

// A linear search giving the first match, or -1 when no row has the key. Its cost grows with the
// list, which suits single user actions better than per-row work.
int ChatListPaneModel::indexOfKey(const QString &key) const
{
    const std::vector<ChatListPaneRowPtr> &all = rows();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i]->key == key)
            return static_cast<int>(i);
    }
    return -1;
}

// The pointer is borrowed from the shared row in the list, so use it at once and do not keep it
// across a rebuild, which may release the row.
const ChatListPaneRow *ChatListPaneModel::paneRowAt(int index) const
{
    const ChatListPaneRowPtr *row = rowAt(index);
    return row ? row->get() : nullptr;
}

} // namespace quillora

#include "moc_chat_list_pane_model.cpp"
