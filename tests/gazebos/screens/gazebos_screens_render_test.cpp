// The gazebo screens drawn in both themes over a real gazebo store and user directory on the
// fake workspace server: the gazebos list in its bodies (and narrow, and a manager's with its
// row menu open), the editor as a dialog (fresh, refused, saving) and as a page, and the invite
// sheet in its states; with the keys and accessible names a person uses.

#include "../../ui/kit/kit_render_support.h"
#include "../../ui/kit/render_input.h"
#include "../presentation/fake_invitation_call.h"
#include "fake_page_stack.h"
#include "fake_server_caller.h"
#include "fake_server_users.h"
#include "features/gazebos/domain/gazebo_recording_source.h"
#include "features/gazebos/presentation/gazebo_recording_indicator_model.h"
#include "features/gazebos/screens/gazebo_editor_model.h"
#include "features/gazebos/screens/gazebo_editor_opener.h"
#include "features/gazebos/screens/gazebo_invitation_controller.h"
#include "features/gazebos/screens/gazebo_invite_sheet.h"
#include "features/gazebos/screens/gazebo_invite_sheet_model.h"
#include "features/gazebos/screens/gazebos_screen_model.h"
#include "features/users/data/http_users_api.h"
#include "features/users/data/user_directory_store.h"
#include "gazebos/data/gazebo_store_fixture.h"
#include "pending.h"
#include "render_harness.h"
#include "ui/kit/qml_types/app_theme.h"

#include <QAccessible>
#include <QSignalSpy>

#include <functional>

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

// The fixture directory comes in as a string literal at compile time, and the file name is added
// after a slash.
QString screensFixture(const char *name)
{
    return QStringLiteral(QUILLORA_GAZEBO_TEST_QML_DIR "/") + QLatin1String(name);
}

// The base is a QString here because some callers build it at run time: "gazebo-editor-" and
// "saving" give "gazebo-editor-saving-" plus the theme name.
QString shotOf(const QString &base, const Themed &theme)
{
    return pictureName(QStringLiteral("%1-%2").arg(base, QLatin1String(theme.name)));
}

// A null item and an item without an accessible interface both give an empty string. A missing
// item thus fails the comparison with a readable message instead of crashing the test.
QString accessibleName(QQuickItem *item)
{
    QAccessibleInterface *node = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    return node ? node->text(QAccessible::Name) : QString();
}

// Builds the key "gazebo-" plus the id in UTF-8. The result has to be checked for null before use.
QQuickItem *rowOf(QQuickItem &root, const QString &gazeboId)
{
    return findItem(root, QByteArray("gazebo-" + gazeboId.toUtf8()).constData());
}

// A click of the secondary button, through the platform's input path.
void rightClick(QQuickWindow &window, QPointF at)
{
    QTest::mouseClick(&window, Qt::RightButton, Qt::NoModifier, at.toPoint());
}

// The keyboard focus is on `item` or inside it.
bool focusWithin(QQuickWindow &window, QQuickItem *item)
{
    // The walk goes upwards from the focused item, because a text field may hand the focus to an
    // item inside itself. With no focused item the loop does not start and the answer is false.
    for (QQuickItem *at = window.activeFocusItem(); at; at = at->parentItem()) {
        if (at == item)
            return true;
    }
    return false;
}

// A menu entry with this name is on screen.
bool menuItemShown(QQuickWindow &window, const char *label)
{
    bool found = false;
    // A std::function is used because the lambda calls itself by name. The role is checked along
    // with the name, so a button or heading with the same words does not count as a menu entry.
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        // A hidden item ends the walk in its branch, as its children are not visible in Qt Quick
        // either.
        if (!item->isVisible())
            return;
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(item);
        if (node && node->role() == QAccessible::MenuItem
            && node->text(QAccessible::Name) == QString::fromUtf8(label))
            found = true;
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    // Starts at the content item of the window and not at the fixture's root, so a menu placed
    // beside the root is found too.
    walk(window.contentItem());
    return found;
}

// Says a recording is active in any case and leaves the time to startedAt, which the fixture sets
// when it builds a model beside a call.
class StartedRecording final : public GazeboRecordingSource {
public:
    bool recordingActive() const override { return true; }
    std::optional<Instant> recordingStartedAt() const override { return startedAt; }
    std::optional<Instant> startedAt;
};

