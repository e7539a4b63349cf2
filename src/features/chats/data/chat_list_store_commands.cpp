// The user's commands on chats: pin, mute, archive, delete, leave, creation, and the two reads
// of a group that screens ask the store for.

#include "features/chats/data/chat_list_store.h"

#include "core/identity/random_client_id.h"
#include "features/chats/data/chats_api.h"

namespace quillora {

namespace {

const QString kChatUnavailable = QStringLiteral("Этот чат больше недоступен");
const QString kPreferenceConflict = QStringLiteral("preference_conflict");

} // namespace

// The string is built on the first call and lives until the program ends, so the returned
// reference stays valid for callers that keep it.
const QString &ChatListStore::sessionExpiredText()
{
    static const QString text = QStringLiteral("Сессия истекла");
    return text;
}

// --- pin and mute: the row changes at once, the answer is adopted unless something newer came

QCoro::Task<std::optional<QString>> ChatListStore::setPinned(QString chatId, bool pinned)
{
    return changePreference(
        chatId, [pinned](const ChatListItem &row) { return row.copyWith({.pinned = pinned}); },
        [this, chatId, pinned](QString commandId, qint64 expectedVersion, QString token) {
            return m_api.setPinned(chatId, commandId, expectedVersion, pinned, token);
        });
}

QCoro::Task<std::optional<QString>> ChatListStore::setMuted(QString chatId, bool muted)
{
    return changePreference(
        chatId,
        [muted](const ChatListItem &row) {
            // clearMuteUntil is set for muting and unmuting alike, so the early row does not carry
            // an old mute limit into the new state.
            return row.copyWith({.muted = muted, .clearMuteUntil = true});
        },
        [this, chatId, muted](QString commandId, qint64 expectedVersion, QString token) {
            return m_api.setMuted(chatId, commandId, expectedVersion, muted, token);
        });
}

// Shows the result of early at once, then sends the command with the version of the row it was
// computed from. It returns a text only when the user should see a failure. Success, a version
// conflict and an answer that comes after the epoch has moved on all end in nullopt.
QCoro::Task<std::optional<QString>> ChatListStore::changePreference(QString chatId,
                                                                    EarlyRow early,
                                                                    PreferenceCall call)
{
    const auto token = sessionToken();
    if (!token)
        co_return sessionExpiredText();
    // This copy serves twice: its preferencesVersion is the version the server is asked to expect,
    // and the whole row is what rollBack restores.
    const ChatListItemPtr before = listRow(chatId);
    if (!before)
        co_return kChatUnavailable;
    const quint64 generation = m_epoch.current();
    // The early row keeps the old preferencesVersion, which is how a later change is told apart.
    // If the row was at 7 and the feed brings 8 during the call, rollBack sees 7 < 8 and leaves
    // the feed's row in place.
    putRow(sharedRow(early(*before)));

    // The store can be destroyed while the call is awaited, so isStale is asked before members are
    // used again.
    QPointer self(this);
    try {
        const ChatListItem answer =
            co_await call(randomClientId(), before->preferencesVersion, *token);
        if (!isStale(self, generation))
            putIfNotStale(answer);
        co_return std::nullopt;
    } catch (const ChatsSessionInvalidException &) {
        sessionEnded(self, generation, [this, before] { rollBack(before); });
        co_return sessionExpiredText();
    } catch (const ChatsApiException &error) {
        if (isStale(self, generation))
            co_return std::nullopt;
        rollBack(before);
        if (error.code() == kPreferenceConflict)
            co_return std::nullopt; // another device changed it: the row shows where it stands
        co_return error.message();
    }
}

// --- archive, delete, leave: nothing changes early but the removal of a left chat

QCoro::Task<std::optional<QString>> ChatListStore::setArchived(QString chatId, bool archived)
{
    return runChatCommand(
        [this, chatId, archived](QString token) -> QCoro::Task<> {
            co_await m_api.setArchived(archived, chatId, token);
        },
        [this, chatId, archived] {
            // Unarchiving changes nothing here: the row comes back through the feed.
            if (archived)
                dropRow(chatId, false);
        });
}

QCoro::Task<std::optional<QString>> ChatListStore::deleteChat(QString chatId)
{
    return runChatCommand(
        [this, chatId](QString token) -> QCoro::Task<> { co_await m_api.deleteChat(chatId, token); },
        [this, chatId] { dropRow(chatId, true); });
}

QCoro::Task<std::optional<QString>> ChatListStore::leave(QString chatId)
{
    // Checked here as well as in runChatCommand, because that one returns on a missing token
    // without running undo, and the row taken out below would stay gone.
    if (!sessionToken())
        co_return sessionExpiredText();
    // Gone from the list at once; the cache keeps it until the server has agreed.
    const ChatListItemPtr removed = takeRow(chatId);
    if (removed)
        notify();
    ServerCall call = [this, chatId](QString token) -> QCoro::Task<> {
        co_await m_api.leaveChat(chatId, token);
    };
    // The row is normally out of the list by now, but dropRow still has to remove it from the
    // cache, announce the closing and mark access as ended. If an upsert restored the row
    // meanwhile, it is taken out again.
    std::function<void()> succeeded = [this, chatId] { dropRow(chatId, true); };
    std::function<void()> undo = [this, removed] { restoreOptimisticLeave(removed); };
    co_return co_await runChatCommand(std::move(call), std::move(succeeded), std::move(undo));
}

// Runs one server call and then exactly one follow-up at most: succeeded when it went through,
// undo when it failed. Neither runs once the epoch has changed or the store is gone. Commands that
// change nothing early pass no undo.
QCoro::Task<std::optional<QString>> ChatListStore::runChatCommand(ServerCall call,
                                                                  std::function<void()> succeeded,
                                                                  std::function<void()> undo)
{
    const auto token = sessionToken();
    if (!token)
        co_return sessionExpiredText();
    const quint64 generation = m_epoch.current();
    QPointer self(this);
    try {
        // call is a parameter held in this coroutine's frame. That keeps the lambda and its
        // captures alive while the coroutine it started is suspended.
        co_await call(*token);
        if (!isStale(self, generation))
            succeeded();
        co_return std::nullopt;
    } catch (const ChatsSessionInvalidException &) {
        sessionEnded(self, generation, undo);
        co_return sessionExpiredText();
    } catch (const ChatsApiException &error) {
        if (isStale(self, generation))
            co_return std::nullopt;
        if (undo)
            undo();
        co_return error.message();
    }
}

// Common ending for an expired session. The store is reached through self, since it may have gone
// during the call. undo applies only to the list it was made for, so it needs the same epoch,
// while revalidate runs for a changed epoch too.
void ChatListStore::sessionEnded(const QPointer<ChatListStore> &self, quint64 generation,
                                 const std::function<void()> &undo)
{
    if (!self || self->m_disposed)
        return;
    if (undo && self->m_epoch.isCurrent(generation))
        undo();
    self->revalidate();
}

void ChatListStore::restoreOptimisticLeave(const ChatListItemPtr &removed)
{
    // removed is null when the chat was not in the list as leave() began, and then there is
    // nothing to restore.
    if (!removed || m_rows.contains(removed->id))
        return; // an upsert put it back first
    // The draft in the kept copy may have been spent while the row was out. No cache write is
    // needed, as leave() did not remove the row there.
    placeRow(withoutSpentDraft(removed));
    notify();
}

// Takes a chat out of the list, the held rows and the cache. Archiving passes revoked as false;
// deleting and leaving pass true, which also records that access has ended.
void ChatListStore::dropRow(const QString &chatId, bool revoked)
{
    // Must come before takeRow, while listRow can still find the row.
    if (!revoked)
        keepParentTitle(listRow(chatId));
    m_held.remove(chatId);
    if (takeRow(chatId)) {
        // A null entry tells overlaid() to skip this chat, so a page requested before the removal
        // does not bring it back.
        recordInOverlay(chatId, nullptr);
        notify();
    }
    // Outside the condition above, because after leave() the row is already gone from the list and
    // the cache entry and the open screen still have to be dealt with.
    rememberOnDisk(std::nullopt, chatId);
    announce([this, chatId] { emit chatClosed(chatId); });
    if (revoked) {
        m_accessEnded.insert(chatId);
        announceRevoked(chatId);
    }
}

// --- adopting answers

void ChatListStore::putRow(ChatListItemPtr row)
{
    // Copied first, since row is empty after the move.
    const QString chatId = row->id;
    placeRow(std::move(row));
    rememberOnDisk(chatId, std::nullopt);
    notify();
}

// Puts a changed row back where the chat lives: in the list through putRow, or among the held
// rows. A chat found in neither place would be added to the list, so the callers here look it up
// with byId first.
void ChatListStore::putOwnRow(ChatListItemPtr row)
{
    if (!m_rows.contains(row->id)) {
        if (const ChatListItemPtr held = m_held.value(row->id)) {
            // Held rows are not cached.
            m_held.insert(row->id, mergedThread(held, row));
            notify();
            return;
        }
    }
    putRow(std::move(row));
}

// Adopts a server answer unless the present row is ahead in either counter. With the answer at
// preferences 5 and draft 3, a present row at 5 and 4 wins, because adopting the answer would undo
// the newer draft. Equal counters let the answer in.
void ChatListStore::putIfNotStale(const ChatListItem &answer)
{
    const ChatListItemPtr current = byId(answer.id);
    if (!current)
        return;
    if (answer.preferencesVersion < current->preferencesVersion
        || answer.draftRevision < current->draftRevision)
        return; // a newer row arrived meanwhile
    // The answer to a pin or mute can still carry a draft that was cleared here in the meantime.
    putOwnRow(withoutSpentDraft(sharedRow(answer)));
}

// Restores the row from before an early change, but only while neither counter has moved past it.
// Equal counters mean that no newer version has replaced the early row.
void ChatListStore::rollBack(const ChatListItemPtr &before)
{
    const ChatListItemPtr current = byId(before->id);
    if (!current)
        return;
    if (before->preferencesVersion < current->preferencesVersion
        || before->draftRevision < current->draftRevision)
        return; // never roll back over a newer row
    // A draft whose clearing failed stays hidden after the rollback, because writeDraft noted its
    // revision as spent before the call.
    putOwnRow(withoutSpentDraft(before));
}

// --- creation

QCoro::Task<ChatListItemPtr> ChatListStore::createDirect(QString colleagueId)
{
    return create([this, colleagueId](QString token) {
        return m_api.createDirect(colleagueId, token);
    });
}

QCoro::Task<ChatListItemPtr> ChatListStore::createGroup(QString title, QStringList memberIds,
                                                        QString accessType)
{
    return create([this, title, memberIds, accessType](QString token) {
        return m_api.createGroup(accessType, memberIds, token, title);
    });
}

// Allows one creation at a time. A refused start returns null and leaves m_createError as it was,
// so a null result alone does not mean there is an error to show.
QCoro::Task<ChatListItemPtr> ChatListStore::create(CreateCall call)
{
    const auto token = sessionToken();
    if (m_creating || !token || m_disposed)
        co_return ChatListItemPtr();
    const quint64 generation = m_epoch.current();
    m_creating = true;
    m_createError.reset();
    notify();

    QPointer self(this);
    std::optional<QString> failure;
    try {
        ChatListItem created = co_await call(*token);
        if (isStale(self, generation))
            co_return ChatListItemPtr();
        // Not cached here: the server's upsert event brings it to the cache.
        ChatListItemPtr row = sharedRow(std::move(created));
        placeRow(row);
        grant(row->id);
        m_creating = false;
        notify();
        co_return row;
    } catch (const ChatsSessionInvalidException &) {
        failure = sessionExpiredText();
        if (self && !m_disposed)
            revalidate();
    } catch (const ChatsApiException &error) {
        failure = error.message();
    }
    if (isStale(self, generation))
        co_return ChatListItemPtr();
    // Reached only from the two catch blocks, since success has returned above, so failure holds a
    // text here.
    m_createError = failure;
    m_creating = false;
    notify();
    co_return ChatListItemPtr();
}

void ChatListStore::clearCreateError()
{
    if (!m_createError)
        return;
    m_createError.reset();
    notify();
}

// --- group reads for screens

QCoro::Task<ChatStanding> ChatListStore::standingIn(QString chatId)
{
    const auto token = sessionToken();
    if (!token)
        co_return ChatStanding{};
    try {
        const GroupChatDetails details = co_await m_api.groupDetails(chatId, *token);
        co_return ChatStanding{details.role == QLatin1String("owner")
                                   || details.role == QLatin1String("admin"),
                               details.capabilities};
    } catch (const ChatsApiException &) {
        co_return ChatStanding{};
    }
}

// Unlike standingIn, failures reach the caller. A missing session is thrown as ChatsApiException
// too, so it can be handled like a failed request.
QCoro::Task<ChatMemberPage> ChatListStore::membersOf(QString chatId,
                                                     std::optional<QString> cursor)
{
    const auto token = sessionToken();
    if (!token)
        throw ChatsApiException(sessionExpiredText());
    co_return co_await m_api.members(chatId, cursor, *token);
}

} // namespace quillora
