/*
 * Keeps a QML editor item and the value held by a controller or model the same, in both
 * directions. An edit arrives at onTargetText, passes the filters and is stored with hold; a
 * change of the held value arrives at onControllerChanged and goes out through writeTarget. The
 * slots return at once while m_syncing is up, so the bridge's own writes do not come back as new
 * changes. The editor is reached by property and signal names, because QQuickItem itself declares
 * none of them.
 */
#include "ui/kit/qml_types/text_edit_bridge.h"

#include "ui/kit/qml_types/input_filter_types.h"

#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace quillora {

namespace {

// Sets a flag for the lifetime of the scope.
class Guard {
public:
    // The old value is put back rather than false, so a guard opened inside another does not lower
    // the flag early.
    explicit Guard(bool &flag) : m_flag(flag), m_was(flag) { flag = true; }
    ~Guard() { m_flag = m_was; }

private:
    bool &m_flag;
    bool m_was;
};

} // namespace

TextEditBridge::TextEditBridge(QObject *parent) : QObject(parent) {}

void TextEditBridge::setTarget(QQuickItem *target)
{
    if (m_target == target)
        return;
    m_target = target;
    connectTarget();
    // The held value wins: an editor set while a controller or model is present takes over its
    // text and selection, and without one keeps its own.
    onControllerChanged();
    emit targetChanged();
}

void TextEditBridge::setController(TextEditingController *controller)
{
    if (m_controller == controller)
        return;
    disconnect(m_controllerConnection);
    m_controller = controller;
    if (controller)
        m_controllerConnection = connect(controller, &TextEditingController::changed, this,
                                         &TextEditBridge::onControllerChanged);
    onControllerChanged();
    emit controllerChanged();
}

void TextEditBridge::setModel(TextEditingModel *model)
{
    if (m_model == model)
        return;
    disconnect(m_modelConnection);
    m_model = model;
    if (model)
        m_modelConnection = connect(model, &TextEditingModel::changed, this,
                                    &TextEditBridge::onControllerChanged);
    onControllerChanged();
    emit modelChanged();
}

TextEditValue TextEditBridge::heldValue() const
{
    if (m_controller)
        return m_controller->value();
    if (m_model) {
        // The model keeps start and end; the caret is taken to be at the end.
        return {m_model->text(), m_model->selectionStart(), m_model->selectionEnd()};
    }
    return {};
}

void TextEditBridge::hold(const TextEditValue &value)
{
    if (m_controller)
        m_controller->setValue(value);
    if (m_model) {
        // The composition is passed as an empty range at the caret, 5 to 5 for a caret at 5, or as
        // -1 to -1 when the editor is not composing.
        int composing = -1;
        if (m_target && m_target->property("inputMethodComposing").toBool())
            composing = m_target->property("cursorPosition").toInt();
        m_model->setValue(value.text, value.selectionStart(), value.selectionEnd(), composing,
                          composing);
    }
}

void TextEditBridge::onComposing()
{
    if (m_syncing || !m_target || !m_model)
        return;
    Guard guard(m_syncing);
    hold(targetValue());
}

void TextEditBridge::setFilters(const QVariantList &filters)
{
    m_filters = filters;
    emit filtersChanged();
}

void TextEditBridge::setLineHeight(double pixels)
{
    if (m_lineHeight == pixels)
        return;
    m_lineHeight = pixels;
    applyLineHeight();
    emit lineHeightChanged();
}

void TextEditBridge::applyLineHeight()
{
    if (!m_target || m_lineHeight <= 0)
        return;
    // A TextInput has no textDocument property, so this gives null and its text is left alone.
    auto *document = m_target->property("textDocument").value<QQuickTextDocument *>();
    if (!document || !document->textDocument())
        return;
    QTextDocument *text = document->textDocument();
    // Only blocks that lack the height are touched (new lines inherit it), so typing does not
    // fill the undo history with format changes.
    bool missing = false;
    for (QTextBlock block = text->begin(); block.isValid() && !missing; block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        missing = format.lineHeightType() != QTextBlockFormat::FixedHeight
                  || format.lineHeight() != m_lineHeight;
    }
    if (!missing)
        return;
    // A format change can make the editor report changed text; the guard keeps onTargetText from
    // taking that for typing.
    Guard guard(m_syncing);
    QTextCursor cursor(text);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(m_lineHeight, QTextBlockFormat::FixedHeight);
    cursor.mergeBlockFormat(format);
}

