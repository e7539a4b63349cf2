/*
 * Passes each edit, with the filter's own limit where it has one, to a shared text rule and
 * returns the result. The filters remember nothing between edits.
 */
#include "ui/kit/qml_types/input_filter_types.h"

namespace quillora {

TextEditValue CodePointLimitFilter::formatEditUpdate(const TextEditValue &oldValue,
                                                     const TextEditValue &newValue) const
{
    return limitCodePoints(oldValue, newValue, m_maxCodePoints);
}

QString CodePointLimitFilter::fit(const QString &text) const
{
    // Reads the same limit as formatEditUpdate(), so a changed maximum applies to both.
    return fitCodePoints(text, m_maxCodePoints);
}

TextEditValue DigitsOnlyFilter::formatEditUpdate(const TextEditValue &oldValue,
                                                 const TextEditValue &newValue) const
{
    return keepDigitsOnly(oldValue, newValue);
}

TextEditValue LengthLimitFilter::formatEditUpdate(const TextEditValue &oldValue,
                                                  const TextEditValue &newValue) const
{
    return limitLength(oldValue, newValue, m_maxLength);
}

} // namespace quillora

#include "moc_input_filter_types.cpp"
