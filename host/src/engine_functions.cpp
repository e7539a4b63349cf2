/*
 * Fills a table of engine function pointers through a caller's name lookup, so one routine serves
 * different library loaders. The interface version is compared first, and the other names are
 * looked up only when it matches.
 */
#include "engine_functions.h"

namespace quillora::host {

namespace {

template <typename Function>
Function functionNamed(const EngineFunctions::Lookup &lookup, const char *name)
{
    return reinterpret_cast<Function>(lookup(name));
}

} // namespace

bool EngineFunctions::Resolve(const Lookup &lookup)
{
    const auto version = functionNamed<quillora_engine_abi_version_fn>(lookup, "quillora_engine_abi_version");
    // A library without the version function counts as a mismatch. The members keep their former
    // values on this path.
    if (!version || version() != QUILLORA_ENGINE_ABI_VERSION)
        return false;
    create = functionNamed<quillora_engine_create_fn>(lookup, "quillora_engine_create");
    destroy = functionNamed<quillora_engine_destroy_fn>(lookup, "quillora_engine_destroy");
    viewWindow = functionNamed<quillora_engine_view_window_fn>(lookup, "quillora_engine_view_window");
    setNextFrameCallback =
        functionNamed<quillora_engine_set_next_frame_callback_fn>(lookup, "quillora_engine_set_next_frame_callback");
    forceRedraw = functionNamed<quillora_engine_force_redraw_fn>(lookup, "quillora_engine_force_redraw");
    setMessageHandler =
        functionNamed<quillora_engine_set_message_handler_fn>(lookup, "quillora_engine_set_message_handler");
    postMessage = functionNamed<quillora_engine_post_message_fn>(lookup, "quillora_engine_post_message");
    sendReply = functionNamed<quillora_engine_send_reply_fn>(lookup, "quillora_engine_send_reply");
    handleWindowMessage =
        functionNamed<quillora_engine_handle_window_message_fn>(lookup, "quillora_engine_handle_window_message");
    reloadSystemFonts =
        functionNamed<quillora_engine_reload_system_fonts_fn>(lookup, "quillora_engine_reload_system_fonts");
    // The window-message and font functions are left out of this test, so a library lacking them
    // still resolves and users of those two must check for null. After a false result some members
    // may already be set, so one non-null pointer does not prove a usable table.
    return create && destroy && viewWindow && setNextFrameCallback && forceRedraw && setMessageHandler &&
           postMessage && sendReply;
}

} // namespace quillora::host
