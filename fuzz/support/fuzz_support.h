#pragma once
// What the fuzz programs share: the Qt application their coroutines run in (their event loop is
// driven with test::waitFor of the test support), and the two ways an input becomes a finding
// (a broken promise, or a failure of a reader that is not a malformed-input failure).

#include "core/json/json.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <exception>

namespace quillora::fuzz {

// The fuzz programs that link this library get LLVMFuzzerInitialize from it: it makes the
// process's one QCoreApplication, which their coroutines and worker threads need.

// Stops the process as a finding: prints `what` and aborts, so libFuzzer keeps the input.
[[noreturn]] void fail(const char *what, const char *detail = nullptr);
inline void check(bool condition, const char *what)
{
    if (!condition)
        fail(what);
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
