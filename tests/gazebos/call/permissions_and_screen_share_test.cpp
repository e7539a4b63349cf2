// The microphone permission through the audio backend, and the screen-share permission over
// the permissions channel, which the desktop never calls.

#include "fake_media_client.h"
#include "features/gazebos/call/livekit_audio_device_backend.h"
#include "features/gazebos/call/method_channel_screen_share_backend.h"
#include "features/gazebos/call/microphone_permission_controller.h"
#include "features/gazebos/call/permission_service.h"
#include "features/gazebos/call/screen_share_manager.h"
#include "loopback_messenger.h"
#include "pending.h"

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;
using codec::MethodCall;
using codec::MethodResult;
using codec::Value;

namespace {

// The application's messenger linked to a host that records every permissions call and answers
// it with `answer` (none: the host serves no handler).
struct PermissionsHost {
    // The constructor body runs after the members are built, so both messengers exist when they
    // are linked. Nothing is answered until answer() installs a handler.
    PermissionsHost() { LoopbackMessenger::link(app, host); }

    void answer(MethodResult result)
    {
        // The result is captured by value because calls arrive after answer() has returned. The
        // handler also holds this, so the host must stay in place while it is in use.
        channel.setMethodCallHandler([this, result](MethodCall call) -> QCoro::Task<MethodResult> {
            methods << QString::fromStdString(call.method);
            co_return result;
        });
    }

