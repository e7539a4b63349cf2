/*
 * Turns a search response into a page of hits. The page reader passes each entry to
 * MessageSearchResult::tryFrom, which has two ways to refuse: none skips that entry alone, while
 * an exception passes through uncaught and fails the whole page.
 */
#include "features/messages/domain/message_search_page.h"

#include "core/json/json.h"

namespace quillora {

namespace {

std::optional<QString> nonEmptyText(const Json &object, std::string_view key)
{
    const Json *value = findMember(object, key);
    if (!value || !value->is_string() || value->get_ref<const std::string &>().empty())
        return std::nullopt;
    return toQString(value->get_ref<const std::string &>());
}

} // namespace

std::optional<MessageSearchResult> MessageSearchResult::tryFrom(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    // The ids are checked before anything else, so an entry lacking one is skipped even when its
    // other members are malformed.
    const auto messageId = nonEmptyText(value, "messageId");
    const auto chatId = nonEmptyText(value, "chatId");
    if (!messageId || !chatId)
        return std::nullopt;

    MessageSearchResult result;
    result.messageId = *messageId;
    result.chatId = *chatId;
    const Json *createdAt = findMember(value, "createdAt");
    // A createdAt that is absent or not a string keeps the default time; only a string that fails
    // to parse throws.
    if (createdAt && createdAt->is_string()) {
        const QString text = toQString(createdAt->get_ref<const std::string &>());
        const auto parsed = parseIso8601(text);
        if (!parsed)
            throw FormatException(QStringLiteral("search result with an unreadable createdAt"));
        result.createdAt = *parsed;
    }
    // Checked for their type, not kept.
    optionalInt(value, "sequence");
    // Called for the exception a wrong type raises; the value itself is dropped.
    optionalInt(value, "revision");
    optionalString(value, "contentType");
    result.senderId = optionalString(value, "senderId");
    if (const Json *snippet = findMember(value, "snippet"))
        result.snippet = MessageSnippet::from(*snippet);
    return result;
}

MessageSearchPage MessageSearchPage::fromJson(const Json &json)
{
    const Json *results = findMember(json, "results");
    if (!results || !results->is_array())
        throw FormatException("search response without results");
    optionalString(json, "query"); // text or absent; not kept

    MessageSearchPage page;
    // The page can hold fewer hits than the list has entries, even none, and still carry a cursor
    // to continue from.
    for (const Json &entry : *results) {
        if (auto result = MessageSearchResult::tryFrom(entry))
            page.results.append(*result);
    }
    page.nextCursor = optionalString(json, "nextCursor");
    return page;
}

} // namespace quillora
