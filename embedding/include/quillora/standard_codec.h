// The standard method codec: values, method calls and result envelopes as channel bytes.
//
// Wire format (little-endian): one type byte per value, then its payload:
//   0 null, 1 true, 2 false, 3 int32 (4 bytes), 4 int64 (8 bytes), 6 float64 (aligned to 8),
//   7 string (size, UTF-8 bytes), 8 bytes (size, bytes), 9 int32 list (size, aligned to 4),
//   10 int64 list (size, aligned to 8), 11 float64 list (size, aligned to 8),
//   12 list (size, values), 13 map (size, key value pairs).
// Sizes take one byte below 254, else 254 and a uint16, else 255 and a uint32. Alignment is
// counted from the start of the message; padding bytes are zero.
// A method call is the method name (a string value) followed by the argument value. A result
// envelope is 0 and the value (success), or 1, the error code (string), the message (string or
// null) and the details (any value). An empty message means "not implemented".
//
// Decoding never trusts its input: malformed, truncated or oversized data gives none.
#pragma once

#include "quillora/codec_value.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quillora::codec {

enum class ValueType : std::uint8_t {
    Null = 0,
    True = 1,
    False = 2,
    Int32 = 3,
    Int64 = 4,
    Float64 = 6,
    String = 7,
    Uint8List = 8,
    Int32List = 9,
    Int64List = 10,
    Float64List = 11,
    List = 12,
    Map = 13,
};

// Containers nested deeper than this are rejected by the decoder.
inline constexpr int kMaxNestingDepth = 128;

Bytes encodeValue(const Value &value);
// The whole message must be exactly one value.
std::optional<Value> decodeValue(std::span<const std::uint8_t> message);

struct MethodCall {
    std::string method;
    Value arguments;

    friend bool operator==(const MethodCall &, const MethodCall &) = default;
};

Bytes encodeMethodCall(const MethodCall &call);
std::optional<MethodCall> decodeMethodCall(std::span<const std::uint8_t> message);

struct MethodError {
    std::string code;
    std::optional<std::string> message;
    Value details;

    friend bool operator==(const MethodError &, const MethodError &) = default;
};

// The answer to a method call.
class MethodResult {
public:
    enum class Kind { Success, Error, NotImplemented };

    static MethodResult success(Value value = {});
    static MethodResult error(std::string code, std::optional<std::string> message = std::nullopt,
                              Value details = {});
    static MethodResult notImplemented();

    Kind kind() const { return m_kind; }
    bool isSuccess() const { return m_kind == Kind::Success; }
    bool isError() const { return m_kind == Kind::Error; }
    bool isNotImplemented() const { return m_kind == Kind::NotImplemented; }
    const Value &value() const { return m_value; }   // the success value
    const MethodError &error() const { return m_error; }

    friend bool operator==(const MethodResult &, const MethodResult &) = default;

private:
    Kind m_kind = Kind::NotImplemented;
    Value m_value;
    MethodError m_error;
};

Bytes encodeSuccessEnvelope(const Value &value);
Bytes encodeErrorEnvelope(std::string_view code, std::optional<std::string_view> message,
                          const Value &details);
// Not implemented encodes as an empty message.
Bytes encodeEnvelope(const MethodResult &result);
std::optional<MethodResult> decodeEnvelope(std::span<const std::uint8_t> message);

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool isValidUtf8(std::string_view text);

std::string describe(const MethodResult &result);

} // namespace quillora::codec
