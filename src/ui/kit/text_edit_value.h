#pragma once
// What an editor holds: its text and its selection, in UTF-16 offsets. `selectionBase` is where
// the selection started and `selectionExtent` where the caret is; they are equal for a plain
// caret and the base is greater than the extent for a selection made backwards.

#include <QString>

#include <algorithm>

namespace quillora {

struct TextEditValue {
    QString text;
    int selectionBase = 0;
    int selectionExtent = 0;

    int selectionStart() const { return std::min(selectionBase, selectionExtent); }
    int selectionEnd() const { return std::max(selectionBase, selectionExtent); }
    bool isCollapsed() const { return selectionBase == selectionExtent; }

    // `text` with the caret at its end.
    static TextEditValue atEnd(const QString &text)
    {
        const int end = static_cast<int>(text.size());
        return {text, end, end};
    }

    bool operator==(const TextEditValue &) const = default;
};

} // namespace quillora
