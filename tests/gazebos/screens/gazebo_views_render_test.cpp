// The small gazebo views drawn in both themes at 1280 x 720: the call button's states, the
// switch dialog (also at 480 x 800) with its keyboard rules, the invitation card's eight states,
// the presence strips with the group action over a real gazebo store, and the recording marks.

#include "../../ui/kit/kit_render_support.h"
#include "../../ui/kit/render_input.h"
#include "fake_clock.h"
#include "features/gazebos/domain/gazebo_recording_source.h"
#include "features/gazebos/presentation/gazebo_call_switch_confirmation.h"
#include "features/gazebos/presentation/gazebo_invitation_card_state.h"
#include "features/gazebos/presentation/gazebo_recording_indicator_model.h"
#include "gazebos/data/gazebo_store_fixture.h"
#include "render_harness.h"
#include "ui/kit/overlay_host.h"
#include "ui/kit/qml_types/app_theme.h"
#include "ui/kit/qml_types/ui_kit.h"

#include <QAccessible>
#include <QFont>
#include <QQuickItem>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

// The directory macro must expand to a string literal, because the slash is joined to it at
// compile time. "CallActionFixture.qml" becomes that directory, a slash and the name.
// QLatin1String is enough for the plain Latin file names passed here.
QString gazeboFixture(const char *name)
{
    return QStringLiteral(QUILLORA_GAZEBO_TEST_QML_DIR "/") + QLatin1String(name);
}

// Base and suffix are joined first, then a dash and the theme name: "gazebo-call-switch-dialog"
// with "-narrow" gives "gazebo-call-switch-dialog-narrow-" plus the theme. Without the theme part
// both rounds of a theme loop would ask for the same picture name.
QString shot(const char *base, const Themed &theme, const char *suffix = "")
{
    return pictureName(QStringLiteral("%1%2-%3").arg(QLatin1String(base), QLatin1String(suffix),
                                                     QLatin1String(theme.name)));
}

