// The start-up, sign-in and change-password screens drawn with fixture view models: every
// sign-in step (enabled and disabled submit, the error box, the countdown link) and the
// change-password screen, in both themes at 1280 x 720 and 480 x 800, plus the layout numbers a
// person would check on the pictures (column width, logo tile, icon, back button).

#include "../../ui/kit/kit_render_support.h"
#include "ui/kit/qml_types/app_theme.h"
#include "ui/kit/swipe_back_state.h"
#include "event_loop.h"
#include "fake_overlays.h"
#include "features/auth/presentation/change_password_view_model.h"
#include "features/auth/presentation/login_view_model.h"
#include "fake_clock.h"
#include "render_harness.h"
#include "app/gallery_auth_actions.h"

#include <QAccessible>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <functional>

using namespace quillora;
using namespace quillora::test;

namespace {

const QString kLogin = QStringLiteral("qrc:/Quillora/features/auth/presentation/LoginScreen.qml");
const QString kChangePassword =
    QStringLiteral("qrc:/Quillora/features/auth/presentation/ChangePasswordScreen.qml");
const QString kStartup = QStringLiteral("qrc:/Quillora/features/auth/presentation/StartupScreen.qml");
// The macro must expand to a string literal: the compiler joins it with the file name before
// QStringLiteral sees the text.
const QString kPaneFixture = QStringLiteral(QUILLORA_AUTH_TEST_QML_DIR "/PaneFixture.qml");

struct Size {
    int width;
    int height;
    const char *name;
};
// The login column is 360 wide at both sizes, while the change-password field is 720 at the first
// and 448 at the second, so only that screen shows its width limit giving way.
constexpr Size kSizes[] = {{1280, 720, "wide"}, {480, 800, "narrow"}};

// Waits for the pending action to end. ASSERT_TRUE leaves only this helper, so after a timeout the
// failure is recorded but the caller runs on and needs a check of its own, such as the step
// assertion after drive.
void settle(LoginViewModel &vm)
{
    ASSERT_TRUE(runUntil([&] { return !vm.busy(); }));
}
void submit(LoginViewModel &vm)
{
    vm.submit();
    settle(vm);
}
// The address chooses the branch: the fixture actions answer this one with the password step and
// the one in toOtp with the code step. The rows of the table below rest on that split.
void toPassword(LoginViewModel &vm)
{
    vm.email()->setText(QStringLiteral("ann@example.com"));
    submit(vm);
}
void toOtp(LoginViewModel &vm)
{
    vm.email()->setText(QStringLiteral("new@example.com"));
    submit(vm);
}

// One picture of the login screen: drive brings a new view model to the wanted state before
// anything is drawn, and the fields after it say what must then hold. The name goes into the
// picture name, so two rows must not share one.
struct LoginShot {
    const char *name;
    std::function<void(LoginViewModel &)> drive;
    LoginViewModel::Step step;
    bool submitEnabled;
    bool errorShown;
};

const LoginShot kLoginShots[] = {
    {"email-disabled", [](LoginViewModel &) {}, LoginViewModel::Step::Email, false, false},
    {"email-enabled", [](LoginViewModel &vm) { vm.email()->setText(QStringLiteral("ann@example.com")); },
     LoginViewModel::Step::Email, true, false},
    {"password-error",
     [](LoginViewModel &vm) {
         toPassword(vm);
         // A refused password keeps the view model on the password step, with the error box shown
         // and submit still enabled for another try.
         vm.password()->setText(QStringLiteral("wrong"));
         submit(vm);
     },
     LoginViewModel::Step::Password, true, true},
    {"password-disabled", [](LoginViewModel &vm) { toPassword(vm); }, LoginViewModel::Step::Password,
     false, false},
    {"otp-countdown",
     [](LoginViewModel &vm) {
         toOtp(vm);
         // Three digits are too few, so submit stays disabled; the six digits of the next row let
         // the code step go on to the details.
         vm.code()->setText(QStringLiteral("123"));
     },
     LoginViewModel::Step::Otp, false, false},
    {"details-mismatch",
     [](LoginViewModel &vm) {
         toOtp(vm);
         vm.code()->setText(QStringLiteral("123456"));
         submit(vm);
         vm.name()->setText(QStringLiteral("Анна"));
         // The two texts differ only in the last digit, 9 against 8. The mismatch alone shows the
         // error box and disables submit, without a further submit call.
         vm.password()->setText(QStringLiteral("0123456789"));
         vm.repeat()->setText(QStringLiteral("0123456788"));
     },
     LoginViewModel::Step::Details, false, true},
    {"reset-enabled",
     [](LoginViewModel &vm) {
         toPassword(vm);
         // The reset is asked for from the password step and may answer later, so settle has to
         // come before the fields of the reset step are filled.
         vm.forgotPassword();
         settle(vm);
         vm.code()->setText(QStringLiteral("123456"));
         vm.password()->setText(QStringLiteral("a new password"));
         vm.togglePasswordVisible();
     },
     LoginViewModel::Step::Reset, true, false},
};

// The first shown item of that name: the still e-mail step under a step page carries the same
// logo tile, and the e-mail step keeps its hidden top bar.
QQuickItem *findShown(QQuickItem *item, const QString &name)
{
    // A hidden item ends the search of its whole branch. In Qt Quick isVisible already takes the
    // parents into account, so nothing below it could count as shown.
    if (!item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findShown(child, name))
            return found;
    }
    return nullptr;
}
QQuickItem *findShown(QQuickItem &root, const char *name)
{
    // The search starts at the window's content item, not at the given root, so items outside the
    // root's own branch are searched too.
    return findShown(root.window()->contentItem(), QString::fromUtf8(name));
}

