/*
 * Converts a chat draft to and from JSON; toJson writes the same four members that tryFrom reads,
 * using null where an optional is empty.
 */
#include "features/chats/domain/chat_draft.h"

#include "core/json/json.h"
#include "features/chats/domain/chat_time.h"

namespace quillora {

std::optional<ChatDraft> ChatDraft::tryFrom(const Json &value)
{
    const auto text = lenientString(value, "text");
    if (!text)
        return std::nullopt;
    ChatDraft draft;
    // Only a missing text rejects the draft; a missing revision becomes 0.
    draft.revision = lenientInt(value, "revision").value_or(0);
    draft.text = *text;
    draft.replyToMessageId = optionalString(value, "replyToMessageId");
    draft.updatedAt = chat_time::read(value, "updatedAt");
    return draft;
}

Json ChatDraft::toJson() const
{
    Json json = Json::object();
    json["revision"] = revision;
    json["text"] = toStd(text);
    json["replyToMessageId"] = replyToMessageId ? Json(toStd(*replyToMessageId)) : Json(nullptr);
    json["updatedAt"] = updatedAt ? Json(toStd(formatIso8601(*updatedAt))) : Json(nullptr);
    return json;
}

QString ChatDraft::toString() const
{
    // size() counts UTF-16 units, so an emoji outside the basic plane adds 2.
    return QStringLiteral("ChatDraft(rev %1, %2 chars)").arg(revision).arg(text.size());
}

} // namespace quillora
