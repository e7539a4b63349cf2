/*
 * Keeps a text field's value consistent by sending each write through setValue, which clamps the
 * offsets, compares the result with the stored state and emits changed at most once. setText, and
 * clear through it, take the same path.
 */
#include "core/util/text_editing_model.h"

#include <algorithm>

namespace quillora {

TextEditingModel::TextEditingModel(QObject *parent) : QObject(parent) {}

void TextEditingModel::setValue(const QString &text, int selectionStart, int selectionEnd,
                                int composingStart, int composingEnd)
{
    const int length = static_cast<int>(text.size());
    const auto clamp = [length](int offset) { return std::clamp(offset, 0, length); };
    selectionStart = clamp(selectionStart);
    selectionEnd = clamp(selectionEnd);
    // One negative end drops the whole range: (-1, 3) is stored as (-1, -1).
    if (composingStart < 0 || composingEnd < 0) {
        composingStart = -1;
        composingEnd = -1;
    } else {
        composingStart = clamp(composingStart);
        composingEnd = clamp(composingEnd);
    }
    // Compared after clamping, so a repeated value stays silent even when its raw offsets lay
    // beyond the text.
    if (text == m_text && selectionStart == m_selectionStart && selectionEnd == m_selectionEnd
        && composingStart == m_composingStart && composingEnd == m_composingEnd)
        return;
    m_text = text;
    m_selectionStart = selectionStart;
    m_selectionEnd = selectionEnd;
    m_composingStart = composingStart;
    m_composingEnd = composingEnd;
    emit changed();
}

void TextEditingModel::setText(const QString &text)
{
    const int end = static_cast<int>(text.size());
    setValue(text, end, end);
}

} // namespace quillora

#include "moc_text_editing_model.cpp"
