#pragma once
// What the fuzz programs share: the Qt application their coroutines run in, an event loop
// driver, and the two ways an input becomes a finding (a broken promise, or a failure of a
// reader that is not a malformed-input failure).

#include "core/json/json.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

namespace quillora::fuzz {

// Makes the process's one QCoreApplication (once); call from LLVMFuzzerInitialize.
void ensureApplication();

// Stops the process as a finding: prints `what` and aborts, so libFuzzer keeps the input.
[[noreturn]] void fail(const char *what);
inline void check(bool condition, const char *what)
{
    if (!condition)
        fail(what);
}

// Processes events until `done` holds; a finding (a hang) when it still does not after
// `limitMs` of real time.
void runUntil(const std::function<bool()> &done, int limitMs = 20'000);

// Runs the event loop until `task` finishes; gives its value. A failure it ends with is thrown.
template<typename T>
T await(QCoro::Task<T> task)
{
    bool finished = false;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, int, T>> value;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
                value.emplace(0);
            } else {
                value.emplace(co_await task);
            }
        } catch (...) {
            error = std::current_exception();
        }
        finished = true;
    };
    auto running = runner();
    runUntil([&] { return finished; });
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*value);
}

// Runs `read` over outside input. Ending with a malformed-input failure (what every decode site
// turns into its own format failure) is fine; any other failure is a finding. True when `read`
// finished.
template<typename Read>
bool readsOrRefuses(Read &&read)
{
    try {
        read();
        return true;
    } catch (...) {
        if (!malformedInputDetail(std::current_exception()))
            fail("a reader of outside input failed with something other than malformed input");
        return false;
    }
}

// The input as bytes, and as text in the two ways outside text arrives: UTF-8 (a reply, a frame)
// and raw UTF-16 code units (pasted or typed text, unpaired surrogates included).
inline QByteArray bytesOf(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}
QString textOf(const std::uint8_t *data, std::size_t size, bool asUtf16);

} // namespace quillora::fuzz
