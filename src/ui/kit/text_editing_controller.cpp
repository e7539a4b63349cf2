/*
 * Every change after construction ends in setValue, which clamps the selection to the text and
 * emits changed only when the result differs from the held value. A field that writes back the
 * value it was just given therefore sets off no further signal.
 */
#include "ui/kit/text_editing_controller.h"

namespace quillora {

TextEditingController::TextEditingController(QObject *parent) : QObject(parent) {}

TextEditingController::TextEditingController(const QString &text, QObject *parent)
    : QObject(parent), m_value(TextEditValue::atEnd(text))
{
}

void TextEditingController::setValue(const TextEditValue &value)
{
    TextEditValue clamped = value;
    const int length = static_cast<int>(value.text.size());
    clamped.selectionBase = std::clamp(value.selectionBase, 0, length);
    clamped.selectionExtent = std::clamp(value.selectionExtent, 0, length);
    // Compared after clamping: with the caret at 3 in a three-unit text, setSelection(9, 9)
    // becomes 3, 3 and emits nothing.
    if (clamped == m_value)
        return;
    m_value = std::move(clamped);
    emit changed();
}

void TextEditingController::setText(const QString &text)
{
    setValue(TextEditValue::atEnd(text));
}

void TextEditingController::setSelection(int base, int extent)
{
    setValue({m_value.text, base, extent});
}

void TextEditingController::clear()
{
    setValue({});
}

bool TextEditingController::adopt(const QString &text)
{
    if (text == m_value.text)
        return false;
    setText(text);
    return true;
}

} // namespace quillora

#include "moc_text_editing_controller.cpp"