// One table drives three buttons through size, label and accessibility checks while the scene is
// live. Their rectangles are kept, so that the fill can be sampled from the finished picture once
// render() has returned.
TEST(GazeboViewsRender, CallActionStates)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    RenderHarness harness;
    for (const Themed &theme : kThemes) {
        SCOPED_TRACE(theme.name);
        // The harness and its engine serve both rounds, so the brightness has to be set again
        // before each render.
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        // The inspection fills this list and the code after render() reads it, since the pixels
        // come from the result. It lives inside the loop so that the second theme does not add to
        // the rectangles of the first.
        QList<QRectF> pills;
        const RenderResult result = harness.render(
            gazeboFixture("CallActionFixture.qml"),
            {.size = QSize(1280, 720),
             .screenshotName = shot("gazebo-call-action-states", theme),
             .inspect = [&](QQuickItem &root) {
                 // The disabled button shares its size and label with the join button and differs
                 // in the enabled flag, so the flag alone must account for its description and for
                 // its not reacting.
                 const struct {
                     const char *key;
                     QSizeF size;
                     bool enabled;
                     const char *name;
                 } buttons[] = {
                     {"action-join", {148, 44}, true, "Подключиться"},
                     {"action-hangup", {44, 44}, true, "Покинуть беседку"},
                     {"action-disabled", {148, 44}, false, "Подключиться"},
                 };
                 QQuickWindow &window = *root.window();
                 for (const auto &b : buttons) {
                     SCOPED_TRACE(b.key);
                     QQuickItem *button = findItem(root, b.key);
                     // An ASSERT in this lambda leaves the lambda, not the test. The code after
                     // render() still runs, which is why the number of pills is asserted there
                     // before they are read by index.
                     ASSERT_NE(button, nullptr);
                     // The size is measured on an inner item of the button, in scene coordinates,
                     // and the same rectangle is later used to place the pixel sample.
                     QQuickItem *sized = findIn(button, QStringLiteral("gazebo-call-action-size"));
                     ASSERT_NE(sized, nullptr);
                     EXPECT_EQ(sceneRect(sized).size(), b.size);
                     EXPECT_EQ(button->isEnabled(), b.enabled);
                     EXPECT_EQ(button->property("label").toString(), QString::fromUtf8(b.name));
                     // The interface belongs to Qt's accessibility cache, so the test must not
                     // delete it. The query returns null for an object that has no interface.
                     QAccessibleInterface *node = QAccessible::queryAccessibleInterface(button);
                     ASSERT_NE(node, nullptr);
                     EXPECT_EQ(node->role(), QAccessible::Button);
                     EXPECT_EQ(node->text(QAccessible::Name), QString::fromUtf8(b.name));
                     // Qt Quick 6.4 reports no disabled state for its items: the button
                     // says it in its description instead.
                     EXPECT_EQ(node->text(QAccessible::Description),
                               b.enabled ? QString() : QStringLiteral("Недоступно"));
                     // The join label and the hang-up symbol: one shows, the other is gone.
                     const bool join = b.size.width() == 148;
                     // The expected width tells the two modes apart: 148 means label opacity 1 and
                     // symbol opacity 0, 44 means the reverse. The disabled button is 148 wide and
                     // so counts as join. The comparison is exact, so a fade still under way would
                     // fail here.
                     EXPECT_EQ(findIn(button, "gazebo-call-action-join-label")->opacity(), join ? 1 : 0);
                     EXPECT_EQ(findIn(button, "gazebo-call-action-hangup-icon")->opacity(), join ? 0 : 1);
                     pills.append(sceneRect(sized));
                 }
                 // Pressing grows the button; without an action nothing happens.
                 QQuickItem *join = findItem(root, "action-join");
                 QSignalSpy clicks(join, SIGNAL(clicked()));
                 // The press passes LeftButton and the release NoButton, as in Qt's own mouse
                 // events, where the button just let go no longer counts as held.
                 mouse(window, QEvent::MouseButtonPress, centreOf(join), Qt::LeftButton);
                 // The release is sent once the scale has reached 1.06, so growing and shrinking
                 // are seen as two separate steps. The exact comparison needs the animation to end
                 // precisely on its target value.
                 EXPECT_TRUE(runUntil([&] { return join->scale() == 1.06; }, 5'000));
                 mouse(window, QEvent::MouseButtonRelease, centreOf(join), Qt::NoButton);
                 EXPECT_EQ(clicks.count(), 1);
                 EXPECT_TRUE(runUntil([&] { return join->scale() == 1.0; }, 5'000));
                 QQuickItem *disabled = findItem(root, "action-disabled");
                 // The string form SIGNAL(clicked()) is needed because the button is known here
                 // just as a QQuickItem, and the signal is looked up by name at run time.
                 QSignalSpy none(disabled, SIGNAL(clicked()));
                 mouse(window, QEvent::MouseButtonPress, centreOf(disabled), Qt::LeftButton);
                 // When nothing should happen there is no condition to wait for, so drain() stands
                 // where the join button has runUntil().
                 drain();
                 EXPECT_EQ(disabled->scale(), 1.0);
                 mouse(window, QEvent::MouseButtonRelease, centreOf(disabled), Qt::NoButton);
                 EXPECT_EQ(none.count(), 0);
                 // Enter presses it from the keyboard.
                 join->forceActiveFocus();
                 sendKey(window, Qt::Key_Return);
                 // The spy has been counting since before the mouse click, so the click and the
                 // Enter key together make 2.
                 EXPECT_EQ(clicks.count(), 2);
             }});
        ASSERT_TRUE(result.ok()) << result.report().toStdString();
        // The fill inside the right end, away from the label and the symbol: green for join
        // (with or without an action), red for hang-up.
        ASSERT_EQ(pills.size(), 3);
        // In the order of the button table: join, hang-up, disabled. The disabled one is expected
        // to be green because it is in join mode.
        const bool green[] = {true, false, true};
        for (int i = 0; i < 3; ++i) {
            const QRectF pill = pills.at(i);
            // The sample lies 8 left of the right end at half height: for the 44 wide pill that is
            // 36 from its left end. Scene coordinates are used directly as pixel positions, so the
            // picture must have one pixel per scene unit.
            const QColor sampled = QColor::fromRgb(
                result.pixel(int(pill.right() - 8), int(pill.center().y())));
            SCOPED_TRACE(sampled.name().toStdString());
            // Comparing two channels instead of an exact colour lets the same check serve both
            // themes.
            if (green[i])
                EXPECT_GT(sampled.green(), sampled.red());
            else
                EXPECT_GT(sampled.red(), sampled.green());
        }
    }
}

// The mode changes on a live button, and two waits follow the width of the pill: first somewhere
// between the two sizes, then at the small one. A jump straight from 148 to 44 would fail the
// first wait.
TEST(GazeboViewsRender, CallActionModeChangeShrinksThePill)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    RenderHarness harness;
    AppTheme::forEngine(harness.engine())->showBrightness(Brightness::Light);
    const RenderResult result = harness.render(
        gazeboFixture("CallActionFixture.qml"),
        {.size = QSize(1280, 720),
         .screenshotName = pictureName(QStringLiteral("GazeboViewsRender.mode-change")),
         .inspect = [&](QQuickItem &root) {
             QQuickItem *button = findItem(root, "action-join");
             QQuickItem *sized = findIn(button, QStringLiteral("gazebo-call-action-size"));
             // The property is set by name, because the QML type of the button has no C++ class
             // here.
             button->setProperty("mode", QStringLiteral("hangup"));
             // This wait has to come before the one for 44. Once the pill has arrived there, no
             // width strictly between 44 and 148 would turn up again.
             ASSERT_TRUE(runUntil([&] { return sized->width() < 148 && sized->width() > 44; }, 5'000));
             ASSERT_TRUE(runUntil([&] { return sized->width() == 44; }, 5'000));
             EXPECT_EQ(button->property("label").toString(), QStringLiteral("Покинуть беседку"));
         }});
    ASSERT_TRUE(result.ok()) << result.report().toStdString();
}

// The dialog is opened in prepare, checked and closed in inspect, and its answer is compared after
// render(). The ways of closing it rotate through the rounds, so they are not tied to a theme or a
// size.
TEST(GazeboViewsRender, SwitchDialogInBothThemesAndSizes)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    RenderHarness harness;
    // Built on the harness and declared after it, so it is destroyed first.
    InstalledOverlays installed(harness);
    const struct {
        QSize size;
        const char *suffix;
    } sizes[] = {{QSize(1280, 720), ""}, {QSize(480, 800), "-narrow"}};
    // Return answers false because it presses the focused button, which is "cancel" at that point.
    // The confirm button is reached with the mouse.
    const struct {
        const char *name;
        int key; // 0: the confirm button is clicked
        bool answer;
    } closings[] = {{"escape", Qt::Key_Escape, false}, {"cancel by Enter", Qt::Key_Return, false},
                    {"confirm", 0, true}};
    // Counts on across themes and sizes. With two themes and two sizes the four rounds take
    // escape, cancel, confirm and escape again, so each way of closing occurs at least once.
    int closing = 0;
    for (const Themed &theme : kThemes) {
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        for (const auto &size : sizes) {
            SCOPED_TRACE(QStringLiteral("%1%2").arg(QLatin1String(theme.name), QLatin1String(size.suffix)).toStdString());
            const auto &how = closings[closing++ % std::size(closings)];
            // The question can be asked only once the scene exists, so the pending answer starts
            // out empty and is filled in prepare. It is declared outside render() because the
            // answer is read after it.
            std::optional<Pending<bool>> asked;
            const RenderResult result = harness.render(
                gazeboFixture("OverlayBackdrop.qml"),
                {.size = size.size,
                 .screenshotName = shot("gazebo-call-switch-dialog", theme, size.suffix),
                 .prepare = [&](QQuickItem &root) {
                     stillOverlays(root);
                     // The first title contains the text "{target}" on purpose for this check: it
                     // must reach the message unchanged. Filling in the first title and then
                     // replacing "{target}" in the whole text would put the second title inside
                     // the first.
                     asked.emplace(showGazeboCallSwitchConfirmation(
                         installed.host, QStringLiteral("Планёрка {target}"),
                         QStringLiteral("Кухня «Север»")));
                     drain();
                 },
                 .inspect = [&](QQuickItem &root) {
                     QQuickWindow &window = *root.window();
                     QQuickItem *message = findItem(root, "gazebo-invitation-switch-message");
                     ASSERT_NE(message, nullptr);
                     // The second title brings its own quotation marks, and the message adds
                     // another pair around them, hence the doubled closing marks.
                     EXPECT_EQ(message->property("text").toString(),
                               QStringLiteral("Вы сейчас в «Планёрка {target}». Завершить его и "
                                              "подключиться к «Кухня «Север»»?"));
                     QQuickItem *cancel = findItem(root, "gazebo-invitation-switch-cancel");
                     QQuickItem *confirm = findItem(root, "gazebo-invitation-switch-confirm");
                     ASSERT_TRUE(cancel && confirm);
                     // The focus starts on the refusing button, so an Enter pressed without
                     // reading leaves the current call alone.
                     EXPECT_TRUE(cancel->hasActiveFocus());
                     const QRectF dialog = sceneRect(findItem(root, "modal-content"));
                     // These bounds matter most at 480 wide, where two buttons side by side have
                     // the least room.
                     EXPECT_LE(sceneRect(cancel).right(), dialog.right());
                     EXPECT_LE(sceneRect(confirm).right(), dialog.right());
                     EXPECT_GE(sceneRect(cancel).left(), dialog.left());
                     // Tab moves to the confirm button and back.
                     sendKey(window, Qt::Key_Tab);
                     EXPECT_TRUE(confirm->hasActiveFocus());
                     sendKey(window, Qt::Key_Backtab);
                     EXPECT_TRUE(cancel->hasActiveFocus());
                     // The focus must be back on "cancel" here, as the Tab round trip above leaves
                     // it. Otherwise Return would press "confirm" and the expected answer false
                     // would be wrong.
                     if (how.key != 0) {
                         sendKey(window, how.key);
                     } else {
                         mouse(window, QEvent::MouseButtonPress, centreOf(confirm), Qt::LeftButton);
                         mouse(window, QEvent::MouseButtonRelease, centreOf(confirm), Qt::NoButton);
                     }
                     // The answer is awaited while the scene is still alive, and how.name in the
                     // message tells which way of closing got stuck.
                     ASSERT_TRUE(asked->waitDone()) << how.name;
                 }});
            ASSERT_TRUE(result.ok()) << result.report().toStdString();
            // value() is empty until an answer has come, and an empty optional equals neither true
            // nor false, so a missing answer cannot pass as a refusal.
            EXPECT_EQ(asked->value(), how.answer) << how.name;
        }
    }
}

// The starting point for the cards: an invitation from "ann" seen by "bob", with ten minutes left
// and no call, error or progress set. A card then changes just the field that makes its state.
GazeboInvitationCardInputs invitationInputs(GazeboInvitationState state, Instant now)
{
    GazeboInvitationCardInputs in;
    in.invitation.invitationId = QStringLiteral("i1");
    in.invitation.gazeboId = QStringLiteral("g1");
    in.invitation.gazeboTitle = QStringLiteral("Планёрка дизайнеров по понедельникам");
    // The inviter's name differs from the sender's name below, so the two stay distinguishable in
    // the card.
    in.invitation.inviterDisplayName = QStringLiteral("Анна");
    in.invitation.expiresAt = now + 10min;
    in.invitation.state = state;
    in.now = now;
    in.senderId = QStringLiteral("ann");
    in.senderName = QStringLiteral("Анна Смирнова");
    in.ownUserId = QStringLiteral("bob");
    in.controllerPresent = true;
    return in;
}

TEST(GazeboViewsRender, InvitationCardInItsEightStates)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    // A fixed instant instead of the real clock keeps the cards the same in each run. The expiry
    // times are counted from it.
    const Instant now = Instant::fromMillis(1'767'225'600'000);
    // Takes a fresh copy of the starting inputs, lets the given function change it and stores the
    // computed card state beside its caption. The copy keeps one card's change from reaching the
    // next, and the auto parameter accepts lambdas of different types.
    const auto make = [&](const char *caption, auto change) {
        GazeboInvitationCardInputs in = invitationInputs(GazeboInvitationState::active, now);
        change(in);
        return QVariantMap{{QStringLiteral("caption"), QString::fromUtf8(caption)},
                           {QStringLiteral("state"), QVariant::fromValue(gazeboInvitationCardState(in))}};
    };
    // The position in this list is the number in "card-0" to "card-7" and in the expectations
    // below, so a card added in the middle shifts both. The last card keeps the state "active" and
    // lies one second past its expiry, so its look has to come from comparing the times.
    const QVariantList cards = {
        make("Своё, действует", [](auto &in) { in.ownUserId = in.senderId; }),
        make("Получателю", [](auto &) {}),
        make("Подключение идёт", [](auto &in) { in.busy = true; }),
        make("Ошибка", [](auto &in) { in.error = QStringLiteral("Нет соединения"); }),
        make("Принято", [](auto &in) { in.acceptedHere = true; }),
        make("В звонке", [](auto &in) { in.inThisCall = true; }),
        make("Отозвано", [](auto &in) { in.invitation.state = GazeboInvitationState::revoked; }),
        make("Истекло", [&](auto &in) { in.invitation.expiresAt = now - 1s; }),
    };
    RenderHarness harness;
    for (const Themed &theme : kThemes) {
        SCOPED_TRACE(theme.name);
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        const auto &palette = AppColorPalette::of(theme.brightness);
        const RenderResult result = harness.render(
            gazeboFixture("InvitationCardsFixture.qml"),
            {.size = QSize(1280, 720),
             .initialProperties = {{QStringLiteral("cards"), cards}},
             .screenshotName = shot("gazebo-invitation-card-states", theme),
             .inspect = [&](QQuickItem &root) {
                 // Three cards offer no button: one's own, the revoked and the expired one. The
                 // busy card keeps its button but disables it, and the accepted card still offers
                 // to connect.
                 const struct {
                     int index;
                     bool button;
                     bool enabled;
                     const char *label;
                 } expected[] = {
                     {0, false, false, ""},
                     {1, true, true, "Подключиться"},
                     {2, true, false, "Подключаем…"},
                     {3, true, true, "Повторить"},
                     {4, true, true, "Подключиться"},
                     {5, true, true, "Вернуться в звонок"},
                     {6, false, false, ""},
                     {7, false, false, ""},
                 };
                 for (const auto &e : expected) {
                     SCOPED_TRACE(e.index);
                     // The temporary byte array lives until the end of the full statement, so the
                     // pointer stays valid during the call.
                     QQuickItem *card = findItem(root, QStringLiteral("card-%1").arg(e.index).toUtf8().constData());
                     ASSERT_NE(card, nullptr);
                     const QRectF frame = sceneRect(card);
                     EXPECT_GE(frame.width(), 240);
                     EXPECT_LE(frame.width(), 360);
                     // The cards share the invitation "i1" and so the same button key. The search
                     // must start at the card, as one from the root could not tell them apart.
                     QQuickItem *button = findIn(card, QStringLiteral("gazebo-invitation-accept-i1"));
                     ASSERT_NE(button, nullptr);
                     // The button exists in all eight cards and is merely hidden where it does not
                     // apply, so a missing item is an error even for those.
                     EXPECT_EQ(button->isVisible(), e.button);
                     if (e.button) {
                         EXPECT_EQ(button->isEnabled(), e.enabled);
                         EXPECT_EQ(button->property("label").toString(), QString::fromUtf8(e.label));
                     }
                     QQuickItem *status = findIn(card, QStringLiteral("gazebo-invitation-status"));
                     ASSERT_NE(status, nullptr);
                     // Only the card with the error, number 3, shows its status in the danger
                     // colour; revoked and expired keep the secondary text colour.
                     EXPECT_EQ(status->property("color").value<QColor>(),
                               e.index == 3 ? palette.danger : palette.textSecondary);
                 }
                 QQuickItem *busy = findItem(root, "card-2");
                 EXPECT_TRUE(findIn(busy, QStringLiteral("gazebo-invitation-progress"))->isVisible());
             }});
        ASSERT_TRUE(result.ok()) << result.report().toStdString();
    }
}

class GazeboPresenceRender : public GazeboStoreFixture {};

TEST_F(GazeboPresenceRender, StripsAndTheGroupAction)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    // Both gazebos are seeded before load(), while the people join after it. They therefore reach
    // the store through deliver() and not through the first listing.
    const QString empty = seed(QStringLiteral("Пустая"), 1);
    const QString busy = seed(QStringLiteral("Занятая"), 2);
    load();
    deliver(state.join(busy, FakeGazebosState::participant("u1", "Анна Смирнова", h.clock.now())));
    deliver(state.join(busy, FakeGazebosState::participant("u2", "Борис", h.clock.now() + 1s)));
    // The picture and the group action depend on these two people, so the test stops here if the
    // store has not taken them in.
    ASSERT_EQ(store->activityFor(busy).size(), 2);

    RenderHarness harness;
    for (const Themed &theme : kThemes) {
        SCOPED_TRACE(theme.name);
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        const RenderResult result = harness.render(
            gazeboFixture("PresenceFixture.qml"),
            {.size = QSize(1280, 720),
             .initialProperties = {{QStringLiteral("store"), QVariant::fromValue<QObject *>(store.get())},
                                   {QStringLiteral("emptyGazebo"), empty},
                                   {QStringLiteral("busyGazebo"), busy}},
             .screenshotName = shot("gazebo-presence-strips", theme),
             .inspect = [&](QQuickItem &root) {
                 // The widths follow from the overlap: at size 30 each further circle adds 21, at
                 // size 22 it adds 15. Three people give 30 + 2 * 21 = 72. Five people give three
                 // faces and the overflow circle, 30 + 3 * 21 = 93, or 22 + 3 * 15 = 67 in the
                 // small size.
                 const struct {
                     int line;
                     int people;
                     double stackWidth;
                     double size;
                 } strips[] = {
                     {0, 1, 30, 30}, {0, 3, 72, 30}, {0, 5, 93, 30},
                     {2, 1, 22, 22}, {2, 3, 52, 22}, {2, 5, 67, 22},
                 };
                 for (const auto &s : strips) {
                     SCOPED_TRACE(QStringLiteral("%1 x %2").arg(s.line).arg(s.people).toStdString());
                     QQuickItem *strip = findItem(root, QStringLiteral("strip-%1-%2").arg(s.line).arg(s.people).toUtf8().constData());
                     ASSERT_NE(strip, nullptr);
                     QQuickItem *stack = findIn(strip, QStringLiteral("gazebo-presence-stack"));
                     EXPECT_EQ(sceneRect(stack).size(), QSizeF(s.stackWidth, s.size));
                     QAccessibleInterface *node = QAccessible::queryAccessibleInterface(strip);
                     ASSERT_NE(node, nullptr);
                     // The spoken name counts everyone present, including those hidden behind the
                     // overflow circle: five people are "5", though three faces show.
                     EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("%1 в беседке").arg(s.people));
                     QQuickItem *overflow = findIn(strip, QStringLiteral("gazebo-presence-overflow"));
                     // Three people still fit, so the circle appears in the rows with five and
                     // reads 5 - 3 = "+2". Its item exists in the other rows too, hidden.
                     EXPECT_EQ(overflow->isVisible(), s.people == 5);
                     if (s.people == 5) {
                         QQuickItem *text = findIn(strip, QStringLiteral("gazebo-presence-overflow-text"));
                         EXPECT_EQ(text->property("text").toString(), QStringLiteral("+2"));
                         EXPECT_EQ(text->property("font").value<QFont>().pixelSize(), s.size > 24 ? 11 : 9);
                         // The overflow circle ends the stack, on top.
                         EXPECT_EQ(sceneRect(overflow).right(), sceneRect(stack).right());
                     }
                 }
                 // The count stands 8 before the stack.
                 QQuickItem *counted = findItem(root, "strip-1-5");
                 QQuickItem *count = findIn(counted, QStringLiteral("gazebo-presence-count"));
                 ASSERT_TRUE(count && count->isVisible());
                 EXPECT_EQ(count->property("text").toString(), QStringLiteral("5"));
                 // The gap is the left edge of the stack minus the right end of the number, taken
                 // as left edge plus implicitWidth. That is the natural width of the text,
                 // whatever width its item has been given.
                 EXPECT_NEAR(sceneRect(findIn(counted, QStringLiteral("gazebo-presence-stack"))).left()
                                 - sceneRect(count).left() - count->implicitWidth(), 8, 0.5);

                 // The group action: the join button while nobody is there, else the strip.
                 QQuickItem *emptyAction = findItem(root, "group-empty");
                 QQuickItem *join = findIn(emptyAction, QStringLiteral("group-gazebo-join"));
                 ASSERT_TRUE(join && join->isVisible());
                 EXPECT_EQ(sceneRect(join).size(), QSizeF(40, 40));
                 // Both halves of the action exist at once and swap visibility, so finding an item
                 // says nothing about which one is shown.
                 EXPECT_FALSE(findIn(emptyAction, QStringLiteral("group-gazebo-participants"))->isVisible());
                 QAccessibleInterface *joinNode = QAccessible::queryAccessibleInterface(join);
                 EXPECT_EQ(joinNode->text(QAccessible::Name), QStringLiteral("Подключиться к беседке"));
                 QQuickItem *busyAction = findItem(root, "group-busy");
                 QQuickItem *people = findIn(busyAction, QStringLiteral("group-gazebo-participants"));
                 ASSERT_TRUE(people && people->isVisible());
                 // Two overlapping faces take 30 + 21 = 51 across, and 8 more makes 59. The height
                 // is 30 + 18 = 48, so the target to click is larger than the faces.
                 EXPECT_EQ(sceneRect(people).size(), QSizeF(30 + 21 + 8, 30 + 18));
                 QAccessibleInterface *peopleNode = QAccessible::queryAccessibleInterface(people);
                 EXPECT_EQ(peopleNode->text(QAccessible::Name), QStringLiteral("2 в беседке. Подключиться"));
                 // The spy watches a signal and nothing joins for real: the click and the Enter
                 // key add up to 2 while the store stays as it was.
                 QSignalSpy joins(busyAction, SIGNAL(join()));
                 QQuickWindow &window = *root.window();
                 mouse(window, QEvent::MouseButtonPress, centreOf(people), Qt::LeftButton);
                 mouse(window, QEvent::MouseButtonRelease, centreOf(people), Qt::NoButton);
                 people->forceActiveFocus();
                 sendKey(window, Qt::Key_Return);
                 EXPECT_EQ(joins.count(), 2);

                 // The first person to join the empty gazebo turns the button into the strip.
                 deliver(state.join(empty, FakeGazebosState::participant("u3", "Вера", h.clock.now())));
                 EXPECT_TRUE(runUntil([&] { return !join->isVisible(); }));
                 EXPECT_TRUE(findIn(emptyAction, QStringLiteral("group-gazebo-participants"))->isVisible());
                 // Leaving also restores the starting state. The store outlives the round, and the
                 // second theme again expects this gazebo to be empty.
                 deliver(state.leave(empty, "u3"));
                 EXPECT_TRUE(runUntil([&] { return join->isVisible(); }));
             }});
        ASSERT_TRUE(result.ok()) << result.report().toStdString();
    }
}

// Reports a recording as active even when startedAt is empty, which is the case the end of the
// test needs.
class FixedRecording final : public GazeboRecordingSource {
public:
    bool recordingActive() const override { return true; }
    std::optional<Instant> recordingStartedAt() const override { return startedAt; }
    // Assigning this notifies nobody; whoever changes it must emit changed() afterwards.
    std::optional<Instant> startedAt;
};

TEST(GazeboViewsRender, RecordingMarkFullAndCompact)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    RenderHarness harness;
    for (const Themed &theme : kThemes) {
        SCOPED_TRACE(theme.name);
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        // The clock and everything built on it are new in each round, because the inspection moves
        // the clock and clears the start time. The clock comes first, so the objects that use it
        // are destroyed before it.
        FakeClock clock;
        FixedRecording recording;
        // 7 minutes and 5 seconds back must read "07:05": minutes and seconds, two digits each.
        recording.startedAt = clock.now() - 7min - 5s;
        GazeboRecordingIndicatorModel indicator(&recording, clock);
        GazeboRecordingTicker ticker(clock);
        // The ticker gets its start time directly, without a recording source. 1 hour, 2 minutes
        // and 9 seconds must read "1:02:09", with no leading zero on the hour.
        ticker.setStartedAt(clock.now() - 1h - 2min - 9s);
        const auto &palette = AppColorPalette::of(theme.brightness);
        const RenderResult result = harness.render(
            gazeboFixture("RecordingFixture.qml"),
            {.size = QSize(1280, 720),
             .initialProperties = {{QStringLiteral("indicator"), QVariant::fromValue<QObject *>(&indicator)},
                                   {QStringLiteral("ticker"), QVariant::fromValue<QObject *>(&ticker)}},
             .screenshotName = shot("gazebo-recording-status", theme),
             .inspect = [&](QQuickItem &root) {
                 QQuickItem *full = findItem(root, "indicator");
                 QQuickItem *pill = findIn(full, QStringLiteral("gazebo-recording-active"));
                 ASSERT_TRUE(pill && pill->isVisible());
                 QQuickItem *duration = findIn(full, QStringLiteral("gazebo-recording-duration"));
                 EXPECT_EQ(duration->property("text").toString(), QStringLiteral("07:05"));
                 EXPECT_EQ(duration->property("color").value<QColor>(), palette.danger);
                 // The pill follows the height of its text plus 8, so a larger font must make it
                 // taller.
                 EXPECT_EQ(sceneRect(pill).height(), duration->height() + 8);
                 QQuickItem *compact = findItem(root, "compact");
                 QQuickItem *line = findIn(compact, QStringLiteral("gazebo-recording-duration"));
                 EXPECT_EQ(line->property("text").toString(), QStringLiteral("Запись · 1:02:09"));
                 EXPECT_EQ(line->property("color").value<QColor>(), palette.textSecondary);
                 QAccessibleInterface *node = QAccessible::queryAccessibleInterface(compact);
                 EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Идёт запись разговора, 1:02:09"));
                 // A second later both repaint.
                 clock.advance(1s);
                 // The text is read straight after the clock moves, without a wait, so the advance
                 // itself has to bring the new second to the item.
                 EXPECT_EQ(duration->property("text").toString(), QStringLiteral("07:06"));
                 EXPECT_EQ(line->property("text").toString(), QStringLiteral("Запись · 1:02:10"));
                 // Without a start time the indicator shows nothing.
                 recording.startedAt.reset();
                 // The ticker does not listen to this source, so the signal concerns the indicator
                 // alone. recordingActive() still returns true; the missing start time by itself
                 // must hide the pill.
                 emit recording.changed();
                 EXPECT_FALSE(pill->isVisible());
                 // Hiding the pill is not enough: the item must also give up its width, or a gap
                 // would remain in a layout.
                 EXPECT_EQ(full->implicitWidth(), 0);
             }});
        ASSERT_TRUE(result.ok()) << result.report().toStdString();
    }
}

} // namespace
