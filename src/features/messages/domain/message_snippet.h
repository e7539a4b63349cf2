#pragma once
// The text around a search hit, with the matched parts marked. Offsets are UTF-16 code units of
// the snippet text, the end exclusive.

#include "core/json/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

namespace quillora {

struct SnippetHighlight {
    qsizetype start = 0;
    qsizetype end = 0;

    // An object with integer "start" and "end", 0 <= start < end <= `textLength`; else none.
    static std::optional<SnippetHighlight> tryFrom(const Json &value, qsizetype textLength);

    bool operator==(const SnippetHighlight &) const = default;
};

struct MessageSnippet {
    QString text;
    QList<SnippetHighlight> highlights; // sorted by start, never overlapping

    // Never fails: a value that is not an object, or whose "text" is not text, gives the empty
    // snippet. Highlights are sorted by start; one that overlaps a kept one is dropped, touching
    // ones stay.
    static MessageSnippet from(const Json &value);

    bool operator==(const MessageSnippet &) const = default;
};

} // namespace quillora
