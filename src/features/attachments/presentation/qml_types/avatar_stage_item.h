#pragma once
// The avatar editor's stage (QML `AvatarStage`): the framed square of the editor's picture drawn
// over the whole item, everything outside the inscribed circle shaded black at 45 %, the circle
// outlined in white at 70 %, and white corner marks. Painted, so both scene graphs draw it alike;
// it repaints when the editor's picture, zoom or pan changes.

#include "features/attachments/presentation/avatar_editor_view_model.h"

#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace quillora {

class AvatarStageItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(AvatarStage)
    Q_PROPERTY(quillora::AvatarEditorViewModel *editor READ editor WRITE setEditor NOTIFY editorChanged)
public:
    explicit AvatarStageItem(QQuickItem *parent = nullptr);

    AvatarEditorViewModel *editor() const { return m_editor; }
    void setEditor(AvatarEditorViewModel *editor);

    void paint(QPainter *painter) override;

signals:
    void editorChanged();

private:
    QPointer<AvatarEditorViewModel> m_editor;
    QMetaObject::Connection m_changed;
};

} // namespace quillora
