// The fake application library: quillora_engine.h over a plain Win32 view window.
#define QUILLORA_ENGINE_IMPLEMENTATION
#include "quillora_engine.h"

#include "fake_app_control.h"
#include "fake_app_script.h"
#include "quillora/standard_codec.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

using namespace quillora;
using fake_app::ScriptStep;

struct QuilloraEngine {
    HWND view = nullptr;
    // Serves one frame: drawFrame clears it before calling it.
    QuilloraFrameCallback frameCallback = nullptr;
    void *frameUser = nullptr;
    QuilloraMessageHandler handler = nullptr;
    void *handlerUser = nullptr;
    bool firstFrameDrawn = false;
    std::vector<ScriptStep> script;
    std::deque<ScriptStep> due; // scripted calls waiting for their timer
};

// Names the call a reply belongs to. callHost allocates it and quillora_engine_send_reply deletes
// it, so the host must reply at most once per call and not touch it afterwards; a call without a
// reply leaks it.
struct QuilloraReply {
    std::string channel;
    std::string method;
};

namespace {

constexpr wchar_t kViewClassName[] = L"QuilloraFakeView";
constexpr UINT_PTR kFrameTimer = 1;
constexpr UINT_PTR kScriptTimer = 2;
constexpr UINT kFrameDelayMs = 50;
constexpr UINT kScriptDelayMs = 150;

// The one live engine; viewProc and fake_app_call find it here, and create refuses a second.
QuilloraEngine *g_engine = nullptr;
// Independent of the engine, so the log can still be read after destroy; it grows until
// fake_app_clear_log.
std::string g_log;

std::string environment(const char *name)
{
    char value[4096];
    const DWORD length = ::GetEnvironmentVariableA(name, value, sizeof value);
    // For a value that does not fit, the API returns the size it needs, so 4096 characters or more
    // read as empty, just like an unset variable; 4095 still fit.
    return (length > 0 && length < sizeof value) ? std::string(value, length) : std::string();
}

void log(const std::string &line)
{
    g_log += line + "\n";
    const std::string file = environment("QUILLORA_FAKE_APP_LOG");
    if (!file.empty()) {
        // Opening and closing the file for each line lets a test in another process read it at
        // once and keeps the lines if this process is terminated. Binary mode writes a bare \n,
        // which the tests search for.
        if (FILE *out = std::fopen(file.c_str(), "ab")) {
            std::fprintf(out, "%s\n", line.c_str());
            std::fclose(out);
        }
    }
}

int callHost(QuilloraEngine *engine, const std::string &channel, const codec::Bytes &message)
{
    const auto call = codec::decodeMethodCall(message);
    if (!engine || !engine->handler || !call)
        return 0;
    // Logged before the handler runs, because the handler may reply at once and "call" should come
    // before "reply".
    log("call " + channel + " " + call->method + " " + codec::describe(call->arguments));
    engine->handler(engine->handlerUser, channel.c_str(), message.data(), message.size(),
                    new QuilloraReply{channel, call->method});
    return 1;
}

// Copies the matching steps to `due` and leaves the script as it is, so a host method that arrives
// twice triggers its steps twice. One timer serves the whole queue; setting it again restarts the
// delay.
void schedule(QuilloraEngine *engine, bool afterFrame, const std::string &hostMethod)
{
    for (const ScriptStep &step : engine->script) {
        if (afterFrame ? step.afterFrame : (!step.afterFrame && step.trigger == hostMethod))
            engine->due.push_back(step);
    }
    if (!engine->due.empty())
        ::SetTimer(engine->view, kScriptTimer, kScriptDelayMs, nullptr);
}

void drawFrame(QuilloraEngine *engine)
{
    const bool first = !engine->firstFrameDrawn;
    engine->firstFrameDrawn = true;
    if (QuilloraFrameCallback callback = engine->frameCallback) {
        // Cleared before the call, so that a callback which registers the next one does not have
        // it wiped out on return.
        engine->frameCallback = nullptr;
        log("frame");
        callback(engine->frameUser);
    }
    // Steps tied to the frame are queued once per engine; later redraws do not repeat them.
    if (first)
        schedule(engine, true, {});
}

LRESULT CALLBACK viewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Null while CreateWindowExW is still running, since g_engine is set only afterwards; such
    // messages get default handling.
    QuilloraEngine *engine = g_engine && g_engine->view == window ? g_engine : nullptr;
    switch (message) {
    case WM_TIMER:
        ::KillTimer(window, wparam);
        if (engine && wparam == kFrameTimer) {
            drawFrame(engine);
        } else if (engine && wparam == kScriptTimer) {
            std::deque<ScriptStep> due;
            // The handler may post a message back, which adds to engine->due; swapping first keeps
            // that from changing the queue during the loop and leaves new steps for their own
            // timer.
            due.swap(engine->due);
            for (const ScriptStep &step : due)
                callHost(engine, step.channel, codec::encodeMethodCall({step.method, step.argument}));
        }
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // BeginPaint also validates the area; without it Windows would keep sending WM_PAINT.
        HDC dc = ::BeginPaint(window, &paint);
        HBRUSH brush = ::CreateSolidBrush(RGB(59, 91, 219));
        ::FillRect(dc, &paint.rcPaint, brush);
        ::DeleteObject(brush);
        ::EndPaint(window, &paint);
        return 0;
    }
    default:
        break;
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

// Finds the library's own module from the address of viewProc, since a null module name would give
// the executable. The reference count stays unchanged, so nothing has to be freed.
HINSTANCE thisModule()
{
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&viewProc), &module);
    return module;
}

} // namespace

