/*
 * Presents a Qt Quick item to assistive technology as a button, check box, radio button or menu
 * item. The factory creates the interface for items that ask for it, and Qt then calls its
 * methods. Answers are worked out afresh on each call from the item and its Accessible attached
 * object, with nothing cached here. Navigation treats items that are not accessible as absent:
 * their accessible descendants move up to the nearest accessible ancestor, and parent() climbs by
 * the same rule. role() also steers state() and the actions, since only check boxes and radio
 * buttons have a toggle.
 */
#include "ui/kit/qml_types/button_accessible.h"

#include "ui/kit/qml_types/accessible_enabled_state.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace quillora {
namespace {

// Walks depth first and stops at each accessible item, whose descendants are its own to report. A
// label inside a plain row is listed directly; a label inside an accessible button is not.
void collectAccessibleChildren(QQuickItem *item, bool paintOrder, QList<QQuickItem *> &into)
{
    QList<QQuickItem *> children = item->childItems();
    // The sort is stable because siblings of equal z are painted in child order, which must
    // survive.
    if (paintOrder)
        std::stable_sort(children.begin(), children.end(),
                         [](const QQuickItem *a, const QQuickItem *b) { return a->z() < b->z(); });
    for (QQuickItem *child : children) {
        if (ButtonAccessible::isAccessible(child))
            into.append(child);
        else
            collectAccessibleChildren(child, paintOrder, into);
    }
}

// The item's place on the screen; empty while it is not shown. An item without a size of its
// own is measured by its implicit size, then by its parent's.
QRect screenRectOf(const QQuickItem *item)
{
    if (!item->window() || !item->isVisible() || qFuzzyIsNull(item->opacity()))
        return {};
    QSize size(int(item->width()), int(item->height()));
    // isEmpty() is true when either side is below 1, so an item 40 wide and 0 high also falls
    // back.
    if (size.isEmpty()) {
        size = QSize(int(item->implicitWidth()), int(item->implicitHeight()));
        if (size.isEmpty() && item->parentItem())
            size = QSize(int(item->parentItem()->width()), int(item->parentItem()->height()));
    }
    const QPointF scene = item->mapToScene(QPointF(0, 0));
    return {item->window()->mapToGlobal(scene.toPoint()), size};
}

bool listsToggle(QAccessible::Role role)
{
    return role == QAccessible::CheckBox || role == QAccessible::RadioButton;
}

} // namespace

ButtonAccessible::ButtonAccessible(QQuickItem *item) : QAccessibleObject(item) {}

QQuickItem *ButtonAccessible::item() const
{
    // The constructor takes only a QQuickItem, so the cast matches. object() turns null once the
    // item is destroyed, so isValid() has to be checked before the other calls.
    return static_cast<QQuickItem *>(object());
}

QObject *ButtonAccessible::attachedOf(const QQuickItem *item)
{
    for (QObject *child : item->children()) {
        // The attached type is private to Qt Quick, so it is recognised by class name among the
        // item's QObject children. Looking it up this way does not create one.
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return child;
    }
    return nullptr;
}

bool ButtonAccessible::isAccessible(const QQuickItem *item)
{
    const QObject *attached = attachedOf(item);
    return attached && !attached->property("ignored").toBool();
}

QList<QQuickItem *> ButtonAccessible::accessibleChildren(QQuickItem *item, bool paintOrder)
{
    QList<QQuickItem *> children;
    collectAccessibleChildren(item, paintOrder, children);
    return children;
}

QVariant ButtonAccessible::attached(const char *property) const
{
    const QObject *attached = attachedOf(item());
    // An invalid QVariant reads as an empty string or false, and its toInt() reports failure,
    // which role() relies on.
    return attached ? attached->property(property) : QVariant();
}

QWindow *ButtonAccessible::window() const
{
    return item()->window();
}

QAccessibleInterface *ButtonAccessible::parent() const
{
    QQuickWindow *window = item()->window();
    QQuickItem *content = window ? window->contentItem() : nullptr;
    QQuickItem *parent = item()->parentItem();
    // Skips the same items that collectAccessibleChildren sees through, so parent and child
    // answers agree. The content item has to stop the climb by itself, as it need not be
    // accessible.
    while (parent && parent != content && !isAccessible(parent))
        parent = parent->parentItem();
    if (!parent)
        return nullptr;
    // The window's content item is no element of its own: the window stands for it.
    if (parent == content)
        return QAccessible::queryAccessibleInterface(window);
    return QAccessible::queryAccessibleInterface(parent);
}

QAccessibleInterface *ButtonAccessible::child(int index) const
{
    // The list is rebuilt on each call, so an index holds only while the item tree stays the same.
    const QList<QQuickItem *> children = accessibleChildren(item());
    if (index < 0 || index >= children.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(children.at(index));
}

int ButtonAccessible::childCount() const
{
    return int(accessibleChildren(item()).size());
}

int ButtonAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child)
        return -1;
    // An interface for something other than an item casts to null, which is not in the list, so
    // the answer is -1.
    return int(accessibleChildren(item()).indexOf(qobject_cast<QQuickItem *>(child->object())));
}

