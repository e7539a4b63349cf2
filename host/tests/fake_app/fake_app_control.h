// Test controls of the fake application library (app.dll built from host/tests/fake_app).
//
// The fake implements quillora_engine.h with a plain Win32 view window: it "draws" a frame 50 ms
// after creation and after each redraw request, records what the host sends, and calls the host's
// channels when a test or a script asks it to.
//
// Environment, for end-to-end runs of quillora.exe:
//   QUILLORA_FAKE_APP_LOG     file (UTF-8 path) that receives every log line
//   QUILLORA_FAKE_APP_SCRIPT  calls to make, "step;step;...", each step
//                             "<trigger> <channel> <method> <argument>" where the trigger is
//                             "frame" (after the first frame) or "after:<method>" (after the host
//                             sent that method), and the argument is "-" (none), "true", "false",
//                             "int:<n>", "str:<text>" or "map:<key>=<text>,<key>=<text>".
//                             Each call runs 150 ms after its trigger.
//
// Log lines: "create <folder>", "arg <argument>", "frame", "received <channel> <method> <value>",
// "call <channel> <method> <value>", "reply <channel> <method> <result>", "fonts", "destroy".
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Sends an encoded method call to the host now, as the application would; the answer is logged.
 * Returns 0 when no engine or no host handler exists. */
__declspec(dllexport) int fake_app_call(const char *channel, const uint8_t *call, size_t size);
/* The log so far; returns its full length (may exceed `capacity`). */
__declspec(dllexport) size_t fake_app_log(char *buffer, size_t capacity);
__declspec(dllexport) void fake_app_clear_log(void);

#ifdef __cplusplus
}
#endif
