// A screen reader presses every kind of control the way a person clicks it: through the
// accessible press (or toggle) action each control runs its own click once, an inert one does
// nothing, and a kit button reports whether it is enabled.

#include "kit_render_support.h"
#include "ui/kit/qml_types/button_accessible.h"
#include "render_harness.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

using namespace quillora::test;

namespace {

// Searches depth first, testing an item before its children, and returns the first match, so if
// two items share a name the earlier one in the tree wins. The name must match exactly; null means
// that neither the item nor anything below it has that name.
QAccessibleInterface *accessibleNamed(QQuickItem *item, const QString &name)
{
    if (QAccessibleInterface *face = QAccessible::queryAccessibleInterface(item);
        face && face->text(QAccessible::Name) == name)
        return face;
    for (QQuickItem *child : item->childItems()) {
        if (QAccessibleInterface *found = accessibleNamed(child, name))
            return found;
    }
    return nullptr;
}

// Unchecked leaves the disabled state of a row untested; it does not mean that the control is off.
enum class Reports { Enabled, Disabled, Unchecked };

struct Press {
    const char *name;     // the control's accessible name
    QString action;       // the accessible action a screen reader runs
    const char *effect;   // what the control notes, once; null: nothing happens
    Reports reports;      // the enabled state a screen reader hears (kit buttons)
};

} // namespace

TEST(ScreenReaderPressRender, EveryKindOfControlRunsItsOwnClickOnceAndOnlyWhileEnabled)
{
    const QString press = QAccessibleActionInterface::pressAction();
    const QString toggle = QAccessibleActionInterface::toggleAction();
    // The rows share one rendered scene and run in order, so an earlier press may already have
    // changed a control. "Тёмная" is listed twice to run the same control through press and then
    // through toggle, and both must note "radio".
    const Press presses[] = {
        {"Продолжить", press, "flat", Reports::Enabled},
        {"Отправить", press, nullptr, Reports::Disabled},
        {"Назад", press, "circle", Reports::Enabled},
        {"Очистить поиск", press, "icon", Reports::Enabled},
        {"Отмена", press, "text", Reports::Enabled},
        {"Повторить", press, "toast", Reports::Enabled},
        {"Личный чат", press, "card", Reports::Enabled},
        {"Тёмная", press, "radio", Reports::Unchecked},
        {"Тёмная", toggle, "radio", Reports::Unchecked},
        {"Приглашения", press, "tab invites", Reports::Unchecked},
        {"USB-микрофон", press, "device usb", Reports::Unchecked},
        {"Чаты", press, "page tab", Reports::Unchecked},
        {"Ответить", press, "menu 0", Reports::Enabled},
        {"Удалить", press, nullptr, Reports::Disabled},
    };
    RenderHarness harness;
    const RenderResult result = harness.render(
        fixture("PressFixture.qml"),
        {.screenshotName = QStringLiteral("ScreenReaderPressRender.controls.png"),
         .inspect = [&](QQuickItem &root) {
             // The search starts at the window's content item instead of the fixture's root, so
             // items placed beside that root are found as well.
             QQuickItem *top = root.window()->contentItem();
             for (const Press &row : presses) {
                 SCOPED_TRACE(std::string(row.name) + " " + row.action.toStdString());
                 QAccessibleInterface *face = accessibleNamed(top, QString::fromUtf8(row.name));
                 // A failed ASSERT leaves only this lambda: the remaining rows are skipped, and
                 // the check of the render result after it still runs.
                 ASSERT_NE(face, nullptr);
                 ASSERT_NE(face->actionInterface(), nullptr);
                 EXPECT_TRUE(face->actionInterface()->actionNames().contains(row.action));
                 if (row.reports != Reports::Unchecked)
                     EXPECT_EQ(face->state().disabled, row.reports == Reports::Disabled);
                 // Emptying the log before each action leaves only this row's notes in it. The
                 // whole list is compared below, so a control that clicked twice would fail just
                 // like one that never clicked.
                 root.setProperty("log", QStringList());
                 face->actionInterface()->doAction(row.action);
                 // Delivers what the action may have posted, so a click that arrives late is in
                 // the log before the comparison.
                 QCoreApplication::processEvents();
                 // A null effect becomes an empty list: the disabled "Удалить" still offers the
                 // press action by name, but running it must leave the log empty.
                 const QStringList expected = row.effect ? QStringList{QString::fromUtf8(row.effect)}
                                                         : QStringList();
                 EXPECT_EQ(root.property("log").toStringList(), expected);
             }
         }});
    ASSERT_TRUE(result.ok()) << result.report().toStdString();
}