void TextEditBridge::connectTarget()
{
    disconnect(m_textConnection);
    disconnect(m_cursorConnection);
    disconnect(m_selectionConnection);
    disconnect(m_composingConnection);
    if (!m_target)
        return;
    if (m_target->metaObject()->indexOfSignal("inputMethodComposingChanged()") >= 0)
        m_composingConnection = connect(m_target, SIGNAL(inputMethodComposingChanged()), this,
                                        SLOT(onComposing()));
    // TextInput and TextEdit share these signals.
    m_textConnection = connect(m_target, SIGNAL(textChanged()), this, SLOT(onTargetText()));
    m_cursorConnection = connect(m_target, SIGNAL(cursorPositionChanged()), this, SLOT(onTargetSelection()));
    m_selectionConnection = connect(m_target, SIGNAL(selectionStartChanged()), this, SLOT(onTargetSelection()));
    applyLineHeight();
}

// Uses m_target unchecked, as writeTarget does, so callers test it first.
TextEditValue TextEditBridge::targetValue() const
{
    TextEditValue value;
    value.text = m_target->property("text").toString();
    const int start = m_target->property("selectionStart").toInt();
    const int end = m_target->property("selectionEnd").toInt();
    const int cursor = m_target->property("cursorPosition").toInt();
    value.selectionExtent = cursor;
    // The extent is the end that holds the caret. For a range of 2 to 6 with the caret at 2, base
    // is 6 and extent 2; with the caret at 6 they are 2 and 6.
    value.selectionBase = cursor == start ? end : start;
    return value;
}

void TextEditBridge::writeTarget(const TextEditValue &value)
{
    Guard guard(m_syncing);
    // Text goes before the selection, since the positions count in the new text and replacing text
    // moves the caret.
    if (m_target->property("text").toString() != value.text)
        m_target->setProperty("text", value.text);
    if (value.isCollapsed())
        m_target->setProperty("cursorPosition", value.selectionExtent);
    else
        QMetaObject::invokeMethod(m_target, "select", Q_ARG(int, value.selectionBase),
                                  Q_ARG(int, value.selectionExtent));
}

void TextEditBridge::onTargetText()
{
    if (m_syncing || !m_target)
        return;
    // The editor already shows the new text, so the value from before the edit has to be read from
    // the holder before hold replaces it.
    const TextEditValue before = heldValue();
    const TextEditValue typed = targetValue();
    // Each filter gets the previous one's result as the new value, but the same old value. Entries
    // that are not an InputFilter are passed over.
    TextEditValue kept = typed;
    for (const QVariant &item : std::as_const(m_filters)) {
        if (auto *filter = qobject_cast<InputFilter *>(item.value<QObject *>()))
            kept = filter->formatEditUpdate(before, kept);
    }
    if (kept != typed)
        writeTarget(kept);
    applyLineHeight();
    {
        // The guard ends before edited is emitted, so a handler that clears or replaces the held
        // value still reaches the editor through onControllerChanged.
        Guard guard(m_syncing);
        hold(kept);
    }
    if (kept.text != before.text)
        emit edited(kept.text);
}

// If the caret signal comes before the text signal, storing the value here would hide the old text
// from onTargetText: its filters would get the new text as the old value, and edited would see no
// difference.
void TextEditBridge::onTargetSelection()
{
    if (m_syncing || !m_target || !holdsValue())
        return;
    const TextEditValue value = targetValue();
    // Text changes are taken by onTargetText; this only follows the caret.
    if (value.text != heldValue().text)
        return;
    Guard guard(m_syncing);
    hold(value);
}

void TextEditBridge::onControllerChanged()
{
    if (m_syncing || !m_target || !holdsValue())
        return;
    const TextEditValue held = heldValue();
    // An editor selection from 6 back to 2 matches a model's 2 to 6. Counted as different, it
    // would be rewritten and the caret would jump to 6.
    const TextEditValue shown = targetValue();
    // A model keeps no direction of the selection: the same range counts as the same value.
    const bool same = m_model ? shown.text == held.text
                                    && shown.selectionStart() == held.selectionStart()
                                    && shown.selectionEnd() == held.selectionEnd()
                              : shown == held;
    if (!same) {
        writeTarget(held);
        applyLineHeight();
    }
}

} // namespace quillora

#include "moc_text_edit_bridge.cpp"
