/*
 * Keeps chats and their messages in memory and turns changes made through its methods into chat
 * events. A change is applied to the stored message first, then rendered to JSON and wrapped in an
 * event that takes the next number of the chat's own counter, joins the chat's log and may be
 * delivered live. Lookups hand out pointers and references into the stored lists, so callers edit
 * messages in place and should not hold them across later additions. Rendering reads the state as
 * it is at that moment, including names and replied-to messages.
 */
#include "fake_server_messages.h"

#include "core/time/instant.h"
#include "fake_server_caller.h"
#include "fake_server_realtime.h"

namespace quillora::test {

namespace {

Json timeOrNull(const std::optional<Instant> &instant)
{
    return instant ? fakeString(formatIso8601(*instant)) : Json(nullptr);
}

// The text is stored twice: plainText reads the copy under "data", while "fallback" serves readers
// that do not know the type.
Json textContent(const QString &value)
{
    return Json{{"type", "text"},
                {"version", 1},
                {"data", Json{{"text", toStd(value)}}},
                {"fallback", toStd(value)}};
}

} // namespace

// --- state

QString FakeMessage::plainText() const
{
    // Content without a string at data.text, such as the tombstone deleteMessage writes, yields an
    // empty string.
    const Json *data = findMember(content, "data");
    const Json *value = data ? findMember(*data, "text") : nullptr;
    return value && value->is_string() ? toQString(value->get_ref<const std::string &>())
                                       : QString();
}

QString FakeMessage::contentType() const
{
    return lenientString(content, "type").value_or(QString());
}


FakeMessage *FakeChat::message(const QString &messageId)
{
    for (auto &message : messages) {
        if (message.id == messageId)
            return &message;
    }
    return nullptr;
}

namespace {

// The middle part keeps the two kinds of id apart: for sender u1, "m5" as a message id and "m5" as
// a client id give different keys.
QString sendPositionKey(const QString &senderId, const QString &id, bool isClientId)
{
    return senderId + (isClientId ? QLatin1String("\nclient\n") : QLatin1String("\nid\n")) + id;
}

} // namespace

FakeMessage *FakeChat::sentBy(const QString &senderId, const QString &id, bool isClientId)
{
    // The index holds positions, not messages, so a hit is checked against the list's size and
    // then against the message itself. A position that no longer fits gives null; there is no
    // fallback scan.
    const auto position = sendPositions.constFind(sendPositionKey(senderId, id, isClientId));
    if (position == sendPositions.cend() || *position >= messages.size())
        return nullptr;
    FakeMessage &message = messages[*position];
    const bool same = message.senderId == senderId
        && (isClientId ? message.clientId == id : message.id == id);
    return same ? &message : nullptr;
}

QString FakeMessagesState::issueSession(const QString &userId, const QString &displayName)
{
    const QString token = newId(QStringLiteral("messages-token-"));
    sessions.insert(token, userId);
    // An empty name leaves a name recorded earlier for this user in place.
    if (!displayName.isEmpty())
        displayNames.insert(userId, displayName);
    return token;
}

// The id is not checked against existing chats; with a duplicate, chat() keeps finding the first.
// The returned reference may be invalidated by the next addChat.
FakeChat &FakeMessagesState::addChat(const QString &chatId, const QStringList &members)
{
    FakeChat chat;
    chat.id = chatId;
    chat.members = members;
    chats.append(std::move(chat));
    return chats.last();
}

FakeChat *FakeMessagesState::chat(const QString &chatId)
{
    for (auto &chat : chats) {
        if (chat.id == chatId)
            return &chat;
    }
    return nullptr;
}

FakeMessage *FakeMessagesState::message(const QString &chatId, const QString &messageId)
{
    FakeChat *found = chat(chatId);
    return found ? found->message(messageId) : nullptr;
}


FakeMessage &FakeMessagesState::appendMessage(FakeChat &chat, FakeMessage message)
{
    // Any chat id, sequence or creation time the caller set is overwritten. With lastSequence at 7
    // the message gets 8, and the event emitted below raises the counter to the same 8, so no
    // other event may be emitted in between.
    message.chatId = chat.id;
    // The message takes the sequence of the event that creates it.
    message.sequence = chat.lastSequence + 1;
    message.createdAt = now();
    chat.messages.append(std::move(message));
    // The argument has been moved from, so the keys must be read from the stored copy.
    const FakeMessage &added = chat.messages.last();
    const qsizetype position = chat.messages.size() - 1;
    // The first message with a key keeps it, as a scan from the oldest would find it.
    const auto index = [&](const QString &key) {
        if (!chat.sendPositions.contains(key))
            chat.sendPositions.insert(key, position);
    };
    index(sendPositionKey(added.senderId, added.id, false));
    if (added.clientId)
        index(sendPositionKey(added.senderId, *added.clientId, true));
    // The event goes out last, when the message is already in the list and can be found by both
    // keys.
    appendEvent(chat, "message.created", chat.messages.last());
    return chat.messages.last();
}

void FakeMessagesState::appendEvent(FakeChat &chat, const char *type, const FakeMessage &message)
{
    // One event serves the whole chat, so it is rendered without a viewer and carries no reaction
    // of a particular user.
    emitChatEvent(chat, QString::fromLatin1(type),
                  Json{{"message", messageJson(message, std::nullopt)}});
}

Json FakeMessagesState::emitChatEvent(FakeChat &chat, const QString &type, const Json &data)
{
    Json event = Json::object();
    event["id"] = toStd(newId(QStringLiteral("ev-")));
    event["type"] = toStd(type);
    event["version"] = 1;
    // Every kind of chat event draws on this counter, so sequences of messages can have gaps where
    // edits or reactions fell between them.
    event["sequence"] = ++chat.lastSequence;
    event["occurredAt"] = toStd(formatIso8601(now()));
    event["scope"] = Json{{"type", "chat"}, {"id", toStd(chat.id)}};
    event["data"] = data;
    // The event is logged before delivery and regardless of withholdLive, so a test can hold back
    // the live copy and still find the event in the log.
    chat.events.append(event);
    if (server && !withholdLive) {
        FakeRealtimeState &realtime = server->stateOf<FakeRealtimeState>();
        // Without a server set in the realtime state, nothing is delivered.
        if (realtime.server)
            realtime.deliverToChat(chat.id, event);
    }
    return event;
}

// An unknown chat gives a null Json and emits nothing.
Json FakeMessagesState::emitChatEvent(const QString &chatId, const QString &type,
                                      const Json &data)
{
    FakeChat *target = chat(chatId);
    return target ? emitChatEvent(*target, type, data) : Json();
}

// Both ids must exist, as the lookups are dereferenced directly; deleteMessage and react need the
// same. The message keeps its own sequence: editing message 8 when the counter is at 12 emits
// event 13, and only the revision and the edit time move.
FakeMessage &FakeMessagesState::editText(const QString &chatId, const QString &messageId,
                                         const QString &value)
{
    FakeChat &target = *chat(chatId);
    FakeMessage &message = *target.message(messageId);
    message.content = textContent(value);
    message.revision += 1;
    message.editedAt = now();
    appendEvent(target, "message.updated", message);
    return message;
}

// The message stays in the list as a tombstone, so positions in the send index remain valid. All
// fields change before the event, which carries a snapshot of them.
FakeMessage &FakeMessagesState::deleteMessage(const QString &chatId, const QString &messageId)
{
    FakeChat &target = *chat(chatId);
    FakeMessage &message = *target.message(messageId);
    message.deletedAt = now();
    message.content = Json{{"type", "tombstone"},
                           {"version", 1},
                           {"data", Json::object()},
                           {"fallback", "Сообщение удалено"}};
    message.revision += 1;
    message.reactions.clear();
    appendEvent(target, "message.updated", message);
    return message;
}

void FakeMessagesState::react(const QString &chatId, const QString &messageId,
                              const QString &userId, const QString &emoji)
{
    FakeChat &target = *chat(chatId);
    FakeMessage &message = *target.message(messageId);
    // A user has at most one reaction, so the old one goes before the new one is added. Giving the
    // same emoji again keeps it rather than switching it off, and the entry moves to the end,
    // which can change the order of the counts. The revision stays as it was.
    message.reactions.removeIf([&](const auto &entry) { return entry.first == userId; });
    message.reactions.append({userId, emoji});
    const Json json = messageJson(message, std::nullopt);
    emitChatEvent(target, QStringLiteral("reaction.updated"),
                  Json{{"messageId", toStd(messageId)}, {"reactions", json["reactions"]}});
}

FakeMessage &FakeMessagesState::addText(const QString &chatId, const QString &senderId,
                                        const QString &value, const std::optional<QString> &id)
{
    FakeChat *target = chat(chatId);
    // An unknown chat is created with the sender as its only member.
    if (!target)
        target = &addChat(chatId, {senderId});
    FakeMessage message;
    // The argument of value_or is evaluated first, so newId runs even when an id is given.
    message.id = id.value_or(newId(QStringLiteral("m")));
    message.senderId = senderId;
    message.content = textContent(value);
    return appendMessage(*target, std::move(message));
}

void FakeMessagesState::addTexts(const QString &chatId, const QString &senderId, int count)
{
    for (int i = 1; i <= count; ++i)
        addText(chatId, senderId, QStringLiteral("message %1").arg(i));
}

void FakeMessagesState::addAttachment(const QString &attachmentId, const QString &fileName,
                                      const QString &mimeType, qint64 byteSize)
{
    Json data = Json::object();
    data["attachmentId"] = toStd(attachmentId);
    data["fileName"] = toStd(fileName);
    data["mimeType"] = toStd(mimeType);
    data["byteSize"] = byteSize;
    // The address is built from the id alone; the file name plays no part in it.
    data["url"] = toStd(QStringLiteral("https://files.example/") + attachmentId);
    data["previewStatus"] = "ready";
    data["scanStatus"] = "clean";
    attachments.insert(attachmentId, data);
}

void FakeMessagesState::addLinkPreview(const QString &url, const QString &title,
                                       const QString &siteName)
{
    Json preview = Json::object();
    preview["url"] = toStd(url);
    preview["siteName"] = toStd(siteName);
    preview["title"] = toStd(title);
    preview["description"] = "";
    preview["image"] = nullptr;
    // The key is the URL's exact text, so a lookup must use the same spelling.
    linkPreviews.insert(url, preview);
}

// With a viewer the result also tells that user's own reaction; without one that key is left out,
// which differs from null, meaning the viewer has not reacted.
Json FakeMessagesState::messageJson(const FakeMessage &message,
                                    const std::optional<QString> &viewerId) const
{
    Json json = Json::object();
    json["id"] = toStd(message.id);
    json["clientId"] = message.clientId ? fakeString(*message.clientId) : Json(nullptr);
    json["chatId"] = toStd(message.chatId);
    json["senderId"] = toStd(message.senderId);
    // A message with an empty sender id gets a null "sender", while "senderId" stays an empty
    // string. A sender with no recorded name is shown by id.
    if (!message.senderId.isEmpty()) {
        json["sender"] = Json{
            {"principalId", toStd(message.senderId)},
            {"displayName", toStd(displayNames.value(message.senderId, message.senderId))},
            {"avatarUrl", nullptr}};
        if (guestSenders.contains(message.senderId))
            json["sender"]["guest"] = true;
    } else {
        json["sender"] = nullptr;
    }
    json["createdAt"] = toStd(formatIso8601(message.createdAt));
    json["content"] = message.content;
    json["sequence"] = message.sequence;
    json["revision"] = message.revision;
    json["editedAt"] = timeOrNull(message.editedAt);
    json["deletedAt"] = timeOrNull(message.deletedAt);

    json["replyTo"] = nullptr;
    if (message.replyToMessageId) {
        Json snapshot = Json::object();
        // The original is looked up by id across all chats at rendering time, so the snapshot
        // shows its current text: a deleted original gives type "tombstone" and an empty preview.
        // If none is found the snapshot stays an empty object, but the reply's message id is still
        // sent.
        for (const auto &chat : chats) {
            for (const auto &original : chat.messages) {
                if (original.id != *message.replyToMessageId)
                    continue;
                snapshot["senderId"] = toStd(original.senderId);
                snapshot["senderName"] =
                    toStd(displayNames.value(original.senderId, original.senderId));
                snapshot["contentType"] = toStd(original.contentType());
                snapshot["preview"] = toStd(original.plainText());
            }
        }
        json["replyTo"] = Json{{"messageId", toStd(*message.replyToMessageId)},
                               {"snapshot", snapshot}};
    }
    json["forward"] = message.forward ? *message.forward : Json(nullptr);
    // Unlike "forward", which is null when unset, "thread" is left out altogether.
    if (message.thread)
        json["thread"] = *message.thread;

    // Counts in the order each emoji was first given.
    Json counts = Json::object();
    std::optional<QString> own;
    for (const auto &[userId, emoji] : message.reactions) {
        const std::string key = toStd(emoji);
        // The right side is evaluated before the left one creates the key, so contains() sees the
        // state before this reaction and a new emoji starts from 0. Two users giving one emoji and
        // a third another yield counts of 2 and 1.
        counts[key] = (counts.contains(key) ? counts[key].get<qint64>() : 0) + 1;
        if (viewerId && userId == *viewerId)
            own = emoji;
    }
    Json reactions = Json{{"counts", counts}};
    if (viewerId)
        reactions["currentUserReaction"] = own ? fakeString(*own) : Json(nullptr);
    json["reactions"] = reactions;
    return json;
}

} // namespace quillora::test
