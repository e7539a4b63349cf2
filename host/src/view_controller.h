// The engine and its view, as the main window hosts them: the channels to the application, the
// plug-in registrars, the next-frame callback and the first look at top-level messages.
#pragma once

#include "binary_messenger.h"
#include "engine_library.h"
#include "hosted_engine.h"
#include "plugin_registrar.h"
#include "project.h"

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillora::host {

class ViewController final : public BinaryMessenger, public PluginRegistry {
public:
    // Null when the application library cannot be loaded; otherwise a controller whose engine
    // or view may still be missing.
    static std::unique_ptr<ViewController> Create(int width, int height, const Project &project);
    ~ViewController() override;
    ViewController(const ViewController &) = delete;
    ViewController &operator=(const ViewController &) = delete;

    QuilloraEngine *engine() const { return m_hosted ? m_hosted->engine() : nullptr; }
    HWND view() const { return m_view; }

    // Plug-ins first, then the engine. A result means the message was handled.
    std::optional<LRESULT> HandleTopLevelWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    void SetNextFrameCallback(std::function<void()> callback);
    void ForceRedraw();
    void ReloadSystemFonts();

    void Send(const std::string &channel, const codec::Bytes &message) override;
    void SetMessageHandler(const std::string &channel, MessageHandler handler) override;

    PluginRegistrar &GetRegistrarForPlugin(const std::string &registrationName) override;
    std::vector<std::string> RegisteredPluginNames() const;

private:
    class Registrar;

    explicit ViewController(const EngineLibrary &library);

    const EngineLibrary &m_library;
    // Goes after the plug-ins' registrars and window procedures.
    std::unique_ptr<HostedEngine> m_hosted;
    HWND m_view = nullptr;
    std::vector<std::unique_ptr<Registrar>> m_registrars;
    std::vector<PluginRegistrar::WindowProcDelegate> m_windowProcDelegates;
};

} // namespace quillora::host
