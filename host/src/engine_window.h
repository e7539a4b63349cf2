// The main window: hosts the engine's view, opens the host channels and hands updates over.
#pragma once

#include "method_channel.h"
#include "project.h"
#include "view_controller.h"
#include "win32_window.h"

#include <memory>

namespace quillora::host {

class EngineWindow : public Win32Window {
public:
    explicit EngineWindow(const Project &project);
    ~EngineWindow() override;

protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;
    bool OnCreated() override;
    void OnDestroyed() override;

private:
    // Destroyed in reverse order: updater channel, system-idle channel, view controller, project.
    Project m_project;
    std::unique_ptr<ViewController> m_viewController;
    std::unique_ptr<MethodChannel> m_systemIdleChannel;
    std::unique_ptr<MethodChannel> m_updaterChannel;
    bool m_sessionLocked = false;
    HWND m_sessionNotificationWindow = nullptr;
};

} // namespace quillora::host
