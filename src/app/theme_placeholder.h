#pragma once
// The few palette values the start page needs until the full theme lands.

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace quillora {

class ThemePlaceholder : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
    Q_PROPERTY(QColor background READ background CONSTANT)
    Q_PROPERTY(QColor textSecondary READ textSecondary CONSTANT)
public:
    using QObject::QObject;
    QColor background() const { return QColor::fromRgba(0xFFF7F8FA); }
    QColor textSecondary() const { return QColor::fromRgba(0xFF6B7280); }
};

} // namespace quillora
