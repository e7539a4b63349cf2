#include "view_controller.h"

#include "text_conversion.h"

namespace quillora::host {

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

    const std::string folder = ToUtf8(project.folder);
    std::vector<const char *> arguments;
    for (const std::string &argument : project.entryArguments)
        arguments.push_back(argument.c_str());
    QuilloraEngineConfig config{};
    config.struct_size = sizeof config;
    config.project_folder = folder.c_str();
    config.argument_count = static_cast<int>(arguments.size());
    config.arguments = arguments.empty() ? nullptr : arguments.data();
    config.width = width;
    config.height = height;

    controller->m_engine = library->create(&config);
    if (controller->m_engine) {
        controller->m_view = static_cast<HWND>(library->viewWindow(controller->m_engine));
        library->setMessageHandler(controller->m_engine, &ViewController::onMessage, controller.get());
    }
    return controller;
}

ViewController::ViewController(const EngineLibrary &library) : m_library(library) {}

ViewController::~ViewController()
{
    if (m_engine) {
        m_library.setMessageHandler(m_engine, nullptr, nullptr);
        m_library.setNextFrameCallback(m_engine, nullptr, nullptr);
        m_library.destroy(m_engine);
    }
}

std::optional<LRESULT> ViewController::HandleTopLevelWindowProc(HWND window, UINT message, WPARAM wparam,
                                                                LPARAM lparam)
{
    for (const auto &delegate : m_windowProcDelegates) {
        if (std::optional<LRESULT> result = delegate(window, message, wparam, lparam))
            return result;
    }
    if (m_engine && m_library.handleWindowMessage) {
        intptr_t result = 0;
        if (m_library.handleWindowMessage(m_engine, window, message, wparam, lparam, &result))
            return static_cast<LRESULT>(result);
    }
    return std::nullopt;
}

void ViewController::SetNextFrameCallback(std::function<void()> callback)
{
    m_nextFrame = std::move(callback);
    if (m_engine)
        m_library.setNextFrameCallback(m_engine, m_nextFrame ? &ViewController::onFrame : nullptr, this);
}

void ViewController::ForceRedraw()
{
    if (m_engine)
        m_library.forceRedraw(m_engine);
}

void ViewController::ReloadSystemFonts()
{
    if (m_engine && m_library.reloadSystemFonts)
        m_library.reloadSystemFonts(m_engine);
}

void ViewController::Send(const std::string &channel, const codec::Bytes &message)
{
    if (m_engine)
        m_library.postMessage(m_engine, channel.c_str(), message.data(), message.size(), nullptr, nullptr);
}

void ViewController::SetMessageHandler(const std::string &channel, MessageHandler handler)
{
    if (handler)
        m_handlers[channel] = std::move(handler);
    else
        m_handlers.erase(channel);
}

PluginRegistrar &ViewController::GetRegistrarForPlugin(const std::string &registrationName)
{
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

void ViewController::onMessage(void *self, const char *channel, const std::uint8_t *message, std::size_t size,
                               QuilloraReply *reply)
{
    auto *controller = static_cast<ViewController *>(self);
    codec::Bytes answer;
    const auto found = channel ? controller->m_handlers.find(channel) : controller->m_handlers.end();
    if (found != controller->m_handlers.end()) {
        const MessageHandler handler = found->second; // the handler may replace itself
        answer = handler(std::span<const std::uint8_t>(message, message ? size : 0));
    }
    controller->m_library.sendReply(reply, answer.data(), answer.size());
}

void ViewController::onFrame(void *self)
{
    auto *controller = static_cast<ViewController *>(self);
    std::function<void()> callback = std::move(controller->m_nextFrame);
    controller->m_nextFrame = nullptr;
    if (callback)
        callback();
}

} // namespace quillora::host