// Shares the seeding, the screen model and the recorded choices among the suites below. The
// harness and the overlays live for a whole test, so several renders follow one another on the
// same engine, and recorded lists must be cleared between them.
class GazebosScreensRender : public GazeboStoreFixture {
protected:
    // Writes to the fake server alone; the store learns of the gazebo through load() or an event.
    // Keys in extra are applied last and replace the defaults, so {"status", "disabled"} switches
    // the gazebo off.
    QString add(const QString &title, qint64 position, Json extra = Json::object())
    {
        const QString id = state.newId();
        Json gazebo = FakeGazebosState::gazebo(id, title, position);
        gazebo["videoEnabled"] = false;
        for (auto it = extra.begin(); it != extra.end(); ++it)
            gazebo[it.key()] = it.value();
        state.seed(gazebo);
        return id;
    }
    // "Планёрка" with two people, "Утренний кофе" empty, "Архив решений" switched off with
    // someone still counted in it.
    void seedList()
    {
        // The positions 1 to 3 give the rows a known order.
        planning = add(QStringLiteral("Планёрка"), 1);
        coffee = add(QStringLiteral("Утренний кофе"), 2);
        archive = add(QStringLiteral("Архив решений"), 3, Json{{"status", "disabled"}});
        // The joins change the server state and their results are not delivered, so seedList()
        // must run before load(), which brings the people in with the listing.
        state.join(planning, FakeGazebosState::participant("u2", "Борис Иванов", h.clock.now()));
        state.join(planning, FakeGazebosState::participant("u3", "Вера Кузнецова", h.clock.now() + 1s));
        state.join(archive, FakeGazebosState::participant("u4", "Глеб Орлов", h.clock.now()));
    }
    // besideCall switches three things together: the participant count, the selected gazebo and
    // the recording mark. The selection uses planning, so seedList() has to run first for a row to
    // be selected. The model refers to the store and to this fixture and must not outlive them.
    std::unique_ptr<GazebosScreenModel> screen(bool canManage, bool besideCall)
    {
        GazebosScreenInputs inputs;
        inputs.canManage = canManage;
        // Choices are noted by id and lead nowhere, so a test can compare the exact order of the
        // selections.
        inputs.onSelect = [this](const Gazebo &gazebo) { selected << gazebo.id; };
        inputs.showParticipantCount = besideCall;
        if (besideCall)
            inputs.selectedGazeboId = planning;
        auto model = std::make_unique<GazebosScreenModel>(*store, installed->host, pages, inputs);
        if (besideCall) {
            // Counted back from the fake clock each time a model is built: 75 seconds are shown as
            // "01:15".
            recording.startedAt = h.clock.now() - 75s;
            // The model is passed as parent, so the indicator is deleted with it and needs no
            // owner here.
            model->setRecording(new GazeboRecordingIndicatorModel(&recording, h.clock, model.get()));
        }
        // Stands in for the real editor: it notes the id, or "new" when no gazebo is given, and
        // finishes at once without waiting for anything. No dialog opens in tests that use this
        // model.
        model->setEditorOpener([this](std::optional<Gazebo> gazebo) -> QCoro::Task<> {
            editors << (gazebo ? gazebo->id : QStringLiteral("new"));
            co_return;
        });
        return model;
    }

    RenderHarness harness;
    // Created in place from the harness, so it must stay declared after it. Reverse destruction
    // then removes the overlays first.
    std::optional<InstalledOverlays> installed{std::in_place, harness};
    FakePageStack pages;
    StartedRecording recording;
    QString planning, coffee, archive;
    QStringList selected;
    QStringList editors;
};