// The step page has slid in and stands still.
void waitForStep(QQuickItem &root)
{
    QQuickItem *swipe = findItem(root, "login-swipe");
    // Without a swipe item there is no page to slide in, so there is nothing to wait for.
    if (!swipe)
        return;
    auto *state = swipe->property("state").value<SwipeBackState *>();
    ASSERT_NE(state, nullptr);
    // Both conditions are needed: the entrance has run to its end, and the page is not displaced
    // sideways. Measuring earlier would catch the column and the buttons away from their final
    // places.
    ASSERT_TRUE(runUntil([&] { return state->enter() == 1 && state->pageX() == 0; }, 5'000));
}

QString shotName(const char *screen, const char *shot, const Themed &theme, const Size &size)
{
    // The e-mail shot at the wide size gives "SignInScreens.login-email-enabled-", the theme name
    // and "-wide". One arg call fills all four places at once, so a percent sign inside a name is
    // not taken for another place.
    return pictureName(QStringLiteral("SignInScreens.%1-%2-%3-%4")
                           .arg(QLatin1String(screen), QLatin1String(shot), QLatin1String(theme.name),
                                QLatin1String(size.name)));
}

} // namespace

TEST(SignInScreensRender, EveryStepInBothThemesAndSizes)
{
    RenderHarness harness;
    for (const Themed &theme : kThemes) {
        // The theme is looked up by engine, and one engine serves all the renders of this test, so
        // the brightness must be set before the first picture of each theme.
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        for (const Size &size : kSizes) {
            for (const LoginShot &shot : kLoginShots) {
                SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(QLatin1String(shot.name), QLatin1String(theme.name),
                                                           QLatin1String(size.name)).toStdString());
                // Clock, actions and view model are new for each shot, so no countdown or step
                // carries over. The view model is declared last and is therefore destroyed before
                // the two objects it was given.
                FakeClock clock;
                GalleryAuthActions actions;
                LoginViewModel vm(actions, clock);
                shot.drive(vm);
                // A failed wait inside drive does not end this test, so the step is checked before
                // drawing. Otherwise a picture of the wrong step could be made under this shot's
                // name.
                ASSERT_EQ(vm.step(), shot.step);
                const RenderResult result = harness.render(
                    kLogin,
                    {.size = QSize(size.width, size.height),
                     .initialProperties = {{QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(&vm)}},
                     .screenshotName = shotName("login", shot.name, theme, size),
                     .prepare = waitForStep,
                     .inspect = [&](QQuickItem &root) {
                         QQuickItem *column = findItem(root, "login-column");
                         ASSERT_NE(column, nullptr);
                         // The window leaves 1232 and 432 at the two sizes, so the column is 360
                         // in both; it would shrink only in a window narrower than 408.
                         EXPECT_EQ(column->width(), std::min(360, size.width - 48));
                         const QRectF placed = sceneRect(column);
                         // The expected centres are 640 and 240, with a tolerance of one for a
                         // column that lands between whole pixels.
                         EXPECT_NEAR(placed.center().x(), size.width / 2.0, 1.0);
                         QQuickItem *button = findItem(root, "login-submit");
                         ASSERT_NE(button, nullptr);
                         EXPECT_EQ(button->isEnabled(), shot.submitEnabled);
                         EXPECT_EQ(button->height(), 48);
                         // Comparing the search result with the flag tests both ways: the box must
                         // be shown when an error is expected and must not be shown otherwise.
                         EXPECT_EQ(findShown(root, "login-error-box") != nullptr, shot.errorShown);
                         QQuickItem *logo = findShown(root, "logo-tile-image");
                         EXPECT_EQ(logo != nullptr, vm.showsLogo());
                         if (logo)
                             EXPECT_EQ(sceneRect(logo).size(), QSizeF(72, 72));
                         QQuickItem *back = findShown(root, "login-back");
                         EXPECT_EQ(back != nullptr, shot.step != LoginViewModel::Step::Email);
                         if (back)
                             EXPECT_EQ(sceneRect(back).size(), QSizeF(40, 40));
                         // The resend link is heard disabled while its countdown runs, and
                         // enabled once the countdown has ended.
                         if (QQuickItem *resend = findShown(root, "login-resend")) {
                             QAccessibleInterface *face = QAccessible::queryAccessibleInterface(resend);
                             ASSERT_NE(face, nullptr);
                             EXPECT_EQ(face->role(), QAccessible::Link);
                             // The countdown must be running before the clock moves, or the later
                             // change to enabled would prove nothing. Advancing by exactly the
                             // remaining seconds tests the boundary too: the link must open at
                             // zero, not a second later.
                             ASSERT_GT(vm.resendSeconds(), 0);
                             EXPECT_TRUE(face->state().disabled);
                             clock.advance(std::chrono::seconds(vm.resendSeconds()));
                             ASSERT_TRUE(vm.resendEnabled());
                             // The same interface is asked again, so its state has to follow the
                             // view model without another render.
                             EXPECT_FALSE(face->state().disabled);
                         }
                     }});
                ASSERT_TRUE(result.ok()) << result.report().toStdString();
            }
        }
    }
}

