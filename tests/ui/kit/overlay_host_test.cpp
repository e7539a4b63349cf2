// The overlay service: requests become rows for the QML layer, answers come back as results,
// desktop action menus run the chosen handler after closing. And the scripted fake.

#include "fake_clock.h"
#include "ui/kit/overlay_host.h"
#include "event_loop.h"
#include "fake_overlays.h"

#include <QAbstractItemModelTester>
#include <QJSEngine>

#include <gtest/gtest.h>

using namespace quillora;

namespace {

// An invalid index or a missing value turns into an empty map, so a wrong row shows up as absent
// keys in the expectations, not as a crash.
QVariantMap payloadAt(const OverlayRequestModel &model, int row)
{
    return model.data(model.index(row), OverlayRequestModel::DataRole).toMap();
}

// Tests know a request by its row, while finish and dismiss take an id. Rows shift as requests
// end, so the id is looked up right before each answer.
int idAt(const OverlayRequestModel &model, int row)
{
    return model.data(model.index(row), OverlayRequestModel::IdRole).toInt();
}

} // namespace

TEST(DesktopActionMenu, AnchorMovesAboveByTheEstimatedHeight)
{
    const QPointF at(100, 500);
    // Without the upward flag the point comes back unchanged, whatever the item count.
    EXPECT_EQ(desktopActionMenuAnchor(at, 3, {}, false), at);
    // 38 x 3 + 16 + 8 = 138.
    EXPECT_EQ(desktopActionMenuAnchor(at, 3, {}, true), QPointF(100, 362));
    // Leading entries count their own heights: an item 48, a divider 16.
    const QList<MenuEntry> leading{MenuEntry::item(1, QStringLiteral("A")), MenuEntry::divider()};
    // Two rows give 76, the leading item 48 and the divider 16; the last 16 is the menu's own
    // fixed part, for 156 in all.
    EXPECT_EQ(desktopActionMenuHeight(2, leading), 38 * 2 + 48 + 16 + 16);
    // The anchor rises by the height plus a gap of 8, so y becomes 500 - 156 - 8 = 336, and x
    // stays.
    EXPECT_EQ(desktopActionMenuAnchor(at, 2, leading, true), QPointF(100, 500 - 156 - 8));
}