// Renders the same three rows in two layouts. The wide one stands beside a call, with selection,
// count and recording; the narrow one has none of these, so the mark must be hidden there.
TEST_F(GazebosScreensRender, ListInBothThemesAndNarrow)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    seedList();
    load();
    const struct {
        const char *name;
        QSize size;
        bool besideCall;
    } layouts[] = {{"gazebos-list", QSize(1280, 720), true},
                   {"gazebos-list-narrow", QSize(480, 800), false}};
    for (const Themed &theme : kThemes) {
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        for (const auto &layout : layouts) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(layout.name, theme.name).toStdString());
            auto model = screen(false, layout.besideCall);
            // The list belongs to the fixture and lasts over the four rounds; without clearing it,
            // the comparison further down would see earlier choices.
            selected.clear();
            const RenderResult result = harness.render(
                screensFixture("GazebosScreenFixture.qml"),
                {.size = layout.size,
                 .initialProperties = {{QStringLiteral("model"),
                                        QVariant::fromValue<QObject *>(model.get())}},
                 .screenshotName = shotOf(QString::fromLatin1(layout.name), theme),
                 .inspect = [&](QQuickItem &root) {
                     QQuickWindow &window = *root.window();
                     // For someone who may not manage, the button must not exist at all, not just
                     // be hidden.
                     EXPECT_EQ(findItem(root, "create-gazebo"), nullptr);
                     ASSERT_NE(findItem(root, "gazebo-list-scrollbar"), nullptr);
                     QQuickItem *planRow = rowOf(root, planning);
                     QQuickItem *coffeeRow = rowOf(root, coffee);
                     QQuickItem *offRow = rowOf(root, archive);
                     ASSERT_TRUE(planRow && coffeeRow && offRow);
                     // The rows keep 12 free on both sides: at 1280 they run from 12 to 1268, at
                     // 480 from 12 to 468. Their height is given as a lower bound.
                     for (QQuickItem *row : {planRow, coffeeRow, offRow}) {
                         EXPECT_GE(row->height(), 60);
                         EXPECT_EQ(sceneRect(row).left(), 12);
                         EXPECT_EQ(sceneRect(row).right(), layout.size.width() - 12);
                     }
                     // The first row starts 12 under the bar; rows are 12 apart.
                     EXPECT_NEAR(sceneRect(coffeeRow).top() - sceneRect(planRow).bottom(), 12, 0.5);
                     EXPECT_EQ(accessibleName(planRow), QStringLiteral("Планёрка"));
                     // The row adds its state to the spoken name, so the switched-off gazebo is
                     // not told by its looks alone.
                     EXPECT_EQ(accessibleName(offRow), QStringLiteral("Архив решений, Отключена"));
                     // The empty one sleeps; the switched-off one shows no people.
                     EXPECT_TRUE(findIn(coffeeRow, QStringLiteral("gazebo-sleeping"))->isVisible());
                     EXPECT_FALSE(findIn(planRow, QStringLiteral("gazebo-sleeping"))->isVisible());
                     // The server counts one person in this gazebo, so an absent or hidden strip
                     // shows that the state wins over the count. Both ways of showing nothing are
                     // accepted.
                     QQuickItem *offStrip = findIn(offRow, QStringLiteral("gazebo-presence-stack"));
                     EXPECT_TRUE(!offStrip || !offStrip->isVisible());
                     // The recording mark on the selected row only, beside the call.
                     QQuickItem *mark = findIn(planRow, "gazebo-recording-" + planning);
                     ASSERT_NE(mark, nullptr);
                     // The item exists in both layouts and just its visibility differs, which is
                     // why its presence is asserted before this line.
                     EXPECT_EQ(mark->isVisible(), layout.besideCall);
                     if (layout.besideCall) {
                         QQuickItem *duration =
                             findIn(planRow, QStringLiteral("gazebo-recording-duration"));
                         ASSERT_NE(duration, nullptr);
                         // Looks for the time inside the text, so words around it do not matter.
                         // "01:15" comes from the 75 seconds set in screen().
                         EXPECT_TRUE(duration->property("text").toString().contains("01:15"));
                         QQuickItem *count = findIn(planRow, QStringLiteral("gazebo-presence-count"));
                         ASSERT_TRUE(count && count->isVisible());
                         EXPECT_EQ(count->property("text").toString(), QStringLiteral("2"));
                     }
                     // Clicks and Enter select active gazebos only.
                     mouse(window, QEvent::MouseButtonPress, centreOf(offRow), Qt::LeftButton);
                     mouse(window, QEvent::MouseButtonRelease, centreOf(offRow), Qt::NoButton);
                     mouse(window, QEvent::MouseButtonPress, centreOf(coffeeRow), Qt::LeftButton);
                     mouse(window, QEvent::MouseButtonRelease, centreOf(coffeeRow), Qt::NoButton);
                     planRow->forceActiveFocus();
                     sendKey(window, Qt::Key_Return);
                     offRow->forceActiveFocus();
                     sendKey(window, Qt::Key_Return);
                     // The click gives coffee and the Enter key gives planning, in this order. The
                     // click and the Enter on the switched-off row would show up as extra entries.
                     EXPECT_EQ(selected, (QStringList{coffee, planning}));
                     // Without management, the menu keys and a right click open nothing.
                     sendKey(window, Qt::Key_Menu);
                     rightClick(window, centreOf(planRow));
                     drain();
                     EXPECT_FALSE(menuItemShown(window, "Удалить"));
                 }});
            ASSERT_TRUE(result.ok()) << result.report().toStdString();
        }
    }
}

