/*
 * Checks how Qt application states become the app's lifecycle states and when a change is
 * announced. The Qt tests emit the application object's own signals and record what the lifecycle
 * reports, ending with the quit, after which further states are ignored. The fake is held to the
 * same rule that a repeated state is not announced again.
 */
#include "core/platform/qt_app_lifecycle.h"
#include "fake_app_lifecycle.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace quillora;

TEST(QtAppLifecycle, MapsQtApplicationStates)
{
    const struct {
        Qt::ApplicationState qt;
        const char *state;
    } cases[] = {
        {Qt::ApplicationActive, "resumed"},
        {Qt::ApplicationInactive, "inactive"},
        {Qt::ApplicationHidden, "hidden"},
        {Qt::ApplicationSuspended, "paused"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(toName(QtAppLifecycle::stateFor(c.qt)), c.state);
}

// Drives the application's own signals; the quit step is last because it is final.
TEST(QtAppLifecycle, FollowsTheApplicationUntilItQuits)
{
    // The test emits Active itself and expects "resumed" as a change, so it must not start out
    // active.
    ASSERT_NE(qGuiApp->applicationState(), Qt::ApplicationActive); // no focused window here
    QtAppLifecycle lifecycle;
    EXPECT_EQ(lifecycle.state(), std::nullopt); // not known until the platform says

    QStringList seen;
    QObject::connect(&lifecycle, &AppLifecycle::changed,
                     [&](AppLifecycleState state) { seen.append(toName(state)); });
    // Six signals but five announcements: the second Hidden repeats the current state and is
    // dropped.
    for (auto state : {Qt::ApplicationHidden, Qt::ApplicationHidden, Qt::ApplicationActive,
                       Qt::ApplicationInactive, Qt::ApplicationSuspended, Qt::ApplicationActive})
        emit qGuiApp->applicationStateChanged(state);
    EXPECT_EQ(seen, (QStringList{"hidden", "resumed", "inactive", "paused", "resumed"}));
    EXPECT_EQ(lifecycle.state(), AppLifecycleState::Resumed);

    // Invoked by name because aboutToQuit is a private signal; the direct connection makes the
    // call synchronous, ahead of the next emit.
    QMetaObject::invokeMethod(qGuiApp, "aboutToQuit", Qt::DirectConnection);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive); // windows closing after quit
    EXPECT_EQ(seen.last(), "detached");
    EXPECT_EQ(lifecycle.state(), AppLifecycleState::Detached);
    // Five earlier changes plus "detached"; the late Inactive added nothing.
    EXPECT_EQ(seen.size(), 6);
}

TEST(FakeAppLifecycle, AnnouncesChangesOnly)
{
    FakeAppLifecycle lifecycle;
    EXPECT_EQ(lifecycle.state(), std::nullopt);
    QStringList seen;
    QObject::connect(&lifecycle, &AppLifecycle::changed,
                     [&](AppLifecycleState state) { seen.append(toName(state)); });
    lifecycle.setState(AppLifecycleState::Inactive);
    lifecycle.setState(AppLifecycleState::Inactive);
    lifecycle.setState(AppLifecycleState::Resumed);
    EXPECT_EQ(seen, (QStringList{"inactive", "resumed"}));
    // A state given at construction is readable at once, without a setState call.
    EXPECT_EQ(FakeAppLifecycle(AppLifecycleState::Paused).state(), AppLifecycleState::Paused);
}
