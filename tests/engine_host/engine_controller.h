#pragma once
// The engine as this host holds it, as the Windows host's ViewController does: the engine made
// for the entry arguments, its view, the next-frame callback, and the channels to the
// application (a BinaryMessenger of the host's own, so its MethodChannel serves them).

#include "binary_messenger.h"
#include "engine_loader.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quillora::engine_host {

class EngineController final : public host::BinaryMessenger {
public:
    // Null when the engine cannot be made.
    static std::unique_ptr<EngineController> create(const EngineLibrary &library, int width, int height,
                                                    const std::vector<std::string> &arguments);
    ~EngineController() override;
    EngineController(const EngineController &) = delete;
    EngineController &operator=(const EngineController &) = delete;

    unsigned long view() const;
    void setNextFrameCallback(std::function<void()> callback);
    void forceRedraw();

    void Send(const std::string &channel, const codec::Bytes &message) override;
    void SetMessageHandler(const std::string &channel, MessageHandler handler) override;

private:
    explicit EngineController(const EngineLibrary &library) : m_library(library) {}
    static void onMessage(void *self, const char *channel, const std::uint8_t *message, std::size_t size,
                          QuilloraReply *reply);
    static void onFrame(void *self);

    const EngineLibrary &m_library;
    QuilloraEngine *m_engine = nullptr;
    std::map<std::string, MessageHandler> m_handlers;
    std::function<void()> m_nextFrame;
};

} // namespace quillora::engine_host