// No gazebo is seeded, so a load that succeeds ends in the empty body. The three rows differ in
// what the server does with the request: hold it, fail it or answer it.
TEST_F(GazebosScreensRender, LoadingFailedAndEmptyBodies)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    const struct {
        const char *name;
        const char *key;
        const char *fault;
    } bodies[] = {{"gazebos-loading", "gazebos-loading", "hold"},
                  {"gazebos-failed", "gazebos-failed", "fail"},
                  {"gazebos-empty", "gazebos-empty", ""}};
    for (const Themed &theme : kThemes) {
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        for (const auto &body : bodies) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(body.name, theme.name).toStdString());
            // Takes the store back to its beginning, so that the result of an earlier round does
            // not hide the body under test.
            store->clear();
            auto model = screen(true, true);
            const QString fault = QString::fromLatin1(body.fault);
            // The fault has to be in place before load() sends its request.
            if (fault == "hold")
                server.hold(QStringLiteral("/v1/gazebos"));
            else if (fault == "fail")
                server.failNext(QStringLiteral("/v1/gazebos"), 503, "unavailable");
            // With "hold" this stays pending during the whole render, which keeps the progress on
            // screen. In the other two cases it is finished before anything is drawn.
            Pending<> loading(store->load());
            if (fault == "hold")
                ASSERT_TRUE(server.waitForHeld(1, QStringLiteral("/v1/gazebos")));
            else
                ASSERT_TRUE(loading.waitDone());
            const RenderResult result = harness.render(
                screensFixture("GazebosScreenFixture.qml"),
                {.size = QSize(1280, 720),
                 .initialProperties = {{QStringLiteral("model"),
                                        QVariant::fromValue<QObject *>(model.get())}},
                 .screenshotName = shotOf(QString::fromLatin1(body.name), theme),
                 .inspect = [&](QQuickItem &root) {
                     QQuickItem *shown = findItem(root, body.key);
                     ASSERT_NE(shown, nullptr);
                     EXPECT_TRUE(shown->isVisible());
                     // Every body starts below the bar.
                     EXPECT_GE(sceneRect(shown).top(), 56);
                     // The model is built for a manager, so the create button must be there in all
                     // three bodies, even when the list could not be loaded.
                     QQuickItem *create = findItem(root, "create-gazebo");
                     ASSERT_NE(create, nullptr);
                     EXPECT_EQ(accessibleName(create), QStringLiteral("Создать беседку"));
                     if (fault == "fail") {
                         QQuickItem *retry = findItem(root, "gazebos-retry");
                         ASSERT_TRUE(retry && retry->isVisible());
                         EXPECT_EQ(accessibleName(retry), QStringLiteral("Повторить"));
                         EXPECT_EQ(accessibleName(shown), QStringLiteral("Беседки недоступны"));
                         // "Повторить" loads again: the progress shows meanwhile.
                         server.hold(QStringLiteral("/v1/gazebos"));
                         QQuickWindow &window = *root.window();
                         retry->forceActiveFocus();
                         sendKey(window, Qt::Key_Return);
                         // The earlier failure was set for one request, so the retry would succeed
                         // straight away. Holding it gives the test time to see the progress.
                         ASSERT_TRUE(server.waitForHeld(1, QStringLiteral("/v1/gazebos")));
                         EXPECT_TRUE(runUntil([&] { return findItem(root, "gazebos-loading"); }));
                         server.release(QStringLiteral("/v1/gazebos"));
                         settle();
                         // With nothing seeded, the successful retry ends in the empty body, not
                         // in a list.
                         EXPECT_TRUE(runUntil([&] { return findItem(root, "gazebos-empty"); }));
                     }
                     if (fault.isEmpty())
                         EXPECT_EQ(accessibleName(shown), QStringLiteral("Пока нет беседок"));
                 }});
            // The held request is released after the picture is taken and awaited before the next
            // round clears the store. Both steps come before the result is asserted, so a failed
            // render does not leave the request hanging.
            if (fault == "hold") {
                server.release(QStringLiteral("/v1/gazebos"));
                ASSERT_TRUE(loading.waitDone());
            }
            settle();
            ASSERT_TRUE(result.ok()) << result.report().toStdString();
        }
    }
}

// The menu is opened in prepare so that it is part of the picture. The inspection then checks its
// entries, closes it and opens another from the keyboard.
TEST_F(GazebosScreensRender, ManagerWithTheCreateButtonAndARowMenu)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    seedList();
    load();
    for (const Themed &theme : kThemes) {
        SCOPED_TRACE(theme.name);
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        auto model = screen(true, true);
        // The noted editors last over both themes; the final comparison expects exactly one "new"
        // in each round.
        editors.clear();
        const RenderResult result = harness.render(
            screensFixture("GazebosScreenFixture.qml"),
            {.size = QSize(1280, 720),
             .initialProperties = {{QStringLiteral("model"),
                                    QVariant::fromValue<QObject *>(model.get())}},
             .screenshotName = shotOf(QStringLiteral("gazebos-manager"), theme),
             .prepare = [&](QQuickItem &root) {
                 stillOverlays(root);
                 // The rows must have their final places before a point in one of them is turned
                 // into window coordinates.
                 polishAll(root);
                 // A secondary click on the switched-off row, at the pointer.
                 QQuickItem *offRow = rowOf(root, archive);
                 ASSERT_NE(offRow, nullptr);
                 // The point is 200 across and 20 down inside the row, not in the window.
                 rightClick(*root.window(), offRow->mapToScene(QPointF(200, 20)));
                 drain();
             },
             .inspect = [&](QQuickItem &root) {
                 QQuickWindow &window = *root.window();
                 QQuickItem *create = findItem(root, "create-gazebo");
                 ASSERT_TRUE(create && create->isVisible());
                 // "Включить" is offered because this row is the switched-off gazebo. The active
                 // one further down must offer "Отключить" in its place.
                 for (const char *label : {"Редактировать", "Включить", "Удалить"})
                     EXPECT_TRUE(menuItemShown(window, label)) << label;
                 // Escape closes the menu; Shift+F10 on the focused row opens it again.
                 sendKey(window, Qt::Key_Escape);
                 // The menu must be gone before the next one opens, or an entry left from the
                 // first could satisfy the later check.
                 EXPECT_TRUE(runUntil([&] { return !menuItemShown(window, "Удалить"); }));
                 rowOf(root, coffee)->forceActiveFocus();
                 sendKey(window, Qt::Key_F10, Qt::ShiftModifier);
                 EXPECT_TRUE(runUntil([&] { return menuItemShown(window, "Отключить"); }));
                 sendKey(window, Qt::Key_Escape);
                 EXPECT_TRUE(runUntil([&] { return !menuItemShown(window, "Отключить"); }));
                 // The create button opens the editor for a new one.
                 create->forceActiveFocus();
                 sendKey(window, Qt::Key_Return);
                 // The opener set in screen() notes "new" when it gets no gazebo; the exact list
                 // also shows that the menus opened before did not start an editor.
                 EXPECT_TRUE(runUntil([&] { return editors == QStringList{"new"}; }));
             }});
        ASSERT_TRUE(result.ok()) << result.report().toStdString();
    }
}

