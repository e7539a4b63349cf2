/*
 * Derives the sendable text, the length check and the hash from a query that keeps its text as
 * typed.
 */
#include "features/messages/domain/message_search_query.h"

#include "core/util/trim_unicode.h"

namespace quillora {

namespace {
constexpr qsizetype kMinimumQueryLength = 2;
}

QString MessageSearchQuery::trimmedText() const
{
    return trimUnicode(text);
}

bool MessageSearchQuery::isSearchable() const
{
    return trimmedText().size() >= kMinimumQueryLength;
}

size_t qHash(const MessageSearchQuery &query, size_t seed)
{
    // Hashing has_value separately tells no chat from an empty chat id, which compare unequal.
    return qHashMulti(seed, query.text, query.chatId.has_value(), query.chatId.value_or(QString()));
}

} // namespace quillora
