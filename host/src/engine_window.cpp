/*
 * Ties the main window's life to one engine: creation builds the view controller, opens the host
 * channels on it and installs the update hand-off, and destruction undoes this in dependency
 * order. A window message is offered to the engine first, then compared with the updater's quit
 * message, then reaches the host's own cases and the base window. The lock state kept from session
 * messages feeds the answers on the idle channel.
 */
#include "engine_window.h"

#include "host_channels.h"
#include "host_constants.h"
#include "plugin_registration.h"
#include "updater.h"
#include "win32_api.h"

#include <wtsapi32.h>

namespace quillora::host {

EngineWindow::EngineWindow(const Project &project) : m_project(project) {}

EngineWindow::~EngineWindow()
{
    // Tear down while this object is still whole: the base destructor would only reach the base
    // OnDestroyed, leaving the updater running and the hand-off pointing at a dead channel.
    Destroy();
}

bool EngineWindow::OnCreated()
{
    if (!Win32Window::OnCreated())
        return false;

    const RECT frame = ClientArea();
    m_viewController = ViewController::Create(frame.right - frame.left, frame.bottom - frame.top, m_project);
    if (!m_viewController || !m_viewController->engine() || !m_viewController->view())
        return false;

    RegisterPlugins(*m_viewController);

    // The handle is kept only on success, so OnDestroyed unregisters nothing that was never
    // registered. A failure here does not stop the window; lock changes are then simply not
    // reported.
    if (Win32().WTSRegisterSessionNotification(Handle(), NOTIFY_FOR_THIS_SESSION))
        m_sessionNotificationWindow = Handle();

    m_systemIdleChannel = std::make_unique<MethodChannel>(*m_viewController, kSystemIdleChannelName);
    m_systemIdleChannel->SetMethodCallHandler(
        [this](const codec::MethodCall &call) { return HandleSystemIdleCall(call, m_sessionLocked); });
    m_updaterChannel = std::make_unique<MethodChannel>(*m_viewController, kUpdaterChannelName);
    m_updaterChannel->SetMethodCallHandler(
        [this](const codec::MethodCall &call) { return HandleUpdaterCall(call, Handle()); });

    SetUpdateHandOff([this] { HandUpdateToApplication(m_updaterChannel.get()); });

    SetChildContent(m_viewController->view());
    m_viewController->SetNextFrameCallback([this] { Show(); });
    // A frame must follow even when the first one was drawn before the callback was set.
    m_viewController->ForceRedraw();
    return true;
}

void EngineWindow::OnDestroyed()
{
    if (m_sessionNotificationWindow) {
        Win32().WTSUnRegisterSessionNotification(m_sessionNotificationWindow);
        m_sessionNotificationWindow = nullptr;
    }
    StopUpdater();
    // The hand-off captures this window and reads the updater channel, so it is cleared before
    // that channel goes.
    SetUpdateHandOff(nullptr);
    if (m_viewController) {
        // Each channel removes its handler through the view controller when destroyed, so both
        // must go before it.
        m_systemIdleChannel.reset();
        m_updaterChannel.reset();
        m_viewController.reset();
    }
}

LRESULT EngineWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    if (m_viewController) {
        // A result from the engine ends the handling: the font, power and session cases below do
        // not see that message.
        if (const std::optional<LRESULT> result =
                m_viewController->HandleTopLevelWindowProc(window, message, wparam, lparam)) {
            return *result;
        }
    }
    const UINT updaterQuit = UpdaterQuitMessage();
    // WM_NULL is 0, and a second instance pings this window with it. Without the zero test, an
    // updater message of 0 would turn that ping into an update hand-off.
    if (updaterQuit != 0 && message == updaterQuit) {
        RunUpdateHandOff();
        return 0;
    }
    switch (message) {
    case WM_FONTCHANGE:
        if (m_viewController)
            m_viewController->ReloadSystemFonts();
        break;
    case WM_POWERBROADCAST:
        NotifyPowerEvent(m_systemIdleChannel.get(), wparam);
        break;
    case WM_WTSSESSION_CHANGE:
        // Other session changes, such as a remote connection, leave the flag as it was.
        if (wparam == WTS_SESSION_LOCK || wparam == WTS_SESSION_UNLOCK)
            m_sessionLocked = wparam == WTS_SESSION_LOCK;
        break;
    default:
        break;
    }
    return Win32Window::HandleMessage(window, message, wparam, lparam);
}

} // namespace quillora::host