class GazeboEditorRender : public GazebosScreensRender {};

// In each theme the dialog goes through three rounds: left untouched, saved with bad values, and
// caught in the middle of saving. The third round alone reaches the server, so two themes make the
// two POST requests counted at the end.
TEST_F(GazeboEditorRender, DialogFreshRefusedAndSaving)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    load();
    const char *states[] = {"dialog", "invalid", "saving"};
    for (const Themed &theme : kThemes) {
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        for (const char *stateName : states) {
            const QString which = QString::fromLatin1(stateName);
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(which, theme.name).toStdString());
            // Completes when the editor closes. It stands outside render() because prepare opens
            // the dialog and inspect waits for its end.
            std::optional<Pending<>> editing;
            // The server keeps counting over the rounds, so the refused save is compared with the
            // number from just before it, not with zero.
            const int postsBefore = server.requestCount(QStringLiteral("/v1/gazebos"), "POST");
            const RenderResult result = harness.render(
                screensFixture("GazebosScreenFixture.qml"),
                {.size = QSize(1280, 720),
                 .screenshotName = shotOf(QStringLiteral("gazebo-editor-") + which, theme),
                 .prepare = [&](QQuickItem &root) {
                     stillOverlays(root);
                     // No gazebo is passed, which makes this the editor for a new one. The width
                     // 1280 is handed over separately, and the dialog form is expected for it.
                     editing.emplace(openGazeboEditor(installed->host, pages, *store, 1280));
                     drain();
                     polishAll(root);
                     QQuickItem *dialog = findItem(root, "gazebo-editor");
                     ASSERT_NE(dialog, nullptr);
                     // The dialog's own model is taken from its property, so the values set here
                     // are the ones the form is bound to.
                     auto *editor = dialog->property("model").value<GazeboEditorModel *>();
                     ASSERT_NE(editor, nullptr);
                     if (which == "invalid") {
                         // Three values that just miss: a title of blanks counts as no title,
                         // 10001 is one above the highest position, and 1 is one below the lowest
                         // maximum of 2.
                         editor->setTitle(QStringLiteral("   "));
                         editor->setPosition(QStringLiteral("10001"));
                         editor->setMaximum(QStringLiteral("1"));
                         editor->save();
                     } else if (which == "saving") {
                         editor->setTitle(QStringLiteral("Ретро по пятницам"));
                         editor->setPosition(QStringLiteral("4"));
                         editor->setMaximum(QStringLiteral("12"));
                         // The hold comes before save(), otherwise the answer could arrive and
                         // close the dialog before it is drawn.
                         server.hold(QStringLiteral("/v1/gazebos"));
                         editor->save();
                         ASSERT_TRUE(server.waitForHeld(1, QStringLiteral("/v1/gazebos")));
                     }
                     drain();
                 },
                 .inspect = [&](QQuickItem &root) {
                     QQuickWindow &window = *root.window();
                     QQuickItem *dialog = findItem(root, "gazebo-editor");
                     ASSERT_NE(dialog, nullptr);
                     auto *editor = dialog->property("model").value<GazeboEditorModel *>();
                     // The form is 420 wide inside the dialog's padding of 20.
                     EXPECT_EQ(sceneRect(dialog).width(), 460);
                     if (which == "dialog") {
                         EXPECT_EQ(accessibleName(dialog), QStringLiteral("Новая беседка"));
                         // Tab: title, description, position, maximum, the switch, "Отмена",
                         // "Сохранить".
                         const char *order[] = {"gazebo-description", "gazebo-position",
                                                "gazebo-max", "gazebo-screen-sharing-enabled",
                                                "gazebo-editor-cancel", "gazebo-editor-save"};
                         // The list starts with the description because the title has the focus at
                         // the beginning, and the first Tab leaves it. Each pass sends one Tab, so
                         // the order in the array is the order under test.
                         for (const char *key : order) {
                             sendKey(window, Qt::Key_Tab);
                             QQuickItem *focused = window.activeFocusItem();
                             ASSERT_NE(focused, nullptr) << key;
                             QQuickItem *expected = findItem(root, key);
                             ASSERT_NE(expected, nullptr) << key;
                             // The focus may sit on an item inside the field, so the search goes
                             // up through the parents until it meets the expected one.
                             bool inside = false;
                             for (QQuickItem *at = focused; at; at = at->parentItem())
                                 inside = inside || at == expected;
                             EXPECT_TRUE(inside) << key << " has "
                                                 << focused->objectName().toStdString();
                         }
                         // Escape closes it.
                         sendKey(window, Qt::Key_Escape);
                         EXPECT_TRUE(editing->waitDone());
                     } else if (which == "invalid") {
                         EXPECT_EQ(editor->titleError(), QStringLiteral("Введите название"));
                         EXPECT_EQ(editor->positionError(),
                                   QStringLiteral("Введите число от 0 до 10000"));
                         EXPECT_EQ(editor->maximumError(),
                                   QStringLiteral("Введите число от 2 до 500"));
                         // The same number as before shows that the values were refused without
                         // asking the server.
                         EXPECT_EQ(server.requestCount(QStringLiteral("/v1/gazebos"), "POST"),
                                   postsBefore);
                         // A refused save leaves the dialog open, so it is closed explicitly for
                         // the pending call to finish.
                         editor->cancel();
                         EXPECT_TRUE(editing->waitDone());
                     } else {
                         EXPECT_TRUE(editor->saving());
                         EXPECT_EQ(editor->saveLabel(), QStringLiteral("Сохранение…"));
                         // Escape does nothing while saving.
                         sendKey(window, Qt::Key_Escape);
                         drain();
                         // The server still holds the request here, so a finished call would mean
                         // that Escape had closed the dialog in the middle of the save.
                         EXPECT_FALSE(editing->isDone());
                         // With the answer let through, the save completes and closes the dialog
                         // by itself, without a further key.
                         server.release(QStringLiteral("/v1/gazebos"));
                         EXPECT_TRUE(editing->waitDone());
                     }
                 }});
            ASSERT_TRUE(result.ok()) << result.report().toStdString();
            settle();
        }
    }
    // The saved one is on the server.
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/gazebos"), "POST"), 2);
}

