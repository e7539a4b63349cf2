/*
 * Turns the JSON of a search hit into its text and a tidy list of marked ranges. The text is read
 * first because its length bounds the ranges; ranges that fail the check are skipped one by one,
 * and the rest are sorted and thinned out.
 */
#include "features/messages/domain/message_snippet.h"

#include "core/json/json.h"

#include <algorithm>

namespace quillora {

std::optional<SnippetHighlight> SnippetHighlight::tryFrom(const Json &value, qsizetype textLength)
{
    if (!value.is_object())
        return std::nullopt;
    const Json *start = findMember(value, "start");
    const Json *end = findMember(value, "end");
    if (!start || !end || !start->is_number_integer() || !end->is_number_integer())
        return std::nullopt;
    // Compared as 64-bit numbers so huge or negative values cannot wrap.
    const qint64 from = start->get<qint64>();
    const qint64 to = end->get<qint64>();
    if (from < 0 || from >= to || to > textLength)
        return std::nullopt;
    // The narrowing casts lose nothing, as both values now lie between 0 and `textLength`.
    return SnippetHighlight{static_cast<qsizetype>(from), static_cast<qsizetype>(to)};
}

MessageSnippet MessageSnippet::from(const Json &value)
{
    const Json *text = value.is_object() ? findMember(value, "text") : nullptr;
    if (!text || !text->is_string())
        return {};
    MessageSnippet snippet;
    snippet.text = toQString(text->get_ref<const std::string &>());
    const Json *highlights = findMember(value, "highlights");
    if (!highlights || !highlights->is_array())
        return snippet;

    QList<SnippetHighlight> accepted;
    for (const Json &entry : *highlights) {
        if (auto highlight = SnippetHighlight::tryFrom(entry, snippet.text.size()))
            accepted.append(*highlight);
    }
    // With sorted starts the loop below need compare only with the last kept range. Among equal
    // starts the earlier entry wins, as the sort is stable.
    std::stable_sort(accepted.begin(), accepted.end(),
                     [](const SnippetHighlight &a, const SnippetHighlight &b) {
                         return a.start < b.start;
                     });
    // For example, 4-9, 0-5 and 5-7 sort to 0-5, 4-9, 5-7: 4-9 starts before 5 and is dropped, 5-7
    // stays.
    for (const auto &highlight : std::as_const(accepted)) {
        if (snippet.highlights.isEmpty() || highlight.start >= snippet.highlights.last().end)
            snippet.highlights.append(highlight);
    }
    return snippet;
}

} // namespace quillora