    LoopbackMessenger app;
    LoopbackMessenger host;
    MethodChannel channel{MethodChannelScreenShareBackend::kChannel, host};
    QStringList methods;
};

// The host is set to answer false, so a manager that did ask would be refused. Getting true from
// both calls shows that the answer never came from the channel.
TEST(ScreenShareManagerTest, TheDesktopNeedsNoPermissionAndSendsNothing)
{
    PermissionsHost host;
    host.answer(MethodResult::success(Value(false)));
    MethodChannelScreenShareBackend backend(host.app);
    ScreenShareManager manager(backend);
    int notices = 0;
    QObject::connect(&manager, &ScreenShareManager::changed, [&] { ++notices; });

    EXPECT_TRUE(manager.usesAppSourcePicker());
    EXPECT_FALSE(manager.requiresCapturePermission());
    EXPECT_TRUE(test::waitFor(manager.requestAdmission()));
    EXPECT_TRUE(test::waitFor(manager.refreshPermission()));
    EXPECT_EQ(manager.status(), ScreenSharePermissionStatus::notRequired);
    // Two calls, two notices, although no permission had to be asked for.
    EXPECT_EQ(notices, 2);
    // Gives a message that might be on its way time to reach the host; without it the empty list
    // below would prove little.
    test::drain();
    EXPECT_TRUE(host.methods.isEmpty());
}

// Unlike the desktop default, the capabilities passed here make the permission required, so the
// answer decides. The check is strict: a null reply and even the text "true" count as denied.
TEST(ScreenShareManagerTest, WithARequiredPermissionOnlyATrueAnswerGrants)
{
    const struct {
        const char *name;
        MethodResult answer;
        ScreenSharePermissionStatus status;
    } cases[] = {
        {"true", MethodResult::success(Value(true)), ScreenSharePermissionStatus::granted},
        {"null", MethodResult::success(), ScreenSharePermissionStatus::denied},
        {"false", MethodResult::success(Value(false)), ScreenSharePermissionStatus::denied},
        {"text", MethodResult::success(Value("true")), ScreenSharePermissionStatus::denied},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new host for each case, so the recorded method names start out empty.
        PermissionsHost host;
        host.answer(c.answer);
        MethodChannelScreenShareBackend backend(host.app, ScreenShareCapabilities{true, true});
        ScreenShareManager manager(backend);
        const bool allowed = test::waitFor(manager.refreshPermission());
        EXPECT_EQ(allowed, c.status == ScreenSharePermissionStatus::granted);
        EXPECT_EQ(manager.status(), c.status);
        // The returned value is left alone here; the call is made for the method name it sends.
        test::waitFor(manager.requestAdmission());
        // Refreshing sends the check and asking for admission sends the request, in that order.
        // The extra parentheses keep the macro from splitting the list at its comma.
        EXPECT_EQ(host.methods, (QStringList{"checkScreenCapture", "requestScreenCapture"}));
    }
}

// A missing handler is an error, not a refusal: the exception reaches the caller, the status stays
// unknown and no listener is notified.
TEST(ScreenShareManagerTest, AnUnansweredChannelFailsAndKeepsTheStatus)
{
    PermissionsHost host; // no handler, as on the desktop host
    MethodChannelScreenShareBackend backend(host.app, ScreenShareCapabilities{true, true});
    ScreenShareManager manager(backend);
    int notices = 0;
    QObject::connect(&manager, &ScreenShareManager::changed, [&] { ++notices; });
    // Pending keeps the failure for inspection, so the exception type can be checked after the
    // task has ended.
    Pending<bool> asking(manager.requestAdmission());
    ASSERT_TRUE(asking.waitDone());
    EXPECT_TRUE(asking.errorAs<MissingPluginException>());
    EXPECT_EQ(manager.status(), ScreenSharePermissionStatus::unknown);
    EXPECT_EQ(notices, 0);

    // Relaunching also goes over the channel and must fail in the same way.
    Pending<> relaunching(manager.relaunch());
    ASSERT_TRUE(relaunching.waitDone());
    EXPECT_TRUE(relaunching.errorAs<MissingPluginException>());
}

// Four outcomes of the service come down to two statuses: granted stays granted, and the other
// three become denied. The value returned by request() must agree with the stored status.
TEST(MicrophonePermissionControllerTest, RemembersTheAnswer)
{
    const struct {
        const char *name;
        PermissionOutcome outcome;
        MicrophonePermissionStatus status;
    } cases[] = {
        {"granted", PermissionOutcome::granted, MicrophonePermissionStatus::granted},
        {"refused", PermissionOutcome::denied, MicrophonePermissionStatus::denied},
        {"refused for good", PermissionOutcome::permanentlyDenied,
         MicrophonePermissionStatus::denied},
        {"restricted", PermissionOutcome::restricted, MicrophonePermissionStatus::denied},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeMediaHardware hardware;
        FakePermissionService permissions;
        // Scripted before the request, which consults this service through the backend.
        permissions.onRequestMicrophone.succeed(c.outcome);
        LiveKitAudioDeviceBackend backend(hardware, permissions);
        MicrophonePermissionController controller(backend);
        int notices = 0;
        QObject::connect(&controller, &MicrophonePermissionController::changed, [&] { ++notices; });
        EXPECT_EQ(test::waitFor(controller.request()),
                  c.status == MicrophonePermissionStatus::granted);
        EXPECT_EQ(controller.status(), c.status);
        // One request gives one notice, for a refusal as well as for a grant.
        EXPECT_EQ(notices, 1);
    }
}

TEST(MicrophonePermissionControllerTest, AFailingServicePassesItsFailureAndKeepsTheStatus)
{
    FakeMediaHardware hardware;
    FakePermissionService permissions;
    permissions.onRequestMicrophone.fail(std::runtime_error("no permission service"));
    LiveKitAudioDeviceBackend backend(hardware, permissions);
    MicrophonePermissionController controller(backend);
    Pending<bool> asking(controller.request());
    ASSERT_TRUE(asking.waitDone());
    EXPECT_TRUE(asking.errorAs<std::runtime_error>());
    // A failing service has said nothing about the permission, so the status must not turn into
    // denied.
    EXPECT_EQ(controller.status(), MicrophonePermissionStatus::unknown);
}

TEST(DesktopPermissionServiceTest, GrantsTheMicrophoneAndHasNoSettingsPage)
{
    DesktopPermissionService service;
    EXPECT_EQ(test::waitFor(service.requestMicrophone()), PermissionOutcome::granted);
    // False tells the caller that no settings page was opened.
    EXPECT_FALSE(test::waitFor(service.openAppSettings()));
}

} // namespace