// Draws the page directly, with a model made by the test in place of the opener. An existing
// gazebo is edited, so its saved title is already valid and Enter can save without typing.
TEST_F(GazeboEditorRender, PageOfANarrowWindow)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    const QString planningId = add(QStringLiteral("Планёрка"), 1);
    load();
    for (const Themed &theme : kThemes) {
        SCOPED_TRACE(theme.name);
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        // Made anew for each theme, because the round ends with the editor closed. It is declared
        // before render(), so it outlives the page that uses it.
        GazeboEditorModel editor(*store, store->gazebo(planningId), true);
        const RenderResult result = harness.render(
            QStringLiteral("qrc:/Quillora/features/gazebos/screens/GazeboEditorPage.qml"),
            {.size = QSize(480, 800),
             .initialProperties = {{QStringLiteral("model"),
                                    QVariant::fromValue<QObject *>(&editor)}},
             .screenshotName = shotOf(QStringLiteral("gazebo-editor-page"), theme),
             .inspect = [&](QQuickItem &root) {
                 QQuickItem *save = findItem(root, "gazebo-editor-save");
                 ASSERT_TRUE(save && save->isVisible());
                 EXPECT_EQ(accessibleName(save), QStringLiteral("Сохранить"));
                 // The button must begin no lower than 56, the height at which the bodies of the
                 // list start below the bar.
                 EXPECT_LE(sceneRect(save).top(), 56);
                 // The pill stands inside the window, 16 from its edge.
                 EXPECT_EQ(sceneRect(save).right(), 480 - 16);
                 EXPECT_EQ(accessibleName(&root), QStringLiteral("Редактировать беседку"));
                 QQuickWindow &window = *root.window();
                 QSignalSpy closings(&editor, &GazeboEditorModel::closed);
                 // Enter in a one-line field saves; Escape waits while it saves, then the
                 // page closes with the save.
                 const QString path = QStringLiteral("/v1/gazebos/") + planningId;
                 // The path contains the id, so the hold applies to the request for this gazebo.
                 // It is set before Enter, or the save could finish before Escape is tried.
                 server.hold(path);
                 // The title has the focus from the start.
                 QQuickItem *title = findItem(root, "gazebo-title");
                 ASSERT_NE(title, nullptr);
                 EXPECT_TRUE(focusWithin(window, title));
                 sendKey(window, Qt::Key_Return);
                 ASSERT_TRUE(server.waitForHeld(1, path));
                 EXPECT_TRUE(editor.saving());
                 sendKey(window, Qt::Key_Escape);
                 drain();
                 // The signal is counted and not just waited for: at this point zero proves that
                 // Escape was ignored, and one after the release proves that the save closed the
                 // page.
                 EXPECT_EQ(closings.count(), 0);
                 server.release(path);
                 EXPECT_TRUE(runUntil([&] { return closings.count() == 1; }));
             }});
        ASSERT_TRUE(result.ok()) << result.report().toStdString();
    }
}

