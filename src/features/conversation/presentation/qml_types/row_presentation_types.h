#pragma once
// A transcript row's bubble presentation as QML sees it: made by the row (TimelineRowBase),
// never from QML, and its parts, reached through its properties. `RowPresentations.none` is
// the presentation of no message, for a bubble given no row: its bindings read defaults, not null.

#include "features/conversation/presentation/bubble/row_presentation.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace quillora {

struct RowPresentationForeign {
    Q_GADGET
    QML_FOREIGN(quillora::RowPresentation)
    QML_NAMED_ELEMENT(RowPresentation)
    QML_UNCREATABLE("made by a transcript row")
};

struct RowPresentationStyleForeign {
    Q_GADGET
    QML_FOREIGN(quillora::RowPresentationStyle)
    QML_NAMED_ELEMENT(RowPresentationStyle)
    QML_UNCREATABLE("part of a row's presentation")
};

struct RowPresentationHeaderForeign {
    Q_GADGET
    QML_FOREIGN(quillora::RowPresentationHeader)
    QML_NAMED_ELEMENT(RowPresentationHeader)
    QML_UNCREATABLE("part of a row's presentation")
};

struct RowPresentationMetaForeign {
    Q_GADGET
    QML_FOREIGN(quillora::RowPresentationMeta)
    QML_NAMED_ELEMENT(RowPresentationMeta)
    QML_UNCREATABLE("part of a row's presentation")
};

struct RowPresentationValuesForeign {
    Q_GADGET
    QML_FOREIGN(quillora::RowPresentationValues)
    QML_NAMED_ELEMENT(RowPresentationValues)
    QML_UNCREATABLE("part of a row's presentation")
};

class RowPresentations : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(quillora::RowPresentation *none READ none CONSTANT)
public:
    explicit RowPresentations(QObject *parent = nullptr) : QObject(parent) {}
    RowPresentation *none() { return &m_none; }

private:
    RowPresentation m_none;
};

} // namespace quillora
