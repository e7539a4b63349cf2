// A stand-in for the updater library: the same exported functions, no network and no installer.
#include "standin_updater_control.h"
#include "updater_library.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Guards the recorded calls, the key refusal and both callbacks. It is not recursive and record()
// takes it, so an export must call record() before it locks the mutex itself.
std::mutex g_mutex;
std::string g_calls;
bool g_refuseKeys = false;
win_sparkle_can_shutdown_callback_t g_canShutdown = nullptr;
win_sparkle_shutdown_request_callback_t g_requestShutdown = nullptr;

// Null becomes "(null)" so that the record can tell it from an empty string.
std::string utf8(const wchar_t *text)
{
    if (!text)
        return "(null)";
    // A length of -1 makes the size include the terminator: "ab" gives 3, an empty string 1 and a
    // failed conversion 0. The string is made one shorter, and the second call's terminator lands
    // on the one std::string already keeps.
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return {};
    std::string out(static_cast<std::size_t>(size - 1), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

std::string environment(const char *name)
{
    char value[1024];
    // When the value fits, the result is its length without the terminator; otherwise it is the
    // size needed. A value of 1023 characters is returned, while one of 1024 reads as if the
    // variable were unset.
    const DWORD length = ::GetEnvironmentVariableA(name, value, sizeof value);
    return (length > 0 && length < sizeof value) ? std::string(value, length) : std::string();
}

void record(const std::string &line)
{
    // Held over the file write too, so the file receives lines in the same order as g_calls.
    std::lock_guard lock(g_mutex);
    g_calls += line + "\n";
    const std::string file = environment("QUILLORA_STANDIN_UPDATER_LOG");
    if (!file.empty()) {
        // Opened and closed for each line, so a line is out of the C library's buffer before the
        // next call is recorded. If the file cannot be opened, the line is still in g_calls.
        if (FILE *out = std::fopen(file.c_str(), "ab")) {
            std::fprintf(out, "%s\n", line.c_str());
            std::fclose(out);
        }
    }
}

int askCanShutdownOnOwnThread()
{
    win_sparkle_can_shutdown_callback_t callback;
    {
        // Only the copy is made under the lock. The callback runs without it, because one that
        // calls back into an export would otherwise block on the mutex.
        std::lock_guard lock(g_mutex);
        callback = g_canShutdown;
    }
    if (!callback)
        return -1;
    int answer = 0;
    // The join keeps `answer` and `callback`, captured by reference, alive for the whole run of
    // the thread. It also blocks the caller, so a callback that waits for the caller's thread
    // would never return.
    std::thread([&] { answer = callback(); }).join();
    return answer;
}

int requestShutdownOnOwnThread()
{
    win_sparkle_shutdown_request_callback_t callback;
    {
        std::lock_guard lock(g_mutex);
        callback = g_requestShutdown;
    }
    if (!callback)
        return 0;
    // Joined as well, so the answer 1 means the callback has already returned.
    std::thread([callback] { callback(); }).join();
    return 1;
}

} // namespace

extern "C" {

void __cdecl win_sparkle_set_appcast_url(const char *url)
{
    record(std::string("win_sparkle_set_appcast_url ") + (url ? url : "(null)"));
}

int __cdecl win_sparkle_set_eddsa_public_key(const char *pubkey)
{
    // Recorded before the refusal is looked at, so a refused key shows up among the calls too.
    record(std::string("win_sparkle_set_eddsa_public_key ") + (pubkey ? pubkey : "(null)"));
    std::lock_guard lock(g_mutex);
    return g_refuseKeys ? 0 : 1;
}

void __cdecl win_sparkle_set_app_details(const wchar_t *company_name, const wchar_t *app_name,
                                         const wchar_t *app_version)
{
    record("win_sparkle_set_app_details " + utf8(company_name) + "|" + utf8(app_name) + "|" + utf8(app_version));
}

void __cdecl win_sparkle_set_app_build_version(const wchar_t *build)
{
    record("win_sparkle_set_app_build_version " + utf8(build));
}

void __cdecl win_sparkle_set_registry_path(const char *path)
{
    record(std::string("win_sparkle_set_registry_path ") + (path ? path : "(null)"));
}

void __cdecl win_sparkle_set_automatic_check_for_updates(int state)
{
    record("win_sparkle_set_automatic_check_for_updates " + std::to_string(state));
}

void __cdecl win_sparkle_set_update_check_interval(int interval)
{
    record("win_sparkle_set_update_check_interval " + std::to_string(interval));
}

void __cdecl win_sparkle_set_can_shutdown_callback(win_sparkle_can_shutdown_callback_t callback)
{
    record(std::string("win_sparkle_set_can_shutdown_callback ") + (callback ? "set" : "null"));
    std::lock_guard lock(g_mutex);
    g_canShutdown = callback;
}

void __cdecl win_sparkle_set_shutdown_request_callback(win_sparkle_shutdown_request_callback_t callback)
{
    record(std::string("win_sparkle_set_shutdown_request_callback ") + (callback ? "set" : "null"));
    std::lock_guard lock(g_mutex);
    g_requestShutdown = callback;
}

void __cdecl win_sparkle_init(void)
{
    record("win_sparkle_init");
    const std::string delay = environment("QUILLORA_STANDIN_UPDATER_REQUEST_MS");
    if (delay.empty())
        return;
    // Text that is not a number gives 0, which asks without a delay.
    const int milliseconds = std::atoi(delay.c_str());
    // Runs detached so that init returns at once. The callbacks are read only after the delay, so
    // those set after init but before it ends are used.
    std::thread([milliseconds] {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        const int canShutdown = askCanShutdownOnOwnThread();
        record("standin can_shutdown " + std::to_string(canShutdown));
        // Only an answer of 1 goes on to the request; 0, or -1 for no callback, ends the run after
        // being recorded.
        if (canShutdown == 1) {
            record("standin request_shutdown");
            requestShutdownOnOwnThread();
        }
    }).detach();
}

void __cdecl win_sparkle_check_update_with_ui(void)
{
    record("win_sparkle_check_update_with_ui");
}

void __cdecl win_sparkle_cleanup(void)
{
    record("win_sparkle_cleanup");
}

void standin_updater_reset(void)
{
    std::lock_guard lock(g_mutex);
    g_calls.clear();
    g_refuseKeys = false;
    g_canShutdown = nullptr;
    g_requestShutdown = nullptr;
}

void standin_updater_refuse_keys(int refuse)
{
    std::lock_guard lock(g_mutex);
    g_refuseKeys = refuse != 0;
}

size_t standin_updater_calls(char *buffer, size_t capacity)
{
    std::lock_guard lock(g_mutex);
    if (buffer && capacity > 0) {
        // One byte is kept for the terminator: with "abcdef" recorded and a capacity of 4, the
        // buffer gets "abc" and the result is 6. A null buffer just asks for the length.
        const size_t count = g_calls.size() < capacity - 1 ? g_calls.size() : capacity - 1;
        std::memcpy(buffer, g_calls.data(), count);
        buffer[count] = '\0';
    }
    return g_calls.size();
}

int standin_updater_ask_can_shutdown(void)
{
    return askCanShutdownOnOwnThread();
}

int standin_updater_request_shutdown(void)
{
    return requestShutdownOnOwnThread();
}

} // extern "C"
