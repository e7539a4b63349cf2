// Method calls and result envelopes of the standard method codec.
#include "quillora/standard_codec.h"

#include "byte_stream.h"

namespace quillora::codec {

using detail::ByteReader;
using detail::MalformedMessage;

namespace {

// First byte of every non-empty envelope; encoder and decoder both rely on these two values.
constexpr std::uint8_t kSuccessEnvelope = 0;
constexpr std::uint8_t kErrorEnvelope = 1;

// Reads one whole value of any type and only then insists on a string. The exception is turned
// into an empty result by the decoding functions that call this.
std::string readString(ByteReader &reader)
{
    Value value = detail::readValueFrom(reader);
    const std::string *text = value.get<std::string>();
    if (!text)
        throw MalformedMessage("expected a string");
    return *text;
}

} // namespace

MethodResult MethodResult::success(Value value)
{
    // The error part keeps its default, so the defaulted comparison sees two successes with equal
    // values as equal.
    MethodResult result;
    result.m_kind = Kind::Success;
    result.m_value = std::move(value);
    return result;
}

MethodResult MethodResult::error(std::string code, std::optional<std::string> message, Value details)
{
    MethodResult result;
    result.m_kind = Kind::Error;
    result.m_error = MethodError{std::move(code), std::move(message), std::move(details)};
    return result;
}

MethodResult MethodResult::notImplemented()
{
    // The default kind is already NotImplemented.
    return MethodResult();
}

Bytes encodeMethodCall(const MethodCall &call)
{
    Bytes out;
    // Both parts go into one buffer, with no separator, so the alignment of the arguments counts
    // from the start of the whole message. The method "go" with null arguments gives 7, 2, 'g',
    // 'o', 0.
    detail::writeStringTo(out, call.method);
    detail::writeValueTo(out, call.arguments);
    return out;
}

std::optional<MethodCall> decodeMethodCall(std::span<const std::uint8_t> message)
{
    try {
        ByteReader reader(message);
        MethodCall call;
        call.method = readString(reader);
        call.arguments = detail::readValueFrom(reader);
        // Bytes left after the arguments make the whole call invalid.
        if (!reader.atEnd())
            return std::nullopt;
        return call;
    } catch (const MalformedMessage &) {
        return std::nullopt;
    }
}

Bytes encodeSuccessEnvelope(const Value &value)
{
    // The braces make a vector holding this one byte; parentheses would take it as an element
    // count. The byte also shifts the padding: a double has its type at offset 1, six zero bytes,
    // then its data at offset 8. Output of encodeValue therefore cannot simply be appended here.
    Bytes out{kSuccessEnvelope};
    detail::writeValueTo(out, value);
    return out;
}

Bytes encodeErrorEnvelope(std::string_view code, std::optional<std::string_view> message,
                          const Value &details)
{
    Bytes out{kErrorEnvelope};
    detail::writeStringTo(out, code);
    // An absent message still takes its place as a null value (byte 0), which keeps it distinct
    // from an empty string (bytes 7, 0) and keeps the details third.
    if (message)
        detail::writeStringTo(out, *message);
    else
        detail::writeValueTo(out, Value());
    detail::writeValueTo(out, details);
    return out;
}

Bytes encodeEnvelope(const MethodResult &result)
{
    switch (result.kind()) {
    case MethodResult::Kind::Success:
        return encodeSuccessEnvelope(result.value());
    case MethodResult::Kind::Error: {
        const MethodError &error = result.error();
        // The view points into the result's own string, which outlives the call below.
        std::optional<std::string_view> message;
        if (error.message)
            message = *error.message;
        return encodeErrorEnvelope(error.code, message, error.details);
    }
    case MethodResult::Kind::NotImplemented:
        break;
    }
    return {};
}

std::optional<MethodResult> decodeEnvelope(std::span<const std::uint8_t> message)
{
    // Has to come before the first read, since readByte would throw on an empty message and turn
    // "not implemented" into a decoding failure.
    if (message.empty())
        return MethodResult::notImplemented();
    try {
        ByteReader reader(message);
        const std::uint8_t kind = reader.readByte();
        std::optional<MethodResult> result;
        if (kind == kSuccessEnvelope) {
            result = MethodResult::success(detail::readValueFrom(reader));
        } else if (kind == kErrorEnvelope) {
            std::string code = readString(reader);
            Value text = detail::readValueFrom(reader);
            std::optional<std::string> errorMessage;
            // Only a string or null may stand here; an int32, for example, rejects the envelope.
            if (const std::string *s = text.get<std::string>())
                errorMessage = *s;
            else if (!text.isNull())
                return std::nullopt;
            // Details are required even when there are none to give: the encoder writes a null,
            // and an envelope ending before them throws.
            Value details = detail::readValueFrom(reader);
            result = MethodResult::error(std::move(code), std::move(errorMessage), std::move(details));
        } else {
            return std::nullopt;
        }
        if (!reader.atEnd())
            return std::nullopt;
        return result;
    } catch (const MalformedMessage &) {
        return std::nullopt;
    }
}

std::string describe(const MethodResult &result)
{
    switch (result.kind()) {
    case MethodResult::Kind::Success:
        return "success " + describe(result.value());
    case MethodResult::Kind::Error: {
        const MethodError &error = result.error();
        // Passing the message through Value adds quotes, so the text "null" differs from a missing
        // message. Code E with neither message nor details reads: error E null null.
        return "error " + error.code + " " + (error.message ? describe(Value(*error.message)) : "null") +
               " " + describe(error.details);
    }
    case MethodResult::Kind::NotImplemented:
        break;
    }
    return "not implemented";
}

} // namespace quillora::codec
