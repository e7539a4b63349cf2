// Test controls of the stand-in updater library (WinSparkle.dll built from host/updater_standin).
// The stand-in records every call of the host and lets tests play the library's part: ask whether
// the program may quit and request the quit, each from a thread of its own as the real library does.
//
// Environment, for end-to-end runs of quillora.exe:
//   QUILLORA_STANDIN_UPDATER_LOG          file (UTF-8 path) that receives each recorded call as a line
//   QUILLORA_STANDIN_UPDATER_REQUEST_MS   after win_sparkle_init, wait this long, ask the
//                                         can-shutdown callback and, when it agrees, request the quit
#pragma once

#include <stddef.h>

#if defined(QUILLORA_UPDATER_STANDIN_BUILD)
#  define QUILLORA_STANDIN_API __declspec(dllexport)
#else
#  define QUILLORA_STANDIN_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Forgets the recorded calls, the callbacks and the key refusal. */
QUILLORA_STANDIN_API void standin_updater_reset(void);
/* When set, win_sparkle_set_eddsa_public_key answers 0. */
QUILLORA_STANDIN_API void standin_updater_refuse_keys(int refuse);
/* The recorded calls, one per line; returns the full length (may exceed `capacity`). */
QUILLORA_STANDIN_API size_t standin_updater_calls(char *buffer, size_t capacity);
/* Asks the can-shutdown callback on another thread: its answer, or -1 without a callback. */
QUILLORA_STANDIN_API int standin_updater_ask_can_shutdown(void);
/* Calls the shutdown-request callback on another thread: 1, or 0 without a callback. */
QUILLORA_STANDIN_API int standin_updater_request_shutdown(void);

#ifdef __cplusplus
}
#endif
