/*
 * Wraps one engine behind C++ callbacks and per-channel handlers. The engine gets this object's
 * address as the context of its C callbacks, and the static functions cast it back to reach the
 * handlers and the frame callback.
 */
#include "hosted_engine.h"

namespace quillora::host {

std::unique_ptr<HostedEngine> HostedEngine::Create(const EngineFunctions &functions, const std::string &projectFolder,
                                                   const std::vector<std::string> &arguments, int width, int height)
{
    std::unique_ptr<HostedEngine> hosted(new HostedEngine(functions));
    std::vector<const char *> pointers;
    // The pointers borrow the argument texts, and the array itself lives only until this function
    // returns.
    for (const std::string &argument : arguments)
        pointers.push_back(argument.c_str());
    QuilloraEngineConfig config{};
    config.struct_size = sizeof config;
    config.project_folder = projectFolder.c_str();
    config.argument_count = static_cast<int>(pointers.size());
    config.arguments = pointers.empty() ? nullptr : pointers.data();
    config.width = width;
    config.height = height;
    hosted->m_engine = functions.create(&config);
    if (!hosted->m_engine)
        return nullptr;
    // The context is the object's own address, which stays the same when the returned unique_ptr
    // is moved.
    functions.setMessageHandler(hosted->m_engine, &HostedEngine::onMessage, hosted.get());
    return hosted;
}

HostedEngine::~HostedEngine()
{
    // Members outlive the destructor's body, so the handlers and the frame callback still exist
    // while the engine is shut down.
    m_functions.setMessageHandler(m_engine, nullptr, nullptr);
    m_functions.setNextFrameCallback(m_engine, nullptr, nullptr);
    m_functions.destroy(m_engine);
}

void *HostedEngine::ViewWindow() const
{
    return m_functions.viewWindow(m_engine);
}

void HostedEngine::SetNextFrameCallback(std::function<void()> callback)
{
    m_nextFrame = std::move(callback);
    // An empty callback passes null, so the engine stops calling onFrame.
    m_functions.setNextFrameCallback(m_engine, m_nextFrame ? &HostedEngine::onFrame : nullptr, this);
}

void HostedEngine::ForceRedraw()
{
    m_functions.forceRedraw(m_engine);
}

void HostedEngine::Send(const std::string &channel, const codec::Bytes &message)
{
    m_functions.postMessage(m_engine, channel.c_str(), message.data(), message.size(), nullptr, nullptr);
}

void HostedEngine::SetMessageHandler(const std::string &channel, MessageHandler handler)
{
    if (handler)
        m_handlers[channel] = std::move(handler);
    else
        m_handlers.erase(channel);
}

void HostedEngine::onMessage(void *self, const char *channel, const std::uint8_t *message, std::size_t size,
                             QuilloraReply *reply)
{
    auto *hosted = static_cast<HostedEngine *>(self);
    codec::Bytes answer;
    const auto found = channel ? hosted->m_handlers.find(channel) : hosted->m_handlers.end();
    if (found != hosted->m_handlers.end()) {
        const MessageHandler handler = found->second; // the handler may replace itself
        // A null message becomes an empty span, whatever size was passed.
        answer = handler(std::span<const std::uint8_t>(message, message ? size : 0));
    }
    // A reply goes out for a channel without a handler too, with zero bytes, so the reply object
    // is handed back on both paths.
    hosted->m_functions.sendReply(reply, answer.data(), answer.size());
}

void HostedEngine::onFrame(void *self)
{
    auto *hosted = static_cast<HostedEngine *>(self);
    // A callback serves one frame. It is moved out and the member cleared before the call, so the
    // callback can set a successor without losing it; a further frame with none set does nothing.
    std::function<void()> callback = std::move(hosted->m_nextFrame);
    hosted->m_nextFrame = nullptr;
    if (callback)
        callback();
}

} // namespace quillora::host
