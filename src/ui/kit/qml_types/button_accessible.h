#pragma once
// The accessible interface of a kit button (an AppButton): what Qt Quick's own interface of an
// item tells a screen reader (role, name, description, place, children and parent, the states
// QML sets, the press and focus actions), and also whether the button is disabled. Qt 6.4 reports
// every Qt Quick item enabled, so a button that cannot act (an emoji the workspace does not
// offer, a send with nothing to send) was announced as one that can; here a button that is not
// enabled is reported disabled and out of the Tab order, as a screen reader expects.
//
// The press and toggle actions run the item's `Accessible.onPressAction` handler, which is where
// the button decides what a press does (AppButton.qml): this interface only reports and relays.

#include <QAccessibleActionInterface>
#include <QAccessibleObject>
#include <QList>
#include <QPointer>
#include <QStringList>

class QQuickItem;

namespace quillora {

class ButtonAccessible : public QAccessibleObject, public QAccessibleActionInterface {
public:
    explicit ButtonAccessible(QQuickItem *item);

    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QString text(QAccessible::Text kind) const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QRect rect() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

    // The items a screen reader sees under `item`: its accessible descendants that are not
    // under another accessible one, in the order of the children (`paintOrder`: bottom first).
    static QList<QQuickItem *> accessibleChildren(QQuickItem *item, bool paintOrder = false);
    // Whether a screen reader sees `item` itself: it carries `Accessible` properties and is not
    // ignored.
    static bool isAccessible(const QQuickItem *item);
    // The `Accessible` attached object of `item`, or null when QML gave it none.
    static QObject *attachedOf(const QQuickItem *item);

private:
    QQuickItem *item() const;
    QVariant attached(const char *property) const;
};

// Answers Qt's query for the accessible interface of an object: a ButtonAccessible for an item
// that asked to have its enabled state reported (AccessibleEnabledState), nothing otherwise, so
// Qt's own factories answer for every other object.
QAccessibleInterface *buttonAccessibleFactory(const QString &className, QObject *object);

} // namespace quillora
