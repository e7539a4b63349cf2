#pragma once
// The application library's engine functions, loaded at run time with dlopen through the
// interface's function types alone, as the Windows host loads data/app.dll.

#include "quillora_engine.h"

#include <string>

namespace quillora::engine_host {

struct EngineLibrary {
    quillora_engine_create_fn create = nullptr;
    quillora_engine_destroy_fn destroy = nullptr;
    quillora_engine_view_window_fn viewWindow = nullptr;
    quillora_engine_set_next_frame_callback_fn setNextFrameCallback = nullptr;
    quillora_engine_force_redraw_fn forceRedraw = nullptr;
    quillora_engine_set_message_handler_fn setMessageHandler = nullptr;
    quillora_engine_post_message_fn postMessage = nullptr;
    quillora_engine_send_reply_fn sendReply = nullptr;

    // Null, with the reason in `error`, when the library cannot be loaded, lacks a required
    // function or speaks another interface version. The library stays loaded.
    static const EngineLibrary *load(const std::string &path, std::string &error);
};

} // namespace quillora::engine_host
