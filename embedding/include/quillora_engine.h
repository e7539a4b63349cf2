/*
 * The engine embedding: the C interface between a host program and the application library.
 *
 * The application library (data/app.dll on Windows) exports these functions; the host loads the
 * library, creates one engine for the application's project folder, takes the engine's view window
 * as the child content of its main window, and talks to the application over named channels whose
 * messages are bytes in the standard method codec (quillora/standard_codec.h).
 *
 * Threading: every function is called on the thread that created the engine (the host's main
 * thread, which runs the message loop); callbacks arrive on that thread too.
 * Text: every string is UTF-8 and zero-terminated.
 */
#ifndef QUILLORA_ENGINE_H
#define QUILLORA_ENGINE_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#  if defined(QUILLORA_ENGINE_IMPLEMENTATION)
#    define QUILLORA_ENGINE_API __declspec(dllexport)
#  else
#    define QUILLORA_ENGINE_API
#  endif
#else
#  define QUILLORA_ENGINE_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Raised on any incompatible change of this interface; the host refuses a library of another version. */
#define QUILLORA_ENGINE_ABI_VERSION 1

/* The channel on which the host delivers a link that a second start of the program handed over
 * to the running one. The host invokes the method below with the link text as its argument. */
#define QUILLORA_LINKS_CHANNEL "dev.vyt.quillora/links"
#define QUILLORA_LINKS_METHOD_RECEIVED "linkReceived"

typedef struct QuilloraEngine QuilloraEngine;

/* One pending answer to a message the application sent to the host. Answered exactly once with
 * quillora_engine_send_reply; zero bytes mean "not implemented". */
typedef struct QuilloraReply QuilloraReply;

typedef struct QuilloraEngineConfig {
  size_t struct_size;            /* sizeof(QuilloraEngineConfig), for later extension */
  const char *project_folder;    /* absolute folder of the application's files */
  int argument_count;            /* the application's entry arguments */
  const char *const *arguments;
  int width;                     /* initial size of the view, physical pixels */
  int height;
} QuilloraEngineConfig;

typedef void (*QuilloraFrameCallback)(void *user_data);

/* A message from the application to the host on `channel`. The host answers through `reply`. */
typedef void (*QuilloraMessageHandler)(void *user_data, const char *channel, const uint8_t *message,
                                       size_t message_size, QuilloraReply *reply);

/* The application's answer to a message the host posted (zero bytes: not implemented). */
typedef void (*QuilloraReplyCallback)(void *user_data, const uint8_t *reply, size_t reply_size);

/* QUILLORA_ENGINE_ABI_VERSION of the library. */
QUILLORA_ENGINE_API int quillora_engine_abi_version(void);

/* Creates the engine and its view (a hidden top-level native window until the host adopts it).
 * Returns NULL on failure. */
QUILLORA_ENGINE_API QuilloraEngine *quillora_engine_create(const QuilloraEngineConfig *config);

/* Shuts the engine down and destroys its view. Pending replies are dropped. */
QUILLORA_ENGINE_API void quillora_engine_destroy(QuilloraEngine *engine);

/* The view's native window (HWND on Windows), or NULL when the engine has no view. */
QUILLORA_ENGINE_API void *quillora_engine_view_window(QuilloraEngine *engine);

/* Calls `callback` once, after the next frame the view has drawn. Replaces an earlier request. */
QUILLORA_ENGINE_API void quillora_engine_set_next_frame_callback(QuilloraEngine *engine,
                                                                 QuilloraFrameCallback callback,
                                                                 void *user_data);

/* Schedules a frame even when nothing changed. */
QUILLORA_ENGINE_API void quillora_engine_force_redraw(QuilloraEngine *engine);

/* Receives every message the application sends to the host. NULL removes the handler; messages
 * without a handler are answered "not implemented". */
QUILLORA_ENGINE_API void quillora_engine_set_message_handler(QuilloraEngine *engine,
                                                             QuilloraMessageHandler handler,
                                                             void *user_data);

/* Sends `message` to the application's handler of `channel`. `on_reply` may be NULL when no answer
 * is wanted. Returns 1 when the message was accepted, 0 otherwise. */
QUILLORA_ENGINE_API int quillora_engine_post_message(QuilloraEngine *engine, const char *channel,
                                                     const uint8_t *message, size_t message_size,
                                                     QuilloraReplyCallback on_reply, void *user_data);

/* Answers a message from the application; `reply` is released. */
QUILLORA_ENGINE_API void quillora_engine_send_reply(QuilloraReply *reply, const uint8_t *data,
                                                    size_t data_size);

/* Optional. Offers a message of the host's top-level window to the engine before the host handles
 * it. Returns 1 and sets *result when the engine handled it. */
QUILLORA_ENGINE_API int quillora_engine_handle_window_message(QuilloraEngine *engine, void *window,
                                                              uint32_t message, uintptr_t wparam,
                                                              intptr_t lparam, intptr_t *result);

/* Optional. The system's font list changed. */
QUILLORA_ENGINE_API void quillora_engine_reload_system_fonts(QuilloraEngine *engine);

/* Optional. The host attached a console after start; the library re-opens its standard streams. */
QUILLORA_ENGINE_API void quillora_engine_resync_output_streams(void);

/* Function types for hosts that load the library at run time. */
typedef int (*quillora_engine_abi_version_fn)(void);
typedef QuilloraEngine *(*quillora_engine_create_fn)(const QuilloraEngineConfig *);
typedef void (*quillora_engine_destroy_fn)(QuilloraEngine *);
typedef void *(*quillora_engine_view_window_fn)(QuilloraEngine *);
typedef void (*quillora_engine_set_next_frame_callback_fn)(QuilloraEngine *, QuilloraFrameCallback, void *);
typedef void (*quillora_engine_force_redraw_fn)(QuilloraEngine *);
typedef void (*quillora_engine_set_message_handler_fn)(QuilloraEngine *, QuilloraMessageHandler, void *);
typedef int (*quillora_engine_post_message_fn)(QuilloraEngine *, const char *, const uint8_t *, size_t,
                                               QuilloraReplyCallback, void *);
typedef void (*quillora_engine_send_reply_fn)(QuilloraReply *, const uint8_t *, size_t);
typedef int (*quillora_engine_handle_window_message_fn)(QuilloraEngine *, void *, uint32_t, uintptr_t,
                                                        intptr_t, intptr_t *);
typedef void (*quillora_engine_reload_system_fonts_fn)(QuilloraEngine *);
typedef void (*quillora_engine_resync_output_streams_fn)(void);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* QUILLORA_ENGINE_H */
