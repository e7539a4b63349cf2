/*
 * Ties the engine, its view and the plug-ins together for the main window. Create loads the
 * library, then starts the engine; plug-ins take registrars, through which they send messages and
 * add window delegates. Top-level messages pass through those delegates before the engine sees
 * them. Without an engine, the calls that need one do nothing.
 */
#include "view_controller.h"

#include "text_conversion.h"

namespace quillora::host {

// What one plug-in holds: only the name is its own, while the messenger and the delegate list
// belong to the controller, so it must not be used after the controller is gone.
class ViewController::Registrar final : public PluginRegistrar {
public:
    Registrar(ViewController &owner, std::string name) : m_owner(owner), m_name(std::move(name)) {}

    const std::string &name() const { return m_name; }
    BinaryMessenger &messenger() override { return m_owner; }
    void AddWindowProcDelegate(WindowProcDelegate delegate) override
    {
        m_owner.m_windowProcDelegates.push_back(std::move(delegate));
    }

private:
    ViewController &m_owner;
    std::string m_name;
};

std::unique_ptr<ViewController> ViewController::Create(int width, int height, const Project &project)
{
    const EngineLibrary *library = EngineLibrary::Load(project.folder);
    if (!library)
        return nullptr;
    std::unique_ptr<ViewController> controller(new ViewController(*library));
    controller->m_hosted =
        HostedEngine::Create(*library, ToUtf8(project.folder), project.entryArguments, width, height);
    // With no engine the view stays null and the controller is still returned, so callers must
    // check engine() and view().
    if (controller->m_hosted)
        controller->m_view = static_cast<HWND>(controller->m_hosted->ViewWindow());
    return controller;
}

ViewController::ViewController(const EngineLibrary &library) : m_library(library) {}

// Defined here because m_registrars can delete its elements only where Registrar is a complete
// type.
ViewController::~ViewController() = default;

std::optional<LRESULT> ViewController::HandleTopLevelWindowProc(HWND window, UINT message, WPARAM wparam,
                                                                LPARAM lparam)
{
    for (const auto &delegate : m_windowProcDelegates) {
        // Delegates run in the order they were added, and the first result ends the search. A
        // result of 0 also counts as handled, because the test is whether the optional holds a
        // value.
        if (std::optional<LRESULT> result = delegate(window, message, wparam, lparam))
            return result;
    }
    // The library's function pointer may be null, and then the message counts as unhandled.
    if (m_hosted && m_library.handleWindowMessage) {
        intptr_t result = 0;
        if (m_library.handleWindowMessage(m_hosted->engine(), window, message, wparam, lparam, &result))
            return static_cast<LRESULT>(result);
    }
    return std::nullopt;
}

void ViewController::SetNextFrameCallback(std::function<void()> callback)
{
    if (m_hosted)
        m_hosted->SetNextFrameCallback(std::move(callback));
}

void ViewController::ForceRedraw()
{
    if (m_hosted)
        m_hosted->ForceRedraw();
}

void ViewController::ReloadSystemFonts()
{
    if (m_hosted && m_library.reloadSystemFonts)
        m_library.reloadSystemFonts(m_hosted->engine());
}

void ViewController::Send(const std::string &channel, const codec::Bytes &message)
{
    if (m_hosted)
        m_hosted->Send(channel, message);
}

void ViewController::SetMessageHandler(const std::string &channel, MessageHandler handler)
{
    if (m_hosted)
        m_hosted->SetMessageHandler(channel, std::move(handler));
}

PluginRegistrar &ViewController::GetRegistrarForPlugin(const std::string &registrationName)
{
    // Each registrar is allocated on its own, so the returned reference stays valid when the
    // vector grows. Asking twice for one name creates two registrars, and the name is listed
    // twice.
    m_registrars.push_back(std::make_unique<Registrar>(*this, registrationName));
    return *m_registrars.back();
}

std::vector<std::string> ViewController::RegisteredPluginNames() const
{
    std::vector<std::string> names;
    for (const auto &registrar : m_registrars)
        names.push_back(registrar->name());
    return names;
}

} // namespace quillora::host
