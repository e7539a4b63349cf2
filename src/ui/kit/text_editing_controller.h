#pragma once
// The text and selection of one editable field, owned by whoever owns the field's content (a
// view model, or the field itself). The field shows what the controller holds and writes every
// edit back; code that sets the controller (clearing it, filling in a code) moves the field.
// QML: `TextEditingController { }` or a view model's property.

#include "ui/kit/text_edit_value.h"

#include <QObject>
#include <QString>

namespace quillora {

class TextEditingController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(int selectionBase READ selectionBase NOTIFY changed)
    Q_PROPERTY(int selectionExtent READ selectionExtent NOTIFY changed)
    Q_PROPERTY(int length READ length NOTIFY changed)
public:
    explicit TextEditingController(QObject *parent = nullptr);
    explicit TextEditingController(const QString &text, QObject *parent = nullptr);

    const TextEditValue &value() const { return m_value; }
    QString text() const { return m_value.text; }
    int selectionBase() const { return m_value.selectionBase; }
    int selectionExtent() const { return m_value.selectionExtent; }
    int length() const { return static_cast<int>(m_value.text.size()); }

    // Replaces text and selection (the selection is clamped to the text); announces a change.
    void setValue(const TextEditValue &value);
    // Replaces the text with the caret at its end.
    void setText(const QString &text);
    Q_INVOKABLE void setSelection(int base, int extent);
    Q_INVOKABLE void clear();

    // The search field's rule for a query its owner hands back: a different text replaces the
    // current one with the caret at its end; the same text changes nothing (the caret stays).
    // True when the text was replaced.
    Q_INVOKABLE bool adopt(const QString &text);

signals:
    void changed();

private:
    TextEditValue m_value;
};

} // namespace quillora
