#pragma once
// Joins a QML text editor (a TextInput or a TextEdit, `target`) to a TextEditingController
// (QML `TextEditBridge`, used inside the kit's fields), or to a TextEditingModel (`model`, the
// composer's text, which also keeps the input method's unfinished composition):
//  - every change the person makes runs through `filters` (InputFilter objects, in order) with
//    the controller's value as the old value; when the filters change the text, the editor is
//    set to their result; the result goes to the controller, and `edited(text)` reports it when
//    the text differs from before;
//  - a caret or selection move is copied to the controller;
//  - a change of the controller from outside (cleared, filled in by code) is shown by the editor;
//  - for a TextEdit, `lineHeight` (pixels, 0 for the font's own) sets the height of every line,
//    as a TextInput's single line is centred in its box instead.

#include "ui/kit/text_edit_value.h"
#include "ui/kit/text_editing_controller.h"
#include "core/util/text_editing_model.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace quillora {

class TextEditBridge : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(quillora::TextEditingController *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(quillora::TextEditingModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QVariantList filters READ filters WRITE setFilters NOTIFY filtersChanged)
    Q_PROPERTY(double lineHeight READ lineHeight WRITE setLineHeight NOTIFY lineHeightChanged)
public:
    explicit TextEditBridge(QObject *parent = nullptr);

    QQuickItem *target() const { return m_target; }
    void setTarget(QQuickItem *target);
    TextEditingController *controller() const { return m_controller; }
    void setController(TextEditingController *controller);
    TextEditingModel *model() const { return m_model; }
    void setModel(TextEditingModel *model);
    QVariantList filters() const { return m_filters; }
    void setFilters(const QVariantList &filters);
    double lineHeight() const { return m_lineHeight; }
    void setLineHeight(double pixels);

signals:
    void targetChanged();
    void controllerChanged();
    void modelChanged();
    void filtersChanged();
    void lineHeightChanged();
    // The text after an edit by the person (filters applied).
    void edited(const QString &text);

private slots:
    void onTargetText();
    void onTargetSelection();
    void onControllerChanged();
    void onComposing();

private:
    // The value held by the controller or the model.
    TextEditValue heldValue() const;
    bool holdsValue() const { return m_controller || m_model; }
    void hold(const TextEditValue &value);
    TextEditValue targetValue() const;
    void writeTarget(const TextEditValue &value);
    void connectTarget();
    void applyLineHeight();

    QPointer<QQuickItem> m_target;
    QPointer<TextEditingController> m_controller;
    QPointer<TextEditingModel> m_model;
    QMetaObject::Connection m_modelConnection;
    QMetaObject::Connection m_composingConnection;
    QVariantList m_filters;
    double m_lineHeight = 0;
    QMetaObject::Connection m_textConnection;
    QMetaObject::Connection m_cursorConnection;
    QMetaObject::Connection m_selectionConnection;
    QMetaObject::Connection m_controllerConnection;
    bool m_syncing = false;
};

} // namespace quillora
