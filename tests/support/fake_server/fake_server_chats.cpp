/*
 * Keeps the chat records and renders them as the JSON that the chat routes answer with. Seeding
 * calls append to one list, callers find a record by id and change it in place, and rowJson then
 * shows it to one viewer. Preferences and drafts are keyed by user id, so two members can get
 * different rows for the same chat. The clock must be set before attachments or invites are
 * seeded, because both are stamped with now().
 */
#include "fake_server_chats.h"

#include <algorithm>

namespace quillora::test {

namespace {

// An owner also counts as an admin here, so the admin rights need no second test. A plain member,
// or the empty role of a person outside the chat, is left with leave and forwardMessages.
Json capabilitiesFor(const QString &role)
{
    const bool owner = role == u"owner";
    const bool admin = owner || role == u"admin";
    return Json{{"edit", admin},
                {"addMembers", admin},
                {"removeMembers", admin},
                {"manageAdmins", owner},
                {"pinMessages", admin},
                {"transferOwnership", owner},
                {"delete", owner},
                {"manageGazebo", admin},
                {"leave", true},
                {"readInvites", admin},
                {"inviteGuests", admin},
                {"removeGuests", admin},
                {"changeAccessType", owner},
                {"forwardMessages", true}};
}

} // namespace

// The pointer leads into the member list, so a role can be changed through it. It must not be used
// after members are added or removed.
FakeChatMember *FakeChatRecord::member(const QString &userId)
{
    for (FakeChatMember &entry : members) {
        if (entry.userId == userId)
            return &entry;
    }
    return nullptr;
}

bool FakeChatRecord::hasMember(const QString &userId) const
{
    return std::any_of(members.cbegin(), members.cend(),
                       [&](const FakeChatMember &entry) { return entry.userId == userId; });
}

bool FakeChatRecord::isAdministrator(const QString &userId) const
{
    const QString role = roleOf(userId);
    return role == u"owner" || role == u"admin";
}

// An empty role means that the person is not a member, which is why isAdministrator is false for
// outsiders without a membership test of its own.
QString FakeChatRecord::roleOf(const QString &userId) const
{
    for (const FakeChatMember &entry : members) {
        if (entry.userId == userId)
            return entry.role;
    }
    return {};
}

FakeChatRecord &FakeChatsState::addChat(const QString &id, const QString &type,
                                        const QString &title, const QList<FakeChatMember> &members)
{
    FakeChatRecord chat;
    chat.id = id;
    chat.type = type;
    chat.title = title;
    chat.members = members;
    // Chats may be seeded before a clock is set; they then carry the default Instant.
    chat.lastActivityAt = clock ? clock->now() : Instant{};
    // The append can move the stored records, so references and pointers to other chats must be
    // fetched again afterwards.
    chats.append(std::move(chat));
    return chats.last();
}

FakeChatRecord &FakeChatsState::addThread(const QString &parentId, const QString &threadId,
                                          const QString &rootMessageId,
                                          const QString &createdBy, const QString &title)
{
    // The thread gets a copy of the parent's members as they are now; later joins and departures
    // in the parent do not reach it. An unknown parent gives a thread without members.
    const FakeChatRecord *parent = chat(parentId);
    FakeChatRecord &thread =
        addChat(threadId, QStringLiteral("thread"), title, parent ? parent->members : QList<FakeChatMember>{});
    thread.parentChatId = parentId;
    thread.rootMessageId = rootMessageId;
    thread.createdBy = createdBy;
    thread.joined.insert(createdBy);
    return thread;
}

Json &FakeChatsState::addAttachment(const QString &chatId, const QString &category,
                                    const QString &attachmentId, const QString &fileName,
                                    const QString &mimeType)
{
    // The chat must exist already. The returned entry can be adjusted by the caller, for instance
    // its preview members, until the next attachment is appended.
    FakeChatRecord *target = chat(chatId);
    Json entry = Json::object();
    entry["category"] = toStd(category);
    entry["attachmentId"] = toStd(attachmentId);
    entry["messageId"] = toStd(QStringLiteral("m-") + attachmentId);
    entry["fileName"] = toStd(fileName);
    entry["mimeType"] = toStd(mimeType);
    entry["byteSize"] = 1024;
    entry["downloadUrl"] = toStd(QStringLiteral("/v1/attachments/%1/download").arg(attachmentId));
    entry["messageCreatedAt"] = toStd(formatIso8601(now()));
    entry["previewUrl"] = nullptr;
    entry["previewStatus"] = "ready";
    entry["author"] = Json{{"displayName", "Анна"}};
    target->attachments.append(std::move(entry));
    return target->attachments.last();
}

Json &FakeChatsState::addInvite(const QString &chatId, const QString &inviteId,
                                const QString &email)
{
    FakeChatRecord *target = chat(chatId);
    Json invite = Json::object();
    invite["id"] = toStd(inviteId);
    invite["state"] = "active";
    // The default life is seven days, 168 hours from now; createInvite overwrites it when the
    // request names its own.
    invite["expiresAt"] = toStd(formatIso8601(now() + std::chrono::hours(24 * 7)));
    invite["maxUses"] = 1;
    invite["usedCount"] = 0;
    invite["createdAt"] = toStd(formatIso8601(now()));
    invite["revokedAt"] = nullptr;
    invite["email"] = email.isEmpty() ? Json(nullptr) : fakeText(email);
    invite["label"] = nullptr;
    target->invites.append(std::move(invite));
    return target->invites.last();
}

void FakeChatsState::appendUpsert(const QString &chatId, const QString &viewerId)
{
    const FakeChatRecord *target = chat(chatId);
    Json event = Json::object();
    event["id"] = toStd(newId(QStringLiteral("acc-ev-")));
    event["type"] = "chat.list_item.upserted";
    event["version"] = 1;
    // Taken before the append, so sequences start at 1 and equal the number of events seen. With
    // three events stored the new one gets 4, and a sync from "acc:3" begins with it.
    event["sequence"] = accountEvents.size() + 1;
    // The row is rendered now and stored, so later changes to the chat need a new event to show in
    // the feed.
    event["data"] = Json{{"item", rowJson(*target, viewerId)}};
    accountEvents.append(std::move(event));
}

FakeChatRecord *FakeChatsState::chat(const QString &id)
{
    for (FakeChatRecord &chat : chats) {
        if (chat.id == id)
            return &chat;
    }
    return nullptr;
}

Json FakeChatsState::rowJson(const FakeChatRecord &chat, const QString &viewerId) const
{
    Json row = Json::object();
    row["id"] = toStd(chat.id);
    row["type"] = toStd(chat.type);
    if (chat.type != u"direct" && chat.type != u"thread")
        row["accessType"] = toStd(chat.accessType);
    row["title"] = toStd(chat.title);
    row["pinned"] = chat.pinnedBy.contains(viewerId);
    row["muted"] = chat.mutedBy.contains(viewerId);
    row["archived"] = chat.archivedBy.contains(viewerId);
    row["lastActivityAt"] = toStd(formatIso8601(chat.lastActivityAt));
    row["unreadCount"] = 0;
    row["mentionCount"] = 0;
    row["avatarUrl"] = fakeText(chat.avatarUrl);
    row["lastMessage"] = nullptr;
    // A person with no entry is at version 0, the same default the routes compare against, so a
    // first change sends 0 as its expected version.
    row["preferencesVersion"] = chat.preferencesVersion.value(viewerId, 0);
    row["draftRevision"] = chat.draftRevision.value(viewerId, 0);
    row["draft"] = chat.drafts.contains(viewerId) ? chat.drafts.value(viewerId) : Json(nullptr);
    row["notificationPreference"] = "all";
    if (chat.type == u"thread") {
        row["parentChatId"] = fakeText(chat.parentChatId);
        row["rootMessageId"] = fakeText(chat.rootMessageId);
        row["createdBy"] = fakeText(chat.createdBy);
        row["joined"] = chat.joined.contains(viewerId);
        row["replyCount"] = 0;
        row["notify"] = toStd(chat.notify.value(viewerId, QStringLiteral("all")));
        row["state"] = chat.threadArchived ? "archived" : "active";
    }
    // Copied last, so a test can replace a member set above, such as the fixed unreadCount of 0.
    for (const auto &[key, value] : chat.extra.items())
        row[key] = value;
    return row;
}

Json FakeChatsState::detailsJson(const FakeChatRecord &chat, const QString &viewerId) const
{
    Json details = rowJson(chat, viewerId);
    const QString role = chat.roleOf(viewerId);
    // Set after the row is complete, so these members win over equally named ones in extra.
    details["description"] = fakeText(chat.description);
    details["role"] = toStd(role);
    details["memberCount"] = chat.members.size();
    details["onlineCount"] = nullptr;
    details["external"] = false;
    details["capabilities"] = capabilitiesFor(role);
    return details;
}

} // namespace quillora::test
