#pragma once
// A piece of source code sent as its own message.

#include "core/json/json_fwd.h"

#include <QString>

#include <optional>

namespace quillora {

struct CodeSnippet {
    QString title;
    QString language;
    QString source;

    // A snippet when "title", "language" and "source" are all non-empty strings, else none.
    static std::optional<CodeSnippet> tryFrom(const Json &value);

    // {"title", "language", "source"} in that order.
    Json toJson() const;

    bool operator==(const CodeSnippet &) const = default;
};

} // namespace quillora
