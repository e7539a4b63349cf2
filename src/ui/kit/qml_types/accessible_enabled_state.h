#pragma once
// The QML attached type `AccessibleEnabledState`: an item that sets `reported` tells screen
// readers whether it is enabled (ButtonAccessible), and they hear the change when it becomes
// enabled or disabled. AppButton sets it for every kit button:
//
//     T.AbstractButton { AccessibleEnabledState.reported: true }
//
// The first use installs the interface factory; Qt asks the factory installed last first.

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace quillora {

class AccessibleEnabledState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("AccessibleEnabledState is an attached property")
    QML_ATTACHED(AccessibleEnabledState)
    Q_PROPERTY(bool reported READ reported WRITE setReported NOTIFY reportedChanged)
public:
    explicit AccessibleEnabledState(QObject *owner);

    static AccessibleEnabledState *qmlAttachedProperties(QObject *owner);
    // The attached object `item` already has, or null.
    static AccessibleEnabledState *of(QObject *item);

    bool reported() const { return m_reported; }
    void setReported(bool on);

signals:
    void reportedChanged();

private:
    void announceEnabledChange();

    QQuickItem *m_item = nullptr;
    bool m_reported = false;
};

} // namespace quillora
