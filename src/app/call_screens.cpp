#include "app/call_screens.h"

#include "app/root/quillora_app.h"
#include "core/async/spawn.h"
#include "features/gazebos/call/gazebo_call_controller.h"
#include "features/gazebos/call/gazebo_recording_controller.h"
#include "features/gazebos/presentation/call/gazebo_call_screen_model.h"
#include "features/gazebos/presentation/call/gazebo_mini_call_overlay_model.h"
#include "features/gazebos/presentation/call/method_channel_capture_source_service.h"
#include "features/gazebos/presentation/call/qt_capture_source_service.h"
#include "features/gazebos/recordings/recording_history_opener.h"
#include "features/home/presentation/home_view_model.h"

#include <QPointer>

namespace quillora {

namespace {

QUrl callDocument(const char *name)
{
    return QUrl(QStringLiteral("qrc:/Quillora/features/gazebos/presentation/call/") +
                QLatin1String(name));
}

// What the screen-share picker lists. On Windows the host program enumerates the other
// programs' windows and draws their pictures (Qt lists no foreign windows there); elsewhere, and
// in a run without a host, Qt and the X server do.
#ifdef Q_OS_WIN
constexpr bool kHostListsCaptureSources = true;
#else
constexpr bool kHostListsCaptureSources = false;
#endif

std::unique_ptr<CaptureSourceService> newCaptureSources(QuilloraApp &root)
{
    // Both branches compile on every platform, so the Windows one is checked here too.
    if (kHostListsCaptureSources && root.hasHost()) {
        return std::make_unique<MethodChannelCaptureSourceService>(root.hostMessenger(),
                                                                   root.clock());
    }
    return std::make_unique<QtCaptureSourceService>();
}

} // namespace

CallScreens::CallScreens(QuilloraApp &root, GazeboCallInvites *invites)
    : m_root(root), m_invites(invites), m_captureSources(newCaptureSources(root))
{
}

CallScreens::~CallScreens() = default;

QObject *CallScreens::newCallScreen(QObject *owner, bool embedded)
{
    Overlays *overlays = m_root.overlays();
    PageStack *pages = m_root.pages();
    if (!overlays || !pages)
        return nullptr;
    GazeboCallScreenModel::Options options;
    options.embedded = embedded;
    if (!embedded)
        options.onClose = [pages] { pages->pop(); };
    options.captureSources = m_captureSources.get();
    options.devicesDialogSource = callDocument("GazeboAudioDevicesDialog.qml");
    options.screenSharePickerSource = callDocument("GazeboScreenSharePicker.qml");
    options.pages = pages;
    options.fullscreenSource = callDocument("GazeboScreenShareFullscreen.qml");
    options.recording = &m_root.recording();
    options.invites = m_invites;
    // "Записи": the recordings of the gazebo the screen shows, as a page over it.
    QuilloraApp *root = &m_root;
    options.openRecordings = [root, pages](QString gazeboId) -> QCoro::Task<> {
        co_await openRecordingHistory(*pages, root->gazebos(), root->clock(),
                                      createQtMediaPlayback, {.gazeboId = std::move(gazeboId)});
    };
    return new GazeboCallScreenModel(m_root.call(), *overlays, m_root.hostMessenger(),
                                     &m_root.lifecycle(), m_root.clock(), std::move(options),
                                     owner);
}

QObject *CallScreens::newMiniCall(QObject *owner, HomeViewModel *home)
{
    QPointer<HomeViewModel> guard(home);
    return new GazeboMiniCallOverlayModel(
        m_root.call(), &m_root.recording(), m_root.clock(),
        [guard] {
            if (guard)
                spawn(guard->openActiveCall(), "open the call");
        },
        owner);
}

} // namespace quillora
