// The standard method codec the Windows host's channels and the application share: values,
// method calls and result envelopes from channel bytes. Decoding must refuse bad bytes with
// none; what it accepts must encode to bytes that decode to the same encoding again.

#include "quillora/standard_codec.h"

#include <cstdio>
#include <cstdlib>
#include <span>

using namespace quillora::codec;

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "FINDING: %s\n", what);
    std::abort();
}

void check(bool condition, const char *what)
{
    if (!condition)
        fail(what);
}

// encode(decode(encode(x))) == encode(x): compares encodings, since NaN values never compare
// equal as values.
template<typename T, typename Encode, typename Decode>
void checkStable(const T &decoded, Encode encode, Decode decode)
{
    const Bytes once = encode(decoded);
    const std::optional<T> again = decode(std::span<const std::uint8_t>(once));
    check(again.has_value(), "an encoding the codec wrote does not decode");
    check(encode(*again) == once, "an encoding the codec wrote decodes to something else");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::span<const std::uint8_t> message(data, size);
    if (const auto value = decodeValue(message)) {
        (void)describe(*value);
        (void)value->asInteger();
        (void)value->find("method");
        checkStable(*value, encodeValue, decodeValue);
    }
    if (const auto call = decodeMethodCall(message)) {
        check(isValidUtf8(call->method), "a decoded method name is not UTF-8");
        checkStable(*call, encodeMethodCall, decodeMethodCall);
    }
    if (const auto result = decodeEnvelope(message)) {
        (void)describe(*result);
        checkStable(*result, [](const MethodResult &r) { return encodeEnvelope(r); }, decodeEnvelope);
    }
    return 0;
}
