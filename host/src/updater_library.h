// The updater library's exported C functions that the host calls (WinSparkle.dll). Declared here
// from the functions the host uses; on this machine a stand-in library of our own provides them
// (host/updater_standin).
#pragma once

#include <wchar.h>

#if defined(QUILLORA_UPDATER_STANDIN_BUILD)
#  define QUILLORA_UPDATER_API __declspec(dllexport)
#else
#  define QUILLORA_UPDATER_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef int(__cdecl *win_sparkle_can_shutdown_callback_t)(void);
typedef void(__cdecl *win_sparkle_shutdown_request_callback_t)(void);

QUILLORA_UPDATER_API void __cdecl win_sparkle_set_appcast_url(const char *url);
/* 1 when the key was accepted. */
QUILLORA_UPDATER_API int __cdecl win_sparkle_set_eddsa_public_key(const char *pubkey);
QUILLORA_UPDATER_API void __cdecl win_sparkle_set_app_details(const wchar_t *company_name,
                                                               const wchar_t *app_name,
                                                               const wchar_t *app_version);
QUILLORA_UPDATER_API void __cdecl win_sparkle_set_app_build_version(const wchar_t *build);
QUILLORA_UPDATER_API void __cdecl win_sparkle_set_registry_path(const char *path);
QUILLORA_UPDATER_API void __cdecl win_sparkle_set_automatic_check_for_updates(int state);
QUILLORA_UPDATER_API void __cdecl win_sparkle_set_update_check_interval(int interval);
QUILLORA_UPDATER_API void __cdecl win_sparkle_set_can_shutdown_callback(
    win_sparkle_can_shutdown_callback_t callback);
QUILLORA_UPDATER_API void __cdecl win_sparkle_set_shutdown_request_callback(
    win_sparkle_shutdown_request_callback_t callback);
QUILLORA_UPDATER_API void __cdecl win_sparkle_init(void);
QUILLORA_UPDATER_API void __cdecl win_sparkle_check_update_with_ui(void);
QUILLORA_UPDATER_API void __cdecl win_sparkle_cleanup(void);

#ifdef __cplusplus
} /* extern "C" */
#endif