class GazeboInviteSheetRender : public GazebosScreensRender {
protected:
    // Adds count people to the server and puts the first excludedFirst of them on the list of
    // those not to offer. people(6, 1) leaves "p001" to "p005"; people(3, 3) leaves nobody.
    void people(int count, int excludedFirst)
    {
        const char *names[] = {"Борис Иванов", "Вера Кузнецова", "Глеб Орлов", "Дарья Морозова",
                               "Егор Соколов", "Жанна Волкова"};
        const char *presence[] = {"online", "online", "away", "busy", "offline", "offline"};
        for (int i = 0; i < count; ++i) {
            // The number is padded with zeros to three digits, so 7 becomes "p007" and the ids
            // sort like the numbers.
            const QString id = QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0'));
            // The first six have a name and a presence of their own, the rest get a numbered name
            // and are offline. The same index reads both arrays, so they must keep the same
            // length.
            const bool named = i < int(std::size(names));
            users.addUser(id,
                          named ? QString::fromUtf8(names[i])
                                : QStringLiteral("Коллега %1").arg(i, 3, 10, QLatin1Char('0')),
                          {},
                          Json{{"presence",
                                Json{{"status", named ? presence[i] : "offline"},
                                     {"lastSeenAt", toStd(formatIso8601(h.clock.now() - 2h))}}}});
            if (i < excludedFirst)
                excluded << id;
        }
    }
    void settleUsers()
    {
        // An answered request may lead to another one, so waiting once is not enough. Up to four
        // such steps are followed. A failed wait leaves this helper, not the calling test.
        for (int round = 0; round < 4; ++round) {
            ASSERT_TRUE(runUntil([&] { return http.inFlightCount() == 0; }));
            drain();
        }
    }

    // A reference to the state behind the server's user routes: what is added here is what the
    // next listing returns.
    FakeUsersState &users = installUsersRoutes(server);
    HttpUsersApi usersApi{server.baseUrl(), http, h.clock};
    QString session = fakeSessions(server).issue(QStringLiteral("u1"));
    // The API object, the session and the clock must be declared above this line, since members
    // are built in that order. The lambda reads session when it is called, not when it is made.
    UserDirectoryStore directory{usersApi, [] {}, h.rt(), [this] { return session; }, h.clock};
    FakeInvitationCall call;
    // Takes the fake call by reference, so call has to stay declared before it.
    GazeboInvitationController invitations{api, [this] { return token; }, call};
    QSet<QString> excluded;
};

