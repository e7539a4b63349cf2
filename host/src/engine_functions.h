// The engine interface's functions of a loaded application library, resolved by name. Plain C++:
// the Windows host resolves them with GetProcAddress, the Linux test host with dlsym.
#pragma once

#include "quillora_engine.h"

#include <functional>

namespace quillora::host {

struct EngineFunctions {
    quillora_engine_create_fn create = nullptr;
    quillora_engine_destroy_fn destroy = nullptr;
    quillora_engine_view_window_fn viewWindow = nullptr;
    quillora_engine_set_next_frame_callback_fn setNextFrameCallback = nullptr;
    quillora_engine_force_redraw_fn forceRedraw = nullptr;
    quillora_engine_set_message_handler_fn setMessageHandler = nullptr;
    quillora_engine_post_message_fn postMessage = nullptr;
    quillora_engine_send_reply_fn sendReply = nullptr;
    // Optional: null when the library does not export them.
    quillora_engine_handle_window_message_fn handleWindowMessage = nullptr;
    quillora_engine_reload_system_fonts_fn reloadSystemFonts = nullptr;

    // A library's function by name, or null when it lacks it.
    using Lookup = std::function<void *(const char *name)>;

    // True when the library speaks this interface version and has every required function; the
    // functions are then filled in.
    bool Resolve(const Lookup &lookup);
};

} // namespace quillora::host