QAccessibleInterface *ButtonAccessible::childAt(int x, int y) const
{
    // Only a clipping item can rule out its descendants by its own rectangle; without clipping
    // they may reach beyond it.
    if (item()->clip() && !rect().contains(x, y))
        return nullptr;
    const QList<QQuickItem *> children = accessibleChildren(item(), true);
    // The list runs from bottom to top, so walking it backwards meets the topmost child first.
    for (auto at = children.crbegin(); at != children.crend(); ++at) {
        QAccessibleInterface *child = QAccessible::queryAccessibleInterface(*at);
        if (!child)
            continue;
        // Asked before the child's own rectangle is tested, so that the deepest match wins and a
        // descendant drawn outside its parent can still be hit.
        if (QAccessibleInterface *deeper = child->childAt(x, y))
            return deeper;
        if (!child->state().invisible && child->rect().contains(x, y))
            return child;
    }
    return nullptr;
}

QString ButtonAccessible::text(QAccessible::Text kind) const
{
    switch (kind) {
    case QAccessible::Name:
        return attached("name").toString();
    case QAccessible::Description:
        return attached("description").toString();
    default:
        return {};
    }
}

QAccessible::Role ButtonAccessible::role() const
{
    bool ok = false;
    const int role = attached("role").toInt(&ok);
    // NoRole counts as not given, so the fallbacks below apply to it as well.
    if (ok && role != QAccessible::NoRole)
        return QAccessible::Role(role);
    // Without a role from QML, the template's own: a menu entry, a check box while checkable,
    // else a button.
    if (item()->inherits("QQuickMenuItem"))
        return QAccessible::MenuItem;
    return item()->property("checkable").toBool() ? QAccessible::CheckBox : QAccessible::Button;
}

QAccessible::State ButtonAccessible::state() const
{
    QAccessible::State state;
    // What QML declared is copied first; the item's real condition is laid over it below, so the
    // order matters.
    if (const QObject *attached = attachedOf(item())) {
        state.checkable = attached->property("checkable").toBool();
        state.checked = attached->property("checked").toBool();
        state.editable = attached->property("editable").toBool();
        state.focusable = attached->property("focusable").toBool();
        state.focused = attached->property("focused").toBool();
        state.multiLine = attached->property("multiLine").toBool();
        state.readOnly = attached->property("readOnly").toBool();
        state.selected = attached->property("selected").toBool();
        state.selectable = attached->property("selectable").toBool();
        state.pressed = attached->property("pressed").toBool();
        state.checkStateMixed = attached->property("checkStateMixed").toBool();
        state.defaultButton = attached->property("defaultButton").toBool();
        state.passwordEdit = attached->property("passwordEdit").toBool();
        state.selectableText = attached->property("selectableText").toBool();
        state.searchEdit = attached->property("searchEdit").toBool();
    }
    QQuickWindow *window = item()->window();
    const QRect view = window ? QRect(window->mapToGlobal(QPoint(0, 0)), window->size()) : QRect();
    const QRect here = rect();
    if (view.isNull() || here.isNull() || !window || !window->isVisible() || !item()->isVisible()
        || qFuzzyIsNull(item()->opacity()))
        state.invisible = true;
    // A null rectangle intersects nothing, so a hidden item is reported offscreen as well as
    // invisible.
    if (!view.intersects(here))
        state.offscreen = true;
    // Covers a button whose checked property is set on the item but not repeated in
    // Accessible.checked.
    if (listsToggle(role()) && item()->property("checked").toBool())
        state.checked = true;
    if (item()->activeFocusOnTab())
        state.focusable = true;
    if (item()->hasActiveFocus())
        state.focused = true;
    // Has to follow the activeFocusOnTab check, which may just have set focusable. actionNames()
    // reads that flag, so a disabled button offers no focus action.
    if (!item()->isEnabled()) {
        state.disabled = true;
        state.focusable = false;
    }
    return state;
}

QRect ButtonAccessible::rect() const
{
    return screenRectOf(item());
}

void *ButtonAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface *>(this);
    return QAccessibleObject::interface_cast(type);
}

QStringList ButtonAccessible::actionNames() const
{
    QStringList names;
    // A check box lists toggle before press, and doAction treats both alike.
    if (listsToggle(role()))
        names << toggleAction();
    names << pressAction();
    if (state().focusable)
        names << setFocusAction();
    return names;
}

void ButtonAccessible::doAction(const QString &actionName)
{
    if (actionName == setFocusAction()) {
        if (item()->isEnabled())
            item()->forceActiveFocus();
        return;
    }
    // A toggle of a button read as a check box or radio button is its press: the press is what
    // chooses it.
    if (actionName != pressAction() && !(actionName == toggleAction() && listsToggle(role())))
        return;
    if (QObject *attached = attachedOf(item()))
        QMetaObject::invokeMethod(attached, "pressAction");
}

QStringList ButtonAccessible::keyBindingsForAction(const QString &) const
{
    return {};
}

// Decides from the object alone and ignores the class name. Null hands the query on to other
// factories; a returned interface passes to Qt's accessibility cache, which owns it from then on.
QAccessibleInterface *buttonAccessibleFactory(const QString &, QObject *object)
{
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item)
        return nullptr;
    const AccessibleEnabledState *reporting = AccessibleEnabledState::of(item);
    if (!reporting || !reporting->reported() || !ButtonAccessible::isAccessible(item))
        return nullptr;
    return new ButtonAccessible(item);
}

} // namespace quillora
