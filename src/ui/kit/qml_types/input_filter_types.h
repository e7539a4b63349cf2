#pragma once
// The input filters a field's `inputFilters` list takes (QML `CodePointLimit`, `DigitsOnly`,
// `LengthLimit`), each a thin QML face over a rule of ui/kit/text_input_rules.h.

#include "ui/kit/text_input_rules.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace quillora {

class InputFilter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("InputFilter is the base of the kit's input filters")
public:
    using QObject::QObject;
    // formatEditUpdate: the value the editor keeps after an edit from `oldValue` to `newValue`.
    virtual TextEditValue formatEditUpdate(const TextEditValue &oldValue,
                                           const TextEditValue &newValue) const = 0;
};

class CodePointLimitFilter : public InputFilter {
    Q_OBJECT
    QML_NAMED_ELEMENT(CodePointLimit)
    Q_PROPERTY(int maxCodePoints MEMBER m_maxCodePoints NOTIFY changed)
public:
    using InputFilter::InputFilter;
    TextEditValue formatEditUpdate(const TextEditValue &oldValue,
                                   const TextEditValue &newValue) const override;
    // _fit, for QML (counters and hints).
    Q_INVOKABLE QString fit(const QString &text) const;

signals:
    void changed();

private:
    int m_maxCodePoints = 0;
};

class DigitsOnlyFilter : public InputFilter {
    Q_OBJECT
    QML_NAMED_ELEMENT(DigitsOnly)
public:
    using InputFilter::InputFilter;
    TextEditValue formatEditUpdate(const TextEditValue &oldValue,
                                   const TextEditValue &newValue) const override;
};

class LengthLimitFilter : public InputFilter {
    Q_OBJECT
    QML_NAMED_ELEMENT(LengthLimit)
    Q_PROPERTY(int maxLength MEMBER m_maxLength NOTIFY changed)
public:
    using InputFilter::InputFilter;
    TextEditValue formatEditUpdate(const TextEditValue &oldValue,
                                   const TextEditValue &newValue) const override;

signals:
    void changed();

private:
    int m_maxLength = -1;
};

} // namespace quillora