// An inert button is out of a screen reader's Tab order and offers no focus; enabled again, it
// is focusable and enabled, and its press acts.
TEST(ScreenReaderPressRender, AButtonReportsItsEnabledStateAsItChanges)
{
    RenderHarness harness;
    const RenderResult result = harness.render(
        fixture("PressFixture.qml"),
        {.screenshotName = QStringLiteral("ScreenReaderPressRender.enabledState.png"),
         .inspect = [](QQuickItem &root) {
             // The same interface is kept for the whole test, so the checks after the property
             // change show that its answers follow the item and were not fixed when it was
             // created.
             QAccessibleInterface *send = accessibleNamed(root.window()->contentItem(),
                                                          QStringLiteral("Отправить"));
             ASSERT_NE(send, nullptr);
             EXPECT_TRUE(send->state().disabled);
             EXPECT_FALSE(send->state().focusable);
             EXPECT_FALSE(send->actionInterface()->actionNames().contains(
                 QAccessibleActionInterface::setFocusAction()));

             auto *button = qobject_cast<QQuickItem *>(send->object());
             // From here the button has an action, and the state is asked for again straight away,
             // with no event processing in between, so the change must be visible at once.
             button->setProperty("hasAction", true);
             EXPECT_FALSE(send->state().disabled);
             EXPECT_TRUE(send->state().focusable);
             EXPECT_EQ(send->role(), QAccessible::Button);
             root.setProperty("log", QStringList());
             send->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
             // The log is read directly after doAction(), so the click has to run inside that
             // call.
             EXPECT_EQ(root.property("log").toStringList(), QStringList{QStringLiteral("inert flat")});
         }});
    ASSERT_TRUE(result.ok()) << result.report().toStdString();
}

// Apart from the enabled state, a kit button tells a screen reader what Qt Quick's own
// interface of the item tells: role, texts, place, states, children, parent and actions.
TEST(ScreenReaderPressRender, AKitButtonAnswersAsQtQuickDoesApartFromItsEnabledState)
{
    // Holds plain values and the parent's QObject, not interface pointers, because the interface
    // that gave the answers is deleted before the two sets are compared.
    struct Answers {
        QAccessible::Role role;
        QString name;
        QString description;
        QRect rect;
        bool invisible, offscreen, focusable, focused, checked, selected;
        int children;
        QObject *parent;
        QStringList actions;
    };
    const auto answersOf = [](QAccessibleInterface &face) {
        const QAccessible::State state = face.state();
        // Duplicates are dropped and the names sorted, so the two interfaces may list their
        // actions in a different order or repeat one and still count as equal.
        QStringList actions = face.actionInterface()->actionNames();
        actions.removeDuplicates();
        actions.sort();
        return Answers{face.role(), face.text(QAccessible::Name), face.text(QAccessible::Description),
                       face.rect(), bool(state.invisible), bool(state.offscreen),
                       bool(state.focusable), bool(state.focused), bool(state.checked),
                       bool(state.selected), face.childCount(),
                       face.parent() ? face.parent()->object() : nullptr, actions};
    };
    RenderHarness harness;
    const RenderResult result = harness.render(
        fixture("PressFixture.qml"),
        {.screenshotName = QStringLiteral("ScreenReaderPressRender.parity.png"),
         .inspect = [&](QQuickItem &root) {
             QQuickItem *top = root.window()->contentItem();
             for (const char *name : {"Продолжить", "Назад", "Очистить поиск", "Отмена", "Повторить",
                                      "Личный чат", "Ответить"}) {
                 SCOPED_TRACE(name);
                 QAccessibleInterface *ours = accessibleNamed(top, QString::fromUtf8(name));
                 ASSERT_NE(ours, nullptr);
                 // The item is remembered here because it outlives its interface: `ours` must not
                 // be used once it is deleted below, and the item is what the second query starts
                 // from.
                 QObject *button = ours->object();
                 const Answers kit = answersOf(*ours);
                 // Qt Quick's own interface of the same item, made with the kit's factory out of
                 // the way, then put back.
                 QAccessible::removeFactory(quillora::buttonAccessibleFactory);
                 // Qt caches one interface for each object, so removing the factory is not enough:
                 // without this deletion the query below would return the kit's interface again
                 // and the comparison would prove nothing.
                 QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(ours));
                 QAccessibleInterface *quick = QAccessible::queryAccessibleInterface(button);
                 ASSERT_NE(quick, nullptr);
                 const Answers qt = answersOf(*quick);
                 // Drops Qt Quick's interface from the cache too, so that the next query for this
                 // item, with the factory back in place, can build the kit's one again.
                 QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(quick));
                 QAccessible::installFactory(quillora::buttonAccessibleFactory);
                 // The comparisons come after the factory is restored and are EXPECTs, so one
                 // difference does not hide the others or stop the remaining names. The disabled
                 // state is left out, as it is where the two may differ.
                 EXPECT_EQ(kit.role, qt.role);
                 EXPECT_EQ(kit.name, qt.name);
                 EXPECT_EQ(kit.description, qt.description);
                 EXPECT_EQ(kit.rect, qt.rect);
                 EXPECT_EQ(kit.invisible, qt.invisible);
                 EXPECT_EQ(kit.offscreen, qt.offscreen);
                 EXPECT_EQ(kit.focusable, qt.focusable);
                 EXPECT_EQ(kit.focused, qt.focused);
                 EXPECT_EQ(kit.checked, qt.checked);
                 EXPECT_EQ(kit.selected, qt.selected);
                 EXPECT_EQ(kit.children, qt.children);
                 EXPECT_EQ(kit.parent, qt.parent);
                 EXPECT_EQ(kit.actions, qt.actions);
             }
         }});
    ASSERT_TRUE(result.ok()) << result.report().toStdString();
}
