#pragma once
// The value of an editable text field as the application keeps it apart from the field: the
// text, the selection (the caret when empty) and the range of the input method's unfinished
// composition. The home screen keeps one per chat for the composer, so a chat's unsent text
// outlives the pane that shows it; the field and the logic that follows the text (draft
// synchronisation) meet here. Offsets are UTF-16 code units.

#include <QObject>
#include <QString>

namespace quillora {

class TextEditingModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(int selectionStart READ selectionStart NOTIFY changed)
    Q_PROPERTY(int selectionEnd READ selectionEnd NOTIFY changed)
    Q_PROPERTY(int composingStart READ composingStart NOTIFY changed)
    Q_PROPERTY(int composingEnd READ composingEnd NOTIFY changed)

public:
    explicit TextEditingModel(QObject *parent = nullptr);

    const QString &text() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }
    int selectionStart() const { return m_selectionStart; }
    int selectionEnd() const { return m_selectionEnd; }
    // -1 for both when nothing is being composed.
    int composingStart() const { return m_composingStart; }
    int composingEnd() const { return m_composingEnd; }

    // The whole value as the field reports it; offsets are clamped to the text.
    Q_INVOKABLE void setValue(const QString &text, int selectionStart, int selectionEnd,
                              int composingStart = -1, int composingEnd = -1);
    // New text typed or pasted: the caret goes to its end, no composition.
    Q_INVOKABLE void setText(const QString &text);
    Q_INVOKABLE void clear() { setText(QString()); }

signals:
    // Any change of the value.
    void changed();

private:
    QString m_text;
    int m_selectionStart = 0;
    int m_selectionEnd = 0;
    int m_composingStart = -1;
    int m_composingEnd = -1;
};

} // namespace quillora