TEST_F(GazeboInviteSheetRender, ListStalePageErrorLoadingAndEmpty)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    // The stale state last: it ends the realtime connection for good.
    const char *states[] = {"loading", "list", "page-error", "empty", "stale"};
    // The states form the outer loop so that "stale" comes last for both themes. With the loops
    // swapped, the first theme would end the connection before the second had shown its other
    // states.
    for (const char *stateName : states) {
        const QString which = QString::fromLatin1(stateName);
        for (const Themed &theme : kThemes) {
            AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(which, theme.name).toStdString());
            // The stale listing stays as the closed connection left it for the second theme.
            const bool alreadyStale =
                which == "stale" && h.rt().status() != RealtimeStatus::Ready;
            // In the second theme of "stale" the connection is already gone, so people, exclusions
            // and directory keep what the first theme left. In the other rounds everything is
            // cleared and filled again.
            if (!alreadyStale) {
                users.users.clear();
                excluded.clear();
                directory.clear();
                // With 120 people and the first 110 excluded, "p110" to "p119" remain, too far
                // back to be offered before a further page arrives. That page is made to fail, so
                // the sheet shows both the empty text and the error.
                if (which == "page-error")
                    people(120, 110);
                else if (which == "empty")
                    people(3, 3);
                else
                    people(6, 1);
            }
            std::optional<Pending<>> loading;
            if (!alreadyStale && which == "loading") {
                server.hold(QStringLiteral("/v1/users"));
                loading.emplace(directory.load());
                ASSERT_TRUE(server.waitForHeld(1, QStringLiteral("/v1/users")));
            } else if (!alreadyStale) {
                // Loaded completely before the sheet opens. The failure for "page-error" is set
                // afterwards, or it would hit this first request instead of the next page.
                test::waitFor(directory.load());
                // The next page fails once the sheet asks for it.
                if (which == "page-error")
                    server.failNext(QStringLiteral("/v1/users"), 500);
            }
            // Closed after the directory has been loaded, so the people are still listed while
            // their presence is no longer kept up to date.
            if (which == "stale" && h.rt().status() == RealtimeStatus::Ready)
                h.socket().closeFromServer(1006);
            // Three layers: the outer optional is empty until the sheet opens, value() is empty
            // until the sheet is done, and the innermost optional is empty when nobody was picked.
            std::optional<Pending<std::optional<QString>>> picking;
            const RenderResult result = harness.render(
                screensFixture("GazebosScreenFixture.qml"),
                {.size = QSize(1280, 720),
                 .screenshotName = shotOf(QStringLiteral("gazebo-invite-sheet-") + which, theme),
                 .prepare = [&](QQuickItem &root) {
                     stillOverlays(root);
                     // The callback gets its own copy of the ids, so it does not depend on the
                     // fixture's set while the sheet is open.
                     const QSet<QString> ids = excluded;
                     picking.emplace(pickGazeboInvitee(GazeboInviteServices{
                         installed->host, directory, h.clock, invitations, nullptr,
                         [ids] { return ids; }}));
                     drain();
                     // In the "loading" state the server holds a request on purpose. Waiting for
                     // no request in flight would then run into its limit and fail.
                     if (which != "loading")
                         settleUsers();
                     polishAll(root);
                 },
                 .inspect = [&](QQuickItem &root) {
                     QQuickWindow &window = *root.window();
                     QQuickItem *sheet = findItem(root, "gazebo-invite-sheet");
                     ASSERT_NE(sheet, nullptr);
                     EXPECT_EQ(sheet->height(), 480);
                     EXPECT_EQ(accessibleName(sheet), QStringLiteral("Пригласить в беседку"));
                     QQuickItem *search = findItem(root, "gazebo-invite-search");
                     ASSERT_NE(search, nullptr);
                     EXPECT_TRUE(focusWithin(window, search));
                     QQuickItem *empty = findItem(root, "gazebo-invite-empty");
                     QQuickItem *note = findItem(root, "gazebo-invite-presence-stale");
                     QQuickItem *error = findItem(root, "gazebo-invite-page-error");
                     // All three items are there in each state and just their visibility changes,
                     // so they are asserted once and may be used freely below.
                     ASSERT_TRUE(empty && note && error);
                     EXPECT_EQ(note->isVisible(), which == "stale");
                     EXPECT_EQ(error->isVisible(), which == "page-error");
                     if (which == "loading") {
                         EXPECT_EQ(empty->property("text").toString(), QStringLiteral("Загрузка…"));
                     } else if (which == "empty" || which == "page-error") {
                         // A failed page with nobody to offer counts as empty too, so the text and
                         // the error stand together.
                         EXPECT_TRUE(empty->isVisible());
                         EXPECT_EQ(empty->property("text").toString(),
                                   QStringLiteral("Некого пригласить"));
                     }
                     if (which == "page-error")
                         EXPECT_EQ(accessibleName(findItem(root, "gazebo-invite-retry")),
                                   QStringLiteral("Повторить"));
                     if (which == "list" || which == "stale") {
                         // Down moves into the list; Enter picks the colleague there.
                         QQuickItem *first = findItem(root, "gazebo-invite-user-p001");
                         // "p000" is excluded, so "p001" is the first person on offer.
                         ASSERT_TRUE(first && first->isVisible());
                         // The focus is still in the search field. Without Down, Enter would be
                         // pressed there and not on a person.
                         sendKey(window, Qt::Key_Down);
                         sendKey(window, Qt::Key_Return);
                         ASSERT_TRUE(picking->waitDone());
                         // Both layers must hold a value: the sheet has finished, and it has
                         // finished with a person.
                         EXPECT_TRUE(picking->value().has_value() && picking->value()->has_value());
                     } else {
                         sendKey(window, Qt::Key_Escape);
                         ASSERT_TRUE(picking->waitDone());
                         ASSERT_TRUE(picking->value().has_value());
                         // Closing with Escape is a finished call with an empty choice, which
                         // differs from a call that has not finished.
                         EXPECT_EQ(*picking->value(), std::nullopt);
                     }
                 }});
            // The held listing is let through after the picture and awaited before the next round
            // clears the directory. This happens before the result is asserted, so a failed render
            // does not skip it.
            if (loading) {
                server.release(QStringLiteral("/v1/users"));
                ASSERT_TRUE(loading->waitDone());
            }
            settleUsers();
            ASSERT_TRUE(result.ok()) << result.report().toStdString();
        }
    }
}

} // namespace
