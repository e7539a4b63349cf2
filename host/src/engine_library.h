// The application library's engine functions, loaded at run time from the project folder.
#pragma once

#include "quillora_engine.h"

#include <string>

namespace quillora::host {

struct EngineLibrary {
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

    // Loads `<projectFolder>\app.dll` (once per process and folder; it stays loaded). Null when the
    // folder is not a full path, or the library is missing, lacks a required function or speaks
    // another interface version.
    static const EngineLibrary *Load(const std::wstring &projectFolder);
};

} // namespace quillora::host
