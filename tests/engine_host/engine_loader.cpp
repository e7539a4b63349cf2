#include "engine_loader.h"

#include <dlfcn.h>

#include <memory>

namespace quillora::engine_host {

namespace {

template<typename Function>
Function resolve(void *library, const char *name)
{
    return reinterpret_cast<Function>(::dlsym(library, name));
}

} // namespace

const EngineLibrary *EngineLibrary::load(const std::string &path, std::string &error)
{
    static std::unique_ptr<EngineLibrary> loaded;
    if (loaded)
        return loaded.get();
    void *library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char *reason = ::dlerror();
        error = reason ? reason : "the library cannot be loaded";
        return nullptr;
    }
    const auto version = resolve<quillora_engine_abi_version_fn>(library, "quillora_engine_abi_version");
    if (!version) {
        error = "the library has no engine interface";
        return nullptr;
    }
    if (version() != QUILLORA_ENGINE_ABI_VERSION) {
        error = "the library speaks interface version " + std::to_string(version()) + ", not " +
                std::to_string(QUILLORA_ENGINE_ABI_VERSION);
        return nullptr;
    }
    auto functions = std::make_unique<EngineLibrary>();
    functions->create = resolve<quillora_engine_create_fn>(library, "quillora_engine_create");
    functions->destroy = resolve<quillora_engine_destroy_fn>(library, "quillora_engine_destroy");
    functions->viewWindow = resolve<quillora_engine_view_window_fn>(library, "quillora_engine_view_window");
    functions->setNextFrameCallback = resolve<quillora_engine_set_next_frame_callback_fn>(
        library, "quillora_engine_set_next_frame_callback");
    functions->forceRedraw = resolve<quillora_engine_force_redraw_fn>(library, "quillora_engine_force_redraw");
    functions->setMessageHandler =
        resolve<quillora_engine_set_message_handler_fn>(library, "quillora_engine_set_message_handler");
    functions->postMessage = resolve<quillora_engine_post_message_fn>(library, "quillora_engine_post_message");
    functions->sendReply = resolve<quillora_engine_send_reply_fn>(library, "quillora_engine_send_reply");
    if (!functions->create || !functions->destroy || !functions->viewWindow ||
        !functions->setNextFrameCallback || !functions->forceRedraw || !functions->setMessageHandler ||
        !functions->postMessage || !functions->sendReply) {
        error = "the library lacks a function of the engine interface";
        return nullptr;
    }
    loaded = std::move(functions);
    return loaded.get();
}

} // namespace quillora::engine_host