TEST(OverlayHost, ModalAndConfirmAnswersComeFromTheLayer)
{
    FakeClock clock;
    OverlayHost host(clock);
    // The tester follows the model's signals and aborts on a broken model contract. It is attached
    // before the first request, so the row insertions and removals below are checked too.
    QAbstractItemModelTester tester(host.requests(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto &model = host.requestModel();

    // Neither task is awaited yet, so both requests stay pending and their rows can be examined
    // side by side, in the order they were made.
    auto modal = host.open({QUrl(QStringLiteral("qrc:/x.qml")), {{"a", 1}},
                            PaneModalPlacement::Bottom, true});
    auto confirm = host.confirm({QStringLiteral("Удалить группу?"), QStringLiteral("Нельзя вернуть"),
                                 QStringLiteral("Удалить"), QStringLiteral("Отмена"), true});
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.kindOf(idAt(model, 0)), QStringLiteral("modal"));
    EXPECT_EQ(payloadAt(model, 0).value("placement").toString(), QStringLiteral("bottom"));
    EXPECT_TRUE(payloadAt(model, 0).value("inPane").toBool());
    EXPECT_EQ(payloadAt(model, 1).value("confirmLabel").toString(), QStringLiteral("Удалить"));

    // The later row is answered first. The modal therefore keeps row 0, and the lookup by row
    // below still finds it.
    host.finish(idAt(model, 1), true);
    EXPECT_TRUE(test::waitFor(std::move(confirm)));
    host.dismiss(idAt(model, 0));
    // Dismissing ends the modal's task with an empty optional, which tells it apart from an answer
    // that carries a value.
    EXPECT_FALSE(test::waitFor(std::move(modal)).has_value());
    EXPECT_EQ(model.rowCount(), 0);
    host.dismiss(12345); // unknown ids are ignored
}

TEST(OverlayHost, ContextMenuAnswersTheChosenEntrysValue)
{
    FakeClock clock;
    OverlayHost host(clock);
    const auto &model = host.requestModel();
    const QList<MenuEntry> entries{MenuEntry::item(QStringLiteral("pin"), QStringLiteral("Закрепить")),
                                   MenuEntry::divider(),
                                   MenuEntry::item(QStringLiteral("delete"), QStringLiteral("Удалить"),
                                                   0xE18E, true)};
    auto chosen = host.showContextMenu({10, 20}, entries);
    ASSERT_EQ(model.rowCount(), 1);
    const QVariantList shown = payloadAt(model, 0).value("entries").toList();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_TRUE(shown[1].toMap().value("divider").toBool());
    // The layer answers with a position in the entry list, dividers included: 0 is pin, 1 the
    // divider, 2 delete. The host turns that position into the entry's value, so the caller
    // receives "delete" and not 2.
    host.finish(idAt(model, 0), 2);
    EXPECT_EQ(test::waitFor(std::move(chosen)), QVariant(QStringLiteral("delete")));

    // A divider or an index out of range is no choice.
    auto none = host.showContextMenu({0, 0}, entries);
    // Row 0 is the new menu because the first one's row went away when it was answered. Position 1
    // is the divider, which has no value to return.
    host.finish(idAt(model, 0), 1);
    EXPECT_FALSE(test::waitFor(std::move(none)).has_value());
}

TEST(OverlayHost, DesktopActionMenuRunsTheChosenItemAfterClosing)
{
    FakeClock clock;
    OverlayHost host(clock);
    const auto &model = host.requestModel();

    // Nothing to show: completes at once, no row.
    test::waitFor(host.showDesktopActionMenu({}, {5, 5}));
    EXPECT_EQ(model.rowCount(), 0);

    int photos = 0;
    int removed = 0;
    // Set from inside the handler, since checking the model after the wait could not tell whether
    // the row went before or after the handler ran.
    bool rowGoneWhenRun = false;
    QList<DesktopActionMenuItem> items{
        {0xE12D, QStringLiteral("Файл"), [&] { ++photos; }, false},
        {0xE18E, QStringLiteral("Удалить"), [&] {
             ++removed;
             rowGoneWhenRun = model.rowCount() == 0;
         }, true}};
    auto menu = host.showDesktopActionMenu(items, {200, 400}, true);
    ASSERT_EQ(model.rowCount(), 1);
    // Two rows make a height of 38 * 2 + 16 = 92; with the gap of 8 the menu's y is 400 - 92 - 8 =
    // 300.
    EXPECT_EQ(payloadAt(model, 0).value("y").toDouble(), 400 - (38 * 2 + 16) - 8);
    // With no leading entries, the answered position is directly the index in items, so 1 runs the
    // second handler.
    host.finish(idAt(model, 0), 1);
    test::waitFor(std::move(menu));
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(photos, 0);
    EXPECT_TRUE(rowGoneWhenRun);

    // Dismissed: nothing runs.
    auto dismissed = host.showDesktopActionMenu(items, {0, 0});
    host.dismiss(idAt(model, 0));
    test::waitFor(std::move(dismissed));
    // The single run counted here is the earlier removal; the sum would grow if either handler ran
    // on dismissal.
    EXPECT_EQ(removed + photos, 1);
}

TEST(OverlayHost, ALeadingEntrysPickFromTheScriptLayerReachesItsHandler)
{
    FakeClock clock;
    OverlayHost host(clock);
    const auto &model = host.requestModel();
    QJSEngine engine;
    // An object without a parent that is wrapped by newQObject belongs to the script engine by
    // default, and the garbage collector could then delete this stack object. Ownership is fixed
    // before the wrapping. The engine is declared after the host, so it is destroyed first.
    QJSEngine::setObjectOwnership(&host, QJSEngine::CppOwnership);
    engine.globalObject().setProperty(QStringLiteral("host"), engine.newQObject(&host));

    QVariant pickedValue;
    int rowsRun = 0;
    MenuEntry strip;
    // The entry is disabled and still has a handler: a disabled entry cannot be chosen as a plain
    // row, yet an answer naming its index with a value must reach onPicked.
    strip.enabled = false;
    strip.onPicked = [&](const QVariant &value) { pickedValue = value; };
    const QList<DesktopActionMenuItem> items{
        {0xE22A, QStringLiteral("Ответить"), [&] { ++rowsRun; }, false}};
    auto menu = host.showDesktopActionMenu(items, {10, 10}, false, {strip, MenuEntry::divider()});
    ASSERT_EQ(model.rowCount(), 1);
    // The layer answers with a script object, exactly as its menu's `picked` handler does.
    const QJSValue answered = engine.evaluate(
        QStringLiteral("host.finish(%1, { index: 0, value: \"👍\" })").arg(idAt(model, 0)));
    // A script error would mean that the menu was not answered, so the test stops before waiting
    // on it.
    ASSERT_FALSE(answered.isError()) << answered.toString().toStdString();
    test::waitFor(std::move(menu));
    // Index 0 falls on the leading strip, so its handler gets the value from the script object and
    // no item's handler runs.
    EXPECT_EQ(pickedValue, QVariant(QStringLiteral("👍")));
    EXPECT_EQ(rowsRun, 0);

    // A plain index from the script layer still runs its row.
    auto again = host.showDesktopActionMenu(items, {10, 10}, false, {strip, MenuEntry::divider()});
    // Positions count the leading entries first: 0 is the strip, 1 the divider, so 2 is the first
    // of items.
    engine.evaluate(QStringLiteral("host.finish(%1, 2)").arg(idAt(model, 0)));
    test::waitFor(std::move(again));
    EXPECT_EQ(rowsRun, 1);
}

TEST(OverlayHost, PendingRequestsEndWithNoneWhenTheHostGoes)
{
    FakeClock clock;
    // Held by pointer so that the host can be destroyed while the task it returned is still alive.
    // The clock is declared earlier and outlives it.
    auto host = std::make_unique<OverlayHost>(clock);
    auto modal = host->open({});
    host.reset();
    // The wait starts after the host is gone, so the answer has to come from its destruction.
    EXPECT_FALSE(test::waitFor(std::move(modal)).has_value());
}

TEST(FakeOverlays, ScriptsHeldAnswersAndRecords)
{
    test::FakeOverlays overlays;
    // A scripted answer serves one request: the first confirm takes true, the second has nothing
    // left and gets false. Both are recorded.
    overlays.scriptConfirm(true);
    EXPECT_TRUE(test::waitFor(overlays.confirm({QStringLiteral("Выйти?")})));
    EXPECT_FALSE(test::waitFor(overlays.confirm({QStringLiteral("Ещё раз?")})));
    EXPECT_EQ(overlays.confirms().size(), 2);

    overlays.scriptContextMenu(QVariant(7));
    EXPECT_EQ(test::waitFor(overlays.showContextMenu({}, {})), QVariant(7));

    int chosen = 0;
    // The fake picks by label instead of position and runs that item's handler before its task
    // completes.
    overlays.scriptActionMenu(QStringLiteral("Файл"));
    test::waitFor(overlays.showDesktopActionMenu(
        {{0xE12D, QStringLiteral("Файл"), [&] { ++chosen; }, false}}, {}, false, {}));
    EXPECT_EQ(chosen, 1);

    overlays.holdAnswers(true);
    auto modal = overlays.open({QUrl(QStringLiteral("qrc:/Dialog.qml"))});
    // Lets queued work run, to show that the held request stays open until answerModal supplies
    // its result.
    test::drain();
    EXPECT_EQ(overlays.openCount(), 1);
    overlays.answerModal(QVariant(QStringLiteral("ok")));
    EXPECT_EQ(test::waitFor(std::move(modal)), QVariant(QStringLiteral("ok")));

    int retried = 0;
    overlays.showToast(QStringLiteral("Не отправлено"), AppToastTone::Failure,
                       {QStringLiteral("Повторить"), [&] { ++retried; }});
    // Stops the test on a null toast, since the next line dereferences it.
    ASSERT_NE(overlays.lastToast(), nullptr);
    EXPECT_EQ(overlays.lastToast()->tone, AppToastTone::Failure);
    // The toast's action runs on this press, not when the toast is shown.
    overlays.pressLastToastAction();
    EXPECT_EQ(retried, 1);
}
