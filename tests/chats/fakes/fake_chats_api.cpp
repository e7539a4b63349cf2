/*
 * Turns a call on the chats interface into a log entry followed by a scripted reply, with no chat
 * state kept in between. Each Task method builds a JSON object whose keys are its parameter names,
 * records it under the method's own name, then returns what the matching script's next() gives.
 * The record comes first, so a call that is scripted to fail still shows up in the log. The local
 * arg overloads choose how a value becomes JSON. invitesOf differs: it is synchronous and returns
 * a listing object instead of a scripted value.
 */
#include "fake_chats_api.h"

namespace quillora::test {

namespace {

// A plain function beats a template when both match equally well, so bool arguments such as
// archived or muted come here rather than to the template below.
Json arg(bool value)
{
    return Json(value);
}

// Takes the expected versions and revisions. The match depends on the type being qint64 itself: an
// int would fit the template exactly and go to callArg instead.
Json arg(qint64 value)
{
    return Json(value);
}

// Catches the remaining argument types: QString, std::optional<QString>, QStringList and the
// result of toName. They go through callArg, which the invite listing fake calls directly, so
// strings and optionals are written the same way in both logs.
template<typename T>
Json arg(const T &value)
{
    return callArg(value);
}

} // namespace

// None of the Task methods here is itself a coroutine, since the bodies have no co_await or
// co_return. Logging therefore happens during the call, before the caller awaits the task, and a
// call whose task is dropped is still logged.
QCoro::Task<ChatListPage> FakeChatsApi::list(QString token, bool archived,
                                             std::optional<QString> cursor)
{
    log.record("list", Json{{"token", arg(token)}, {"archived", arg(archived)},
                            {"cursor", arg(cursor)}});
    // next() receives no arguments, so archived and ordinary lists, first pages and later ones,
    // all draw on this one script. A test has to line up its answers with the order of the calls
    // and use the log to tell them apart.
    return onList.next();
}

QCoro::Task<ChatSyncPage> FakeChatsApi::sync(QString cursor, QString token)
{
    log.record("sync", Json{{"cursor", arg(cursor)}, {"token", arg(token)}});
    return onSync.next();
}

QCoro::Task<ThreadPage> FakeChatsApi::myThreads(std::optional<QString> cursor, QString token)
{
    log.record("myThreads", Json{{"cursor", arg(cursor)}, {"token", arg(token)}});
    return onMyThreads.next();
}

QCoro::Task<ThreadPage> FakeChatsApi::threads(bool archived, std::optional<QString> cursor,
                                              QString chatId, QString token)
{
    log.record("threads", Json{{"archived", arg(archived)}, {"cursor", arg(cursor)},
                               {"chatId", arg(chatId)}, {"token", arg(token)}});
    return onThreads.next();
}

QCoro::Task<ChatListItem> FakeChatsApi::thread(QString token, QString threadId)
{
    log.record("thread", Json{{"token", arg(token)}, {"threadId", arg(threadId)}});
    return onThread.next();
}

QCoro::Task<std::optional<QString>> FakeChatsApi::groupTitle(QString chatId, QString token)
{
    log.record("groupTitle", Json{{"chatId", arg(chatId)}, {"token", arg(token)}});
    // The reply type is itself optional, so a script may answer std::nullopt as a normal result,
    // which is not the same as having no answer scripted.
    return onGroupTitle.next();
}

QCoro::Task<GroupChatDetails> FakeChatsApi::groupDetails(QString chatId, QString token)
{
    log.record("groupDetails", Json{{"chatId", arg(chatId)}, {"token", arg(token)}});
    return onGroupDetails.next();
}

QCoro::Task<ChatMemberPage> FakeChatsApi::members(QString chatId, std::optional<QString> cursor,
                                                  QString token)
{
    log.record("members", Json{{"chatId", arg(chatId)}, {"cursor", arg(cursor)},
                               {"token", arg(token)}});
    return onMembers.next();
}

QCoro::Task<ChatAttachmentPage> FakeChatsApi::attachments(ChatAttachmentCategory category,
                                                          QString chatId,
                                                          std::optional<QString> cursor,
                                                          QString token)
{
    // The category goes through toName first, so a test compares the logged value with the
    // category's name and not with a ChatAttachmentCategory.
    log.record("attachments", Json{{"category", arg(toName(category))}, {"chatId", arg(chatId)},
                                   {"cursor", arg(cursor)}, {"token", arg(token)}});
    return onAttachments.next();
}

QCoro::Task<ChatAccess> FakeChatsApi::accessTo(QString chatId, QString token)
{
    log.record("accessTo", Json{{"chatId", arg(chatId)}, {"token", arg(token)}});
    return onAccessTo.next();
}

QCoro::Task<ChatListItem> FakeChatsApi::createDirect(QString colleagueId, QString token)
{
    log.record("createDirect", Json{{"colleagueId", arg(colleagueId)}, {"token", arg(token)}});
    return onCreateDirect.next();
}

QCoro::Task<ChatListItem> FakeChatsApi::createGroup(QString accessType, QStringList memberIds,
                                                    QString token, QString title)
{
    log.record("createGroup", Json{{"accessType", arg(accessType)}, {"memberIds", arg(memberIds)},
                                   {"token", arg(token)}, {"title", arg(title)}});
    return onCreateGroup.next();
}

QCoro::Task<> FakeChatsApi::updateGroup(std::optional<QString> avatarAttachmentId,
                                        QString chatId, bool removeAvatar, bool clearDescription,
                                        QString commandId, std::optional<QString> description,
                                        QString token, QString title)
{
    // Nothing is validated: contradictory input, such as an avatarAttachmentId together with
    // removeAvatar, is recorded just as it came. Tests that care about such combinations must
    // assert on the logged values.
    log.record("updateGroup",
               Json{{"avatarAttachmentId", arg(avatarAttachmentId)}, {"chatId", arg(chatId)},
                    {"removeAvatar", arg(removeAvatar)},
                    {"clearDescription", arg(clearDescription)}, {"commandId", arg(commandId)},
                    {"description", arg(description)}, {"token", arg(token)},
                    {"title", arg(title)}});
    return onUpdateGroup.next();
}

QCoro::Task<Json> FakeChatsApi::setArchived(bool archived, QString chatId, QString token)
{
    log.record("setArchived", Json{{"archived", arg(archived)}, {"chatId", arg(chatId)},
                                   {"token", arg(token)}});
    return onSetArchived.next();
}

QCoro::Task<ChatListItem> FakeChatsApi::setMuted(QString chatId, QString commandId,
                                                 qint64 expectedVersion, bool muted,
                                                 QString token)
{
    // expectedVersion is only logged, never compared. However stale the number is, the call
    // succeeds if onSetMuted was told to succeed, so a version conflict has to be scripted as a
    // failure. The same goes for setPinned and for the draft revisions.
    log.record("setMuted", Json{{"chatId", arg(chatId)}, {"commandId", arg(commandId)},
                                {"expectedVersion", arg(expectedVersion)}, {"muted", arg(muted)},
                                {"token", arg(token)}});
    return onSetMuted.next();
}

QCoro::Task<ChatListItem> FakeChatsApi::setPinned(QString chatId, QString commandId,
                                                  qint64 expectedVersion, bool pinned,
                                                  QString token)
{
    log.record("setPinned", Json{{"chatId", arg(chatId)}, {"commandId", arg(commandId)},
                                 {"expectedVersion", arg(expectedVersion)},
                                 {"pinned", arg(pinned)}, {"token", arg(token)}});
    return onSetPinned.next();
}

QCoro::Task<ChatListItem> FakeChatsApi::saveDraft(QString chatId, QString commandId,
                                                  qint64 expectedRevision,
                                                  std::optional<QString> replyToMessageId,
                                                  QString token, QString text)
{
    // The text is not stored anywhere but the log. A test that expects the saved draft to come
    // back must put it into the scripted ChatListItem.
    log.record("saveDraft", Json{{"chatId", arg(chatId)}, {"commandId", arg(commandId)},
                                 {"expectedRevision", arg(expectedRevision)},
                                 {"replyToMessageId", arg(replyToMessageId)},
                                 {"token", arg(token)}, {"text", arg(text)}});
    return onSaveDraft.next();
}

QCoro::Task<ChatListItem> FakeChatsApi::clearDraft(QString chatId, QString commandId,
                                                   qint64 expectedRevision, QString token)
{
    // Clearing has its own log key and script, so a store that saves a blank text instead of
    // clearing is logged under saveDraft and can be told apart.
    log.record("clearDraft", Json{{"chatId", arg(chatId)}, {"commandId", arg(commandId)},
                                  {"expectedRevision", arg(expectedRevision)},
                                  {"token", arg(token)}});
    return onClearDraft.next();
}

QCoro::Task<Json> FakeChatsApi::deleteChat(QString chatId, QString token)
{
    // deleteChat and leaveChat log the same two arguments, so the log key alone shows which of
    // them ran.
    log.record("deleteChat", Json{{"chatId", arg(chatId)}, {"token", arg(token)}});
    return onDeleteChat.next();
}

QCoro::Task<Json> FakeChatsApi::leaveChat(QString chatId, QString token)
{
    log.record("leaveChat", Json{{"chatId", arg(chatId)}, {"token", arg(token)}});
    return onLeaveChat.next();
}

QCoro::Task<Json> FakeChatsApi::addMembers(QString chatId, QString commandId,
                                           QStringList memberIds, QString token)
{
    log.record("addMembers", Json{{"chatId", arg(chatId)}, {"commandId", arg(commandId)},
                                  {"memberIds", arg(memberIds)}, {"token", arg(token)}});
    return onAddMembers.next();
}

QCoro::Task<Json> FakeChatsApi::addBot(QString chatId, QString botId, QString commandId,
                                       QString token)
{
    // One call carries one botId, while addMembers takes a whole list, so adding two bots needs
    // two calls and leaves two entries.
    log.record("addBot", Json{{"chatId", arg(chatId)}, {"botId", arg(botId)},
                              {"commandId", arg(commandId)}, {"token", arg(token)}});
    return onAddBot.next();
}

QCoro::Task<Json> FakeChatsApi::removeMember(QString chatId, QString commandId, QString userId,
                                             QString token)
{
    log.record("removeMember", Json{{"chatId", arg(chatId)}, {"commandId", arg(commandId)},
                                    {"userId", arg(userId)}, {"token", arg(token)}});
    return onRemoveMember.next();
}

QCoro::Task<Json> FakeChatsApi::setMemberRole(QString chatId, QString commandId, QString userId,
                                              QString role, QString token)
{
    // All five parameters are QString, so the compiler can't notice two that change places. The
    // named keys let a test notice it.
    log.record("setMemberRole", Json{{"chatId", arg(chatId)}, {"commandId", arg(commandId)},
                                     {"userId", arg(userId)}, {"role", arg(role)},
                                     {"token", arg(token)}});
    return onSetMemberRole.next();
}

QCoro::Task<Json> FakeChatsApi::transferOwnership(QString chatId, QString commandId,
                                                  QString token, QString userId)
{
    // Here token comes before userId, the reverse of removeMember and setMemberRole. A call
    // modelled on those would still compile with the two mixed up.
    log.record("transferOwnership", Json{{"chatId", arg(chatId)}, {"commandId", arg(commandId)},
                                         {"token", arg(token)}, {"userId", arg(userId)}});
    return onTransferOwnership.next();
}

QCoro::Task<ChatListItem> FakeChatsApi::createThread(QString commandId, QString chatId,
                                                     QString rootMessageId, QString token,
                                                     std::optional<QString> title)
{
    log.record("createThread", Json{{"commandId", arg(commandId)}, {"chatId", arg(chatId)},
                                    {"rootMessageId", arg(rootMessageId)}, {"token", arg(token)},
                                    {"title", arg(title)}});
    return onCreateThread.next();
}

QCoro::Task<ChatListItem> FakeChatsApi::joinThread(bool join, QString token, QString threadId)
{
    // Both values of join share this log key and script, so a test has to read the logged join to
    // see which direction was asked for.
    log.record("joinThread", Json{{"join", arg(join)}, {"token", arg(token)},
                                  {"threadId", arg(threadId)}});
    return onJoinThread.next();
}

QCoro::Task<ChatListItem> FakeChatsApi::setThreadNotify(QString level, QString token,
                                                        QString threadId)
{
    log.record("setThreadNotify", Json{{"level", arg(level)}, {"token", arg(token)},
                                       {"threadId", arg(threadId)}});
    return onSetThreadNotify.next();
}

QCoro::Task<ChatListItem> FakeChatsApi::renameThread(QString commandId, QString token,
                                                     QString threadId, QString title)
{
    log.record("renameThread", Json{{"commandId", arg(commandId)}, {"token", arg(token)},
                                    {"threadId", arg(threadId)}, {"title", arg(title)}});
    return onRenameThread.next();
}

std::unique_ptr<InviteListing> FakeChatsApi::invitesOf(QString chatId)
{
    log.record("invitesOf", Json{{"chatId", arg(chatId)}});
    // A factory set by the test takes over fully: its result is returned as it is and is not added
    // to invitesHandedOut.
    if (invitesFactory)
        return invitesFactory(chatId);
    auto listing = std::make_unique<FakeInviteListing>(chatId);
    // The raw pointer has to be taken before the return moves ownership to the caller. Asking
    // twice for the same chat makes two separate listings, and so two entries.
    invitesHandedOut.append(listing.get());
    return listing;
}

} // namespace quillora::test