TEST(SignInScreensRender, ChangePasswordInBothThemesAndSizes)
{
    RenderHarness harness;
    // Readiness and the error item are separate expectations because they vary apart: the rows
    // cover ready without an error, neither of them, and both together.
    const struct {
        const char *name;
        std::function<void(ChangePasswordViewModel &)> drive;
        bool ready;
        bool errorShown;
    } shots[] = {
        {"ready",
         [](ChangePasswordViewModel &vm) {
             vm.current()->setText(QStringLiteral("correct horse"));
             vm.newPassword()->setText(QStringLiteral("battery staple"));
             vm.repeat()->setText(QStringLiteral("battery staple"));
         },
         true, false},
        {"messages",
         [](ChangePasswordViewModel &vm) {
             vm.current()->setText(QStringLiteral("correct horse"));
             // Five characters and a repeat that differs disable submit, yet the error item stays
             // hidden: it is not used for faults in the typing.
             vm.newPassword()->setText(QStringLiteral("short"));
             vm.repeat()->setText(QStringLiteral("shorter"));
         },
         false, false},
        {"error",
         [](ChangePasswordViewModel &vm) {
             vm.current()->setText(QStringLiteral("correct horse"));
             vm.newPassword()->setText(QStringLiteral("battery staple"));
             vm.repeat()->setText(QStringLiteral("battery staple"));
             // The texts are those of the ready shot, so only the submit makes the difference. The
             // fixture actions refuse it, which shows the error item and leaves the button enabled
             // once busy has ended.
             vm.submit();
             ASSERT_TRUE(runUntil([&] { return !vm.busy(); }));
         },
         true, true},
    };
    for (const Themed &theme : kThemes) {
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        for (const Size &size : kSizes) {
            for (const auto &shot : shots) {
                SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(QLatin1String(shot.name), QLatin1String(theme.name),
                                                           QLatin1String(size.name)).toStdString());
                GalleryAuthActions actions;
                FakeOverlays overlays;
                ChangePasswordViewModel vm(actions, overlays);
                shot.drive(vm);
                const RenderResult result = harness.render(
                    kChangePassword,
                    {.size = QSize(size.width, size.height),
                     .initialProperties = {{QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(&vm)}},
                     .screenshotName = shotName("change-password", shot.name, theme, size),
                     .inspect = [&](QQuickItem &root) {
                         QQuickItem *button = findItem(root, "change-password-submit");
                         ASSERT_NE(button, nullptr);
                         EXPECT_EQ(button->isEnabled(), shot.ready);
                         // The item must exist in each state and only its visibility changes, so
                         // findItem and isVisible are checked apart. On the login screen a missing
                         // error box passes as well as a hidden one.
                         QQuickItem *error = findItem(root, "change-password-error");
                         ASSERT_NE(error, nullptr);
                         EXPECT_EQ(error->isVisible(), shot.errorShown);
                         const QRectF field = sceneRect(findItem(root, "change-password-current-input"));
                         // The window leaves 1248 and 448 at the two sizes, so the expected widths
                         // are 720 and 448.
                         EXPECT_EQ(field.width(), std::min(720, size.width - 32));
                         EXPECT_NE(findItem(root, "change-password-back"), nullptr);
                     }});
                ASSERT_TRUE(result.ok()) << result.report().toStdString();
            }
        }
    }
}

