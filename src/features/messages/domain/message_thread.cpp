/*
 * Reads a thread summary from JSON and writes one back. Only a missing or empty id refuses the
 * value; the other members fall back to defaults, so a partly broken summary still gives a thread.
 */
#include "features/messages/domain/message_thread.h"

#include "core/json/json.h"

namespace quillora {

std::optional<MessageThread> MessageThread::tryFrom(const Json &value)
{
    const auto id = lenientString(value, "id");
    if (!id || id->isEmpty())
        return std::nullopt;
    MessageThread thread;
    thread.id = *id;
    thread.title = lenientString(value, "title").value_or(QString());
    const auto replies = lenientInt(value, "replyCount");
    // A missing count and a negative one such as -4 both become 0.
    thread.replyCount = replies && *replies >= 1 ? *replies : 0;
    if (const auto lastReply = lenientString(value, "lastReplyAt"))
        thread.lastReplyAt = parseIso8601(*lastReply);
    if (const Json *authors = lenientArray(value, "lastAuthors")) {
        for (const Json &author : *authors) {
            // The limit counts the names kept, not the entries looked at: ["", 7, "a", "b", "c",
            // "d"] gives a, b and c.
            if (thread.lastAuthors.size() == 3)
                break;
            if (author.is_string() && !author.get_ref<const std::string &>().empty())
                thread.lastAuthors.append(toQString(author.get_ref<const std::string &>()));
        }
    }
    thread.archived = lenientBool(value, "archived").value_or(false);
    return thread;
}

Json MessageThread::toJson() const
{
    Json authors = Json::array();
    for (const QString &author : lastAuthors)
        authors.push_back(toStd(author));
    Json json = Json::object();
    json["id"] = toStd(id);
    json["title"] = toStd(title);
    json["replyCount"] = replyCount;
    // A thread without a last reply writes null here, so the key is present either way.
    json["lastReplyAt"] = lastReplyAt ? Json(toStd(formatIso8601(*lastReplyAt))) : Json();
    json["lastAuthors"] = std::move(authors);
    json["archived"] = archived;
    return json;
}

} // namespace quillora
