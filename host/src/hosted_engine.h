// One engine of the application library as a host holds it: made for the application's
// project, its view, the next-frame callback, and the channels to the application (a
// BinaryMessenger, so the host's MethodChannels serve them). Plain C++: the Windows host's view
// controller and the Linux test host share it.
#pragma once

#include "binary_messenger.h"
#include "engine_functions.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quillora::host {

class HostedEngine final : public BinaryMessenger {
public:
    // Null when the library makes no engine. `functions` must outlive the engine.
    static std::unique_ptr<HostedEngine> Create(const EngineFunctions &functions, const std::string &projectFolder,
                                                const std::vector<std::string> &arguments, int width, int height);
    // Silences the engine's callbacks, then destroys it.
    ~HostedEngine() override;
    HostedEngine(const HostedEngine &) = delete;
    HostedEngine &operator=(const HostedEngine &) = delete;

    QuilloraEngine *engine() const { return m_engine; }
    const EngineFunctions &functions() const { return m_functions; }
    void *ViewWindow() const;
    void SetNextFrameCallback(std::function<void()> callback);
    void ForceRedraw();

    void Send(const std::string &channel, const codec::Bytes &message) override;
    void SetMessageHandler(const std::string &channel, MessageHandler handler) override;

private:
    explicit HostedEngine(const EngineFunctions &functions) : m_functions(functions) {}
    static void onMessage(void *self, const char *channel, const std::uint8_t *message, std::size_t size,
                          QuilloraReply *reply);
    static void onFrame(void *self);

    const EngineFunctions &m_functions;
    QuilloraEngine *m_engine = nullptr;
    std::map<std::string, MessageHandler> m_handlers;
    std::function<void()> m_nextFrame;
};

} // namespace quillora::host
