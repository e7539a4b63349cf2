/*
 * Converts snippets from and to JSON under the same three keys, so what toJson writes reads back
 * equal if no part is empty.
 */
#include "features/messages/domain/code_snippet.h"

#include "core/json/json.h"

namespace quillora {

std::optional<CodeSnippet> CodeSnippet::tryFrom(const Json &value)
{
    auto title = lenientString(value, "title");
    auto language = lenientString(value, "language");
    auto source = lenientString(value, "source");
    // Only empty text is refused; a title of spaces passes here, though sendSnippet rejects it.
    if (!title || title->isEmpty() || !language || language->isEmpty() || !source
        || source->isEmpty())
        return std::nullopt;
    return CodeSnippet{std::move(*title), std::move(*language), std::move(*source)};
}

Json CodeSnippet::toJson() const
{
    Json json = Json::object();
    json["title"] = toStd(title);
    json["language"] = toStd(language);
    json["source"] = toStd(source);
    return json;
}

} // namespace quillora