TEST(SignInScreensRender, InTheDetailPaneTheBarHasNoBackButton)
{
    RenderHarness harness;
    GalleryAuthActions actions;
    FakeOverlays overlays;
    ChangePasswordViewModel vm(actions, overlays);
    const RenderResult result = harness.render(
        kPaneFixture,
        {.initialProperties = {{QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(&vm)}},
         .screenshotName = pictureName(QStringLiteral("SignInScreens.change-password-pane")),
         .inspect = [&](QQuickItem &root) {
             // findItem also returns hidden items, as the error check above relies on, so a null
             // result means the button is missing altogether and not just invisible.
             EXPECT_EQ(findItem(root, "change-password-back"), nullptr);
             EXPECT_TRUE(vm.inDetailPane());
         }});
    ASSERT_TRUE(result.ok()) << result.report().toStdString();
}

TEST(SignInScreensRender, StartupIsBlackWithTheIconCentred)
{
    RenderHarness harness;
    for (const Size &size : kSizes) {
        SCOPED_TRACE(size.name);
        const RenderResult result = harness.render(
            kStartup,
            {.size = QSize(size.width, size.height),
             .screenshotName = pictureName(QStringLiteral("SignInScreens.startup-%1").arg(QLatin1String(size.name))),
             .inspect = [&](QQuickItem &root) {
                 QQuickItem *icon = findItem(root, "startup-icon");
                 ASSERT_NE(icon, nullptr);
                 const QRectF placed = sceneRect(icon);
                 EXPECT_EQ(placed.size(), QSizeF(96, 96));
                 // The centres are (640, 360) and (240, 400). An exact comparison works because
                 // the window and icon sizes are even, so the icon sits on whole pixels.
                 EXPECT_EQ(placed.center(), QPointF(size.width / 2.0, size.height / 2.0));
             }});
        ASSERT_TRUE(result.ok()) << result.report().toStdString();
        EXPECT_EQ(result.pixel(5, 5), 0x000000u);
        EXPECT_EQ(result.pixel(size.width - 5, size.height - 5), 0x000000u);
        // A point 40 left of the centre lies inside the icon, whose half width is 48: at the wide
        // size x is 600 and the icon spans 592 to 688. A pixel that is not black there shows that
        // the image was really drawn and not just given its place.
        EXPECT_NE(result.pixel(size.width / 2 - 40, size.height / 2), 0x000000u); // the icon
    }
}