extern "C" {

int quillora_engine_abi_version(void)
{
    return QUILLORA_ENGINE_ABI_VERSION;
}

QuilloraEngine *quillora_engine_create(const QuilloraEngineConfig *config)
{
    // Refuses a config structure shorter than the one this library was built with, as its later
    // fields could not be read.
    if (!config || config->struct_size < sizeof(QuilloraEngineConfig) || g_engine)
        return nullptr;
    WNDCLASSW viewClass{};
    viewClass.lpfnWndProc = viewProc;
    viewClass.hInstance = thisModule();
    viewClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    viewClass.lpszClassName = kViewClassName;
    ::RegisterClassW(&viewClass); // fails harmlessly when already registered

    auto *engine = new QuilloraEngine();
    // A popup without WS_VISIBLE: it starts hidden and has no parent.
    engine->view = ::CreateWindowExW(0, kViewClassName, L"view", WS_POPUP, 0, 0, config->width, config->height,
                                     nullptr, nullptr, thisModule(), nullptr);
    if (!engine->view) {
        delete engine;
        return nullptr;
    }
    g_engine = engine;
    engine->script = fake_app::parseScript(environment("QUILLORA_FAKE_APP_SCRIPT"));
    log(std::string("create ") + (config->project_folder ? config->project_folder : ""));
    for (int i = 0; i < config->argument_count; ++i)
        log(std::string("arg ") + config->arguments[i]);
    ::SetTimer(engine->view, kFrameTimer, kFrameDelayMs, nullptr);
    return engine;
}

void quillora_engine_destroy(QuilloraEngine *engine)
{
    if (!engine)
        return;
    log("destroy");
    ::DestroyWindow(engine->view);
    // Cleared only after DestroyWindow, so viewProc can still find the engine during the window's
    // last messages; delete comes last for the same reason.
    if (g_engine == engine)
        g_engine = nullptr;
    delete engine;
}

void *quillora_engine_view_window(QuilloraEngine *engine)
{
    return engine ? engine->view : nullptr;
}

// Only stores the callback, replacing a pending one. The frame itself comes from the timer that
// create or force_redraw starts.
void quillora_engine_set_next_frame_callback(QuilloraEngine *engine, QuilloraFrameCallback callback,
                                             void *user_data)
{
    engine->frameCallback = callback;
    engine->frameUser = user_data;
}

void quillora_engine_force_redraw(QuilloraEngine *engine)
{
    ::SetTimer(engine->view, kFrameTimer, kFrameDelayMs, nullptr);
}

void quillora_engine_set_message_handler(QuilloraEngine *engine, QuilloraMessageHandler handler, void *user_data)
{
    engine->handler = handler;
    engine->handlerUser = user_data;
}

int quillora_engine_post_message(QuilloraEngine *engine, const char *channel, const uint8_t *message,
                                 size_t message_size, QuilloraReplyCallback on_reply, void *user_data)
{
    const auto call = codec::decodeMethodCall(std::span(message, message_size));
    if (!engine || !channel || !call)
        return 0;
    log(std::string("received ") + channel + " " + call->method + " " + codec::describe(call->arguments));
    // The reply, a success with a null value, is given before this function returns, and its bytes
    // live only as long as the callback runs.
    if (on_reply) {
        const codec::Bytes reply = codec::encodeSuccessEnvelope(codec::Value());
        on_reply(user_data, reply.data(), reply.size());
    }
    // Scripted answers come from a timer, not from inside this call: after prepareForUpdate the
    // host has its reply first and gets confirmShutdown about 150 ms later.
    schedule(engine, false, call->method);
    return 1;
}

void quillora_engine_send_reply(QuilloraReply *reply, const uint8_t *data, size_t data_size)
{
    // Data that is no valid envelope is logged as "malformed", and the reply is deleted all the
    // same.
    const auto result = codec::decodeEnvelope(std::span(data, data_size));
    log("reply " + reply->channel + " " + reply->method + " " +
        (result ? codec::describe(*result) : std::string("malformed")));
    delete reply;
}

int quillora_engine_handle_window_message(QuilloraEngine *, void *, uint32_t, uintptr_t, intptr_t, intptr_t *)
{
    return 0;
}

void quillora_engine_reload_system_fonts(QuilloraEngine *)
{
    log("fonts");
}

int fake_app_call(const char *channel, const uint8_t *call, size_t size)
{
    return callHost(g_engine, channel ? channel : "", codec::Bytes(call, call + size));
}

// Returns the full length even when the copy is cut, so a caller can ask for the size with a null
// buffer. A log of 10 bytes with capacity 4 gives 3 bytes and the terminator, and returns 10.
size_t fake_app_log(char *buffer, size_t capacity)
{
    if (buffer && capacity > 0) {
        const size_t count = g_log.size() < capacity - 1 ? g_log.size() : capacity - 1;
        std::memcpy(buffer, g_log.data(), count);
        buffer[count] = '\0';
    }
    return g_log.size();
}

// Clears the log in memory only; the log file keeps its lines.
void fake_app_clear_log(void)
{
    g_log.clear();
}

} // extern "C"
