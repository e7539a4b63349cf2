/*
 * Holds the state behind the group information screen and answers its reads from the current
 * inputs. `setInputs` stores the inputs and follows their store; a store change raises the
 * revision and emits one general signal, after which readers ask again. Answers about a member go
 * through `memberOf`, whose index is tied to that revision. User actions run the callbacks of the
 * inputs or spawn coroutines, and do nothing once the object is disposed. `dispose` may come early
 * or be left to the destructor, and it is final: later inputs are ignored.
 */
#include "features/chats/presentation/group_info_view_model.h"

#include "core/async/spawn.h"
#include "features/chats/data/group_threads_store.h"
#include "features/chats/presentation/group_members_model.h"
#include "features/chats/presentation/member_rows_model.h"
#include "features/users/domain/presence_status.h"

namespace quillora {

namespace {

// One list for the whole process, in order of creation, made on first use. The guarded pointers
// keep it from owning the screens or dangling after them.
QList<QPointer<GroupInfoViewModel>> &shownScreens()
{
    static QList<QPointer<GroupInfoViewModel>> screens;
    return screens;
}

} // namespace

GroupInfoViewModel::GroupInfoViewModel(GroupInfoServices services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
    shownScreens().removeAll(nullptr);
    shownScreens().append(this);
}

GroupInfoViewModel *GroupInfoViewModel::newestShown()
{
    const auto &screens = shownScreens();
    // Walks from the back, where the latest screen was appended, and skips those that are
    // destroyed or not shown. The result is null when none is left.
    for (auto it = screens.crbegin(); it != screens.crend(); ++it) {
        if (*it && (*it)->isShown())
            return *it;
    }
    return nullptr;
}

// An empty name means that no dialog is open. Setting the same name again emits nothing, and after
// disposal the value is still stored but not announced.
void GroupInfoViewModel::setOpenDialog(const QString &dialog)
{
    if (dialog == m_openDialog)
        return;
    m_openDialog = dialog;
    if (!m_disposed)
        emit changed();
}

GroupInfoViewModel::~GroupInfoViewModel()
{
    dispose();
}

void GroupInfoViewModel::setInputs(GroupInfoInputs inputs)
{
    if (m_disposed)
        return;
    m_inputs = std::move(inputs);
    // Comes after the inputs are in place, because `follow` builds row models that work on this
    // object. The revision then rises before the signal, so whoever reads in answer to it gets a
    // fresh member index.
    follow(m_inputs.store);
    ++m_revision;
    emit changed();
}

void GroupInfoViewModel::follow(GroupStore *store)
{
    // New inputs often carry the same store, for example when only `muted` changed. The connection
    // and the row models are then kept, and the lists are not rebuilt.
    if (store == m_followed && m_started)
        return;
    disconnect(m_storeConnection);
    m_followed = store;
    if (!store)
        return;
    m_storeConnection = connect(store, &GroupStore::changed, this, &GroupInfoViewModel::onStore);
    // Deleted later, since a view may still be using them in the current call. The new models
    // below take over both pointers at once.
    if (m_memberRows)
        m_memberRows->deleteLater();
    if (m_members)
        m_members->deleteLater();
    m_members = new GroupMembersModel(*store, this);
    m_memberRows = new MemberRowsModel(*this, *m_members, this);
    m_started = true;
    // The pane may have started the first read already; one is enough.
    if (store->phase() == GroupPhase::idle) {
        QPointer<GroupStore> target(store);
        QPointer self(this);
        // Queued, so the load starts from the event loop and not inside `setInputs`. The phase is
        // tested again there because someone else may have begun the read in between; both
        // pointers are guarded for the same gap.
        QMetaObject::invokeMethod(
            this,
            [self, target] {
                if (self && !self->m_disposed && target && target->phase() == GroupPhase::idle)
                    spawn(target->load(), "group information load");
            },
            Qt::QueuedConnection);
    }
}

void GroupInfoViewModel::onStore()
{
    if (m_disposed)
        return;
    // Raised before the signal: `memberOf` compares this number to decide whether its index is
    // still good.
    ++m_revision;
    emit changed();
}

void GroupInfoViewModel::dispose()
{
    if (m_disposed)
        return;
    // Set first, so that anything called back during the steps below already finds the object
    // disposed, and a second call, such as the destructor's, returns above.
    m_disposed = true;
    shownScreens().removeAll(this);
    disconnect(m_storeConnection);
    // The threads store is ended here explicitly instead of waiting for its owner's destruction,
    // since disposal can come well before that.
    if (GroupThreadsStore *threads = m_threads) {
        threads->dispose();
        threads->deleteLater();
    }
    m_threads = nullptr;
}

QString GroupInfoViewModel::chatId() const
{
    if (const auto known = details())
        return known->id;
    // The store knows the chat's id before the details are loaded, so the id is available from the
    // start.
    return m_inputs.store ? m_inputs.store->chatId() : QString();
}

std::optional<GroupChatDetails> GroupInfoViewModel::details() const
{
    return m_inputs.store ? m_inputs.store->details() : std::nullopt;
}

GroupCapabilities GroupInfoViewModel::capabilities() const
{
    const auto known = details();
    return known ? known->capabilities : GroupCapabilities::none();
}

QString GroupInfoViewModel::title() const
{
    const auto known = details();
    return known ? known->title : group_info_texts::kNoDetailsTitle;
}

QString GroupInfoViewModel::initials() const
{
    const auto known = details();
    // Without details the "?" passes through the initials rule as a single part and comes out as
    // "?".
    return groupMemberInitials(known ? known->title : QStringLiteral("?"));
}

QString GroupInfoViewModel::avatarUrl() const
{
    const auto known = details();
    if (!known || !known->avatarUrl)
        return {};
    return known->avatarUrl->trimmed();
}

QString GroupInfoViewModel::identityLine() const
{
    const auto known = details();
    return known ? groupIdentityLine(*known) : QString();
}

QString GroupInfoViewModel::description() const
{
    const auto known = details();
    return known ? groupDescriptionOf(*known) : QString();
}

QString GroupInfoViewModel::body() const
{
    const GroupStore *store = m_inputs.store;
    // Tested before the details, so a failed read shows the failure even if older details are
    // still held. With no store at all the answer is "loading".
    if (store && store->phase() == GroupPhase::failed)
        return QStringLiteral("failed");
    if (!details())
        return QStringLiteral("loading");
    return QStringLiteral("content");
}

QString GroupInfoViewModel::failureText() const
{
    const GroupStore *store = m_inputs.store;
    const std::optional<QString> error = store ? store->error() : std::nullopt;
    // An error with an empty text counts as no text and gets the general message.
    return error && !error->isEmpty() ? *error : group_info_texts::kLoadFailed;
}

QVariantList GroupInfoViewModel::tabs() const
{
    QVariantList list;
    for (const GroupInfoTab &tab : groupInfoTabs(bool(m_inputs.onOpenThread)))
        list.append(QVariantMap{{QStringLiteral("key"), tab.key}, {QStringLiteral("label"), tab.label}});
    return list;
}

QString GroupInfoViewModel::memberCountText() const
{
    const auto known = details();
    // Empty while the details are unknown, so that no false zero is shown.
    return known ? QString::number(known->memberCount) : QString();
}

int GroupInfoViewModel::loadedMembers() const
{
    return m_inputs.store ? int(m_inputs.store->members().size()) : 0;
}

bool GroupInfoViewModel::hasNextPage() const
{
    return m_inputs.store && m_inputs.store->nextCursor().has_value();
}

GroupThreadsStore *GroupInfoViewModel::threadsStore() const
{
    return m_threads;
}

QObject *GroupInfoViewModel::threads()
{
    // Made once, on first use, and only where threads can be opened.
    if (!m_threads && !m_disposed && m_inputs.onOpenThread && m_inputs.createThreads)
        m_threads = m_inputs.createThreads(this);
    return m_threads;
}

// Finds a member through an index from user id to row, kept between calls because rows ask often.
// The result is a copy, so a coroutine can hold it across a wait while the roster changes.
std::optional<ChatMember> GroupInfoViewModel::memberOf(const QString &userId) const
{
    if (!m_inputs.store)
        return std::nullopt;
    const std::vector<ChatMember> &members = m_inputs.store->members();
    // The size is compared as well as the revision, which catches a roster that grew or shrank
    // before `onStore` ran.
    if (m_rowOfRevision != m_revision || m_rowOf.size() != qsizetype(members.size())) {
        m_rowOf.clear();
        m_rowOf.reserve(qsizetype(members.size()));
        for (qsizetype i = 0; i < qsizetype(members.size()); ++i)
            m_rowOf.insert(members[std::size_t(i)].userId, i);
        m_rowOfRevision = m_revision;
    }
    const auto found = m_rowOf.constFind(userId);
    // The row found must still carry the id. Example: A and B are indexed as 0 and 1, then the
    // store swaps them without a change in size; looking up A finds row 0, sees B there, and the
    // walk below finds A at row 1.
    if (found != m_rowOf.cend() && *found < qsizetype(members.size())
        && members[std::size_t(*found)].userId == userId)
        return members[std::size_t(*found)];
    // The roster moved before this model heard of it: look the slow way.
    for (const ChatMember &member : members) {
        if (member.userId == userId)
            return member;
    }
    return std::nullopt;
}

// Gives the rows of the menu as plain maps; the "key" is what `runAction` takes back. An unknown
// member gives an empty list.
QVariantList GroupInfoViewModel::actionsOf(const QString &userId) const
{
    QVariantList list;
    const std::optional<ChatMember> member = memberOf(userId);
    if (!member || !m_inputs.store)
        return list;
    for (GroupMemberAction action :
         memberActionsOf(*member, m_inputs.store->isSelf(userId), capabilities())) {
        list.append(QVariantMap{{QStringLiteral("key"), memberActionKey(action)},
                                {QStringLiteral("label"), memberActionLabel(action)},
                                {QStringLiteral("danger"), action == GroupMemberAction::remove}});
    }
    return list;
}

// Asks the same rule as `actionsOf`, so the two cannot disagree about whether a row has a menu.
bool GroupInfoViewModel::hasActionsOf(const QString &userId) const
{
    const std::optional<ChatMember> member = memberOf(userId);
    return member && m_inputs.store
           && !memberActionsOf(*member, m_inputs.store->isSelf(userId), capabilities()).isEmpty();
}

bool GroupInfoViewModel::avatarOpensProfileOf(const QString &userId) const
{
    const std::optional<ChatMember> member = memberOf(userId);
    if (!member)
        return false;
    const bool known = m_inputs.userOf && m_inputs.userOf(userId).has_value();
    const auto known_details = details();
    // While the details are unknown the group counts as not external, so a member who is no guest
    // opens the card.
    return memberAvatarOpensProfile(known, member->guest, known_details && known_details->external);
}

QString GroupInfoViewModel::avatarUrlOf(const QString &userId) const
{
    if (m_inputs.userOf) {
        // A blank address in the directory does not count, and the roster's own is tried next.
        if (const auto user = m_inputs.userOf(userId); user && user->avatarUrl
            && !user->avatarUrl->trimmed().isEmpty())
            return user->avatarUrl->trimmed();
    }
    const std::optional<ChatMember> member = memberOf(userId);
    return member && member->avatarUrl ? member->avatarUrl->trimmed() : QString();
}

QString GroupInfoViewModel::presenceOf(const QString &userId) const
{
    if (m_inputs.userOf) {
        // Here the directory's answer is final once it knows the person; the roster's presence
        // serves only those it does not know.
        if (const auto user = m_inputs.userOf(userId))
            return toName(user->presence);
    }
    const std::optional<ChatMember> member = memberOf(userId);
    return member && member->presence ? toName(*member->presence) : QString();
}

QString GroupInfoViewModel::nameLineOf(const QString &userId) const
{
    const std::optional<ChatMember> member = memberOf(userId);
    if (!member)
        return {};
    const bool self = m_inputs.store && m_inputs.store->isSelf(userId);
    return member->displayName + (self ? group_info_texts::kSelfSuffix : QString());
}

void GroupInfoViewModel::back()
{
    // The callbacks of the inputs are optional, and calling an empty `std::function` throws, so
    // each is tested before its call, here and in the methods below.
    if (!m_disposed && m_inputs.onBack)
        m_inputs.onBack();
}

void GroupInfoViewModel::toggleMute()
{
    if (!m_disposed && m_inputs.onToggleMute)
        m_inputs.onToggleMute();
}

void GroupInfoViewModel::search()
{
    if (!m_disposed && m_inputs.onSearch)
        m_inputs.onSearch();
}

void GroupInfoViewModel::retry()
{
    // Loads whatever the phase is: after a failure the store is no longer idle, so the automatic
    // start in `follow` would not run again.
    if (!m_disposed && m_inputs.store)
        spawn(m_inputs.store->load(), "group information retry");
}

void GroupInfoViewModel::loadMore()
{
    GroupStore *store = m_inputs.store;
    // Scrolling can call this many times in a row. Without a next cursor there is nothing to read,
    // and while a page is loading no second request is started.
    if (m_disposed || !store || !store->nextCursor() || store->isLoadingMore())
        return;
    QPointer<GroupStore> target(store);
    // The pointer is a parameter and not a capture, because a coroutine copies its parameters into
    // its frame, while captures live in the lambda object, which is gone after this statement.
    spawn([](QPointer<GroupStore> target) -> QCoro::Task<> {
        if (!target)
            co_return;
        try {
            co_await target->loadMore();
        } catch (const ChatsApiException &) {
            // The page stays unread; scrolling near the end asks again.
        }
    }(target), "group members page");
}

void GroupInfoViewModel::openAttachments()
{
    if (!m_disposed && m_inputs.onOpenAttachments)
        m_inputs.onOpenAttachments();
}

void GroupInfoViewModel::openThread(const QString &threadChatId)
{
    if (!m_disposed && m_inputs.onOpenThread)
        m_inputs.onOpenThread(threadChatId);
}

void GroupInfoViewModel::showInChat(const QString &messageId)
{
    if (!m_disposed && m_inputs.onShowInChat)
        m_inputs.onShowInChat(messageId);
}

void GroupInfoViewModel::openAvatar()
{
    const QString url = avatarUrl();
    if (m_disposed || url.isEmpty() || !m_services.openPhoto)
        return;
    spawn(m_services.openPhoto(url, title()), "group photo");
}

void GroupInfoViewModel::openMemberProfile(const QString &userId)
{
    if (m_disposed || !avatarOpensProfileOf(userId) || !m_services.openProfile)
        return;
    // May be none although the card opens: a member who is no guest in a group of the own
    // workspace passes the check above even if the directory does not know them.
    std::optional<WorkspaceUser> user = m_inputs.userOf ? m_inputs.userOf(userId) : std::nullopt;
    spawn(m_services.openProfile(userId, std::move(user)), "member profile card");
}

} // namespace quillora

#include "moc_group_info_view_model.cpp"
