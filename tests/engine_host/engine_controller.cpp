/*
 * Holds one engine handle behind the function table of a loaded library and carries messages both
 * ways. Messages from the engine reach a static callback whose user pointer is the controller;
 * they are looked up by channel name and answered through the library's reply function, while
 * outgoing messages are posted without a reply callback. The handle is set once during creation,
 * and the table is kept by reference, so it must outlive the controller.
 */
#include "engine_controller.h"

#include <cstdio>

namespace quillora::engine_host {

std::unique_ptr<EngineController> EngineController::create(const EngineLibrary &library, int width, int height,
                                                           const std::vector<std::string> &arguments)
{
    std::unique_ptr<EngineController> controller(new EngineController(library));
    // Holds pointers into the caller's strings, not copies, so both vectors must stay alive until
    // the engine has been created.
    std::vector<const char *> pointers;
    for (const std::string &argument : arguments)
        pointers.push_back(argument.c_str());
    QuilloraEngineConfig config{};
    config.struct_size = sizeof config;
    config.project_folder = "";
    config.argument_count = static_cast<int>(pointers.size());
    config.arguments = pointers.empty() ? nullptr : pointers.data();
    config.width = width;
    config.height = height;
    controller->m_engine = library.create(&config);
    // The controller destroyed here still has a null handle, so its destructor makes no library
    // calls.
    if (!controller->m_engine)
        return nullptr;
    // The raw pointer stays valid after the return because moving the unique_ptr does not move the
    // object it owns.
    library.setMessageHandler(controller->m_engine, &EngineController::onMessage, controller.get());
    return controller;
}

EngineController::~EngineController()
{
    if (m_engine) {
        // Both callbacks carry this object as their user pointer, so they are unhooked before the
        // engine is destroyed.
        m_library.setMessageHandler(m_engine, nullptr, nullptr);
        m_library.setNextFrameCallback(m_engine, nullptr, nullptr);
        m_library.destroy(m_engine);
    }
}

unsigned long EngineController::view() const
{
    return static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(m_library.viewWindow(m_engine)));
}

void EngineController::setNextFrameCallback(std::function<void()> callback)
{
    // Stored before registering, so onFrame finds it whenever the frame comes. An empty function
    // registers null instead and so cancels the request.
    m_nextFrame = std::move(callback);
    m_library.setNextFrameCallback(m_engine, m_nextFrame ? &EngineController::onFrame : nullptr, this);
}

void EngineController::forceRedraw()
{
    m_library.forceRedraw(m_engine);
}

void EngineController::Send(const std::string &channel, const codec::Bytes &message)
{
    m_library.postMessage(m_engine, channel.c_str(), message.data(), message.size(), nullptr, nullptr);
}

void EngineController::SetMessageHandler(const std::string &channel, MessageHandler handler)
{
    if (handler)
        m_handlers[channel] = std::move(handler);
    else
        m_handlers.erase(channel);
}

void EngineController::onMessage(void *self, const char *channel, const std::uint8_t *message, std::size_t size,
                                 QuilloraReply *reply)
{
    auto *controller = static_cast<EngineController *>(self);
    codec::Bytes answer;
    // A null channel must not reach find, which would build a std::string from it; it counts as a
    // channel with no handler.
    const auto found = channel ? controller->m_handlers.find(channel) : controller->m_handlers.end();
    if (found != controller->m_handlers.end()) {
        const MessageHandler handler = found->second; // the handler may replace itself
        answer = handler(std::span<const std::uint8_t>(message, message ? size : 0));
    }
    // A message without a handler is still answered, with zero bytes.
    controller->m_library.sendReply(reply, answer.data(), answer.size());
}

void EngineController::onFrame(void *self)
{
    auto *controller = static_cast<EngineController *>(self);
    // Taken out before the call, which makes it one-shot and lets the callback register a
    // successor without destroying the function that is running.
    std::function<void()> callback = std::move(controller->m_nextFrame);
    controller->m_nextFrame = nullptr;
    if (callback)
        callback();
}

} // namespace quillora::engine_host
