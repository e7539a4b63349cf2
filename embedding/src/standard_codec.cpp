// Value encoding and decoding of the standard method codec.
#include "quillora/standard_codec.h"

#include "byte_stream.h"

#include <type_traits>

namespace quillora::codec {

using detail::ByteReader;
using detail::ByteWriter;
using detail::MalformedMessage;

namespace {

// Writes type, size, padding, then elements. The element size doubles as the alignment, and
// padding is written even for an empty list. A message holding just one int32 begins 9, 1, 0, 0,
// with the element at offset 4.
template <typename T>
void writeTypedList(ByteWriter &writer, ValueType type, const std::vector<T> &items)
{
    writer.writeByte(static_cast<std::uint8_t>(type));
    writer.writeSize(items.size());
    writer.alignTo(sizeof(T));
    for (const T &item : items) {
        if constexpr (std::is_same_v<T, std::int32_t>)
            writer.writeInt32(item);
        else if constexpr (std::is_same_v<T, std::int64_t>)
            writer.writeInt64(item);
        else
            writer.writeFloat64(item);
    }
}

// The size counts bytes, not characters. The text must already be UTF-8: it is not checked here,
// and readStringPayload rejects anything else.
void writeString(ByteWriter &writer, std::string_view text)
{
    writer.writeByte(static_cast<std::uint8_t>(ValueType::String));
    writer.writeSize(text.size());
    writer.writeBytes(reinterpret_cast<const std::uint8_t *>(text.data()), text.size());
}

void writeValue(ByteWriter &writer, const Value &value)
{
    std::visit(
        [&writer](const auto &v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                writer.writeByte(static_cast<std::uint8_t>(ValueType::Null));
            } else if constexpr (std::is_same_v<T, bool>) {
                // A bool has no payload; its type byte is the value.
                writer.writeByte(static_cast<std::uint8_t>(v ? ValueType::True : ValueType::False));
            } else if constexpr (std::is_same_v<T, std::int32_t>) {
                writer.writeByte(static_cast<std::uint8_t>(ValueType::Int32));
                writer.writeInt32(v);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                writer.writeByte(static_cast<std::uint8_t>(ValueType::Int64));
                writer.writeInt64(v);
            } else if constexpr (std::is_same_v<T, double>) {
                writer.writeByte(static_cast<std::uint8_t>(ValueType::Float64));
                // The padding comes after the type byte, so a lone double has its type at offset
                // 0, seven zero bytes, and its data at offsets 8 to 15.
                writer.alignTo(8);
                writer.writeFloat64(v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                writeString(writer, v);
            } else if constexpr (std::is_same_v<T, Bytes>) {
                writer.writeByte(static_cast<std::uint8_t>(ValueType::Uint8List));
                writer.writeSize(v.size());
                writer.writeBytes(v.data(), v.size());
            } else if constexpr (std::is_same_v<T, Int32List>) {
                writeTypedList(writer, ValueType::Int32List, v);
            } else if constexpr (std::is_same_v<T, Int64List>) {
                writeTypedList(writer, ValueType::Int64List, v);
            } else if constexpr (std::is_same_v<T, Float64List>) {
                writeTypedList(writer, ValueType::Float64List, v);
            } else if constexpr (std::is_same_v<T, List>) {
                writer.writeByte(static_cast<std::uint8_t>(ValueType::List));
                writer.writeSize(v.size());
                for (const Value &item : v)
                    writeValue(writer, item);
            } else {
                // Makes a newly added alternative fail to compile here instead of being written as
                // a map.
                static_assert(std::is_same_v<T, Map>);
                writer.writeByte(static_cast<std::uint8_t>(ValueType::Map));
                // Counts pairs, not single values; readValue relies on this.
                writer.writeSize(v.size());
                for (const auto &[key, item] : v) {
                    writeValue(writer, key);
                    writeValue(writer, item);
                }
            }
        },
        value.storage());
}

// Mirrors writeTypedList step by step; the size must be read before the padding is skipped.
template <typename T>
std::vector<T> readTypedList(ByteReader &reader)
{
    const std::size_t count = reader.readSize();
    reader.alignTo(sizeof(T));
    // Must come before reserve, or a few bytes claiming four billion elements would cause a huge
    // allocation. It follows alignTo so that padding does not count as room for elements.
    reader.require(count, sizeof(T));
    std::vector<T> items;
    items.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if constexpr (std::is_same_v<T, std::int32_t>)
            items.push_back(reader.readInt32());
        else if constexpr (std::is_same_v<T, std::int64_t>)
            items.push_back(reader.readInt64());
        else
            items.push_back(reader.readFloat64());
    }
    return items;
}

std::string readStringPayload(ByteReader &reader)
{
    const std::size_t size = reader.readSize();
    // The length is checked against the message here, before the string is allocated.
    const auto bytes = reader.readSpan(size);
    std::string text(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    if (!isValidUtf8(text))
        throw MalformedMessage("string is not UTF-8");
    return text;
}

// Reads one value, calling itself for the contents of lists and maps. The outermost value has
// depth 0 and contents are one deeper than their container; depth 128 is accepted and 129 throws,
// which bounds the recursion whatever the message holds.
Value readValue(ByteReader &reader, int depth)
{
    if (depth > kMaxNestingDepth)
        throw MalformedMessage("nesting too deep");
    // Any byte can be cast, since the enum has a fixed underlying type. A byte without a case,
    // such as 5, leaves the switch and reaches the throw at the end.
    const auto type = static_cast<ValueType>(reader.readByte());
    switch (type) {
    case ValueType::Null:
        return Value();
    case ValueType::True:
        return Value(true);
    case ValueType::False:
        return Value(false);
    case ValueType::Int32:
        return Value(reader.readInt32());
    case ValueType::Int64:
        return Value(reader.readInt64());
    case ValueType::Float64:
        reader.alignTo(8);
        return Value(reader.readFloat64());
    case ValueType::String:
        return Value(readStringPayload(reader));
    case ValueType::Uint8List: {
        const std::size_t size = reader.readSize();
        const auto bytes = reader.readSpan(size);
        return Value(Bytes(bytes.begin(), bytes.end()));
    }
    case ValueType::Int32List:
        return Value(readTypedList<std::int32_t>(reader));
    case ValueType::Int64List:
        return Value(readTypedList<std::int64_t>(reader));
    case ValueType::Float64List:
        return Value(readTypedList<double>(reader));
    case ValueType::List: {
        const std::size_t count = reader.readSize();
        // A value takes at least one byte, so a count above the bytes left cannot be met and is
        // refused before reserve.
        reader.require(count, 1);
        List items;
        items.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            items.push_back(readValue(reader, depth + 1));
        return Value(std::move(items));
    }
    case ValueType::Map: {
        const std::size_t count = reader.readSize();
        // A pair takes at least two bytes, one for the key and one for the value.
        reader.require(count, 2);
        Map entries;
        entries.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            // Separate statements fix the order, key first. As arguments of one call, the two
            // reads could run in either order.
            Value key = readValue(reader, depth + 1);
            Value item = readValue(reader, depth + 1);
            // Repeated keys are kept as separate entries, in wire order.
            entries.emplace_back(std::move(key), std::move(item));
        }
        return Value(std::move(entries));
    }
    }
    throw MalformedMessage("unknown value type");
}

} // namespace

namespace detail {

void writeValueTo(Bytes &out, const Value &value)
{
    // The writer keeps no position of its own and aligns by the length of the buffer, so
    // successive calls on the same buffer continue one message.
    ByteWriter writer(out);
    writeValue(writer, value);
}

void writeStringTo(Bytes &out, std::string_view text)
{
    ByteWriter writer(out);
    writeString(writer, text);
}

Value readValueFrom(ByteReader &reader)
{
    // Depth starts again at 0 for each part of a call or envelope.
    return readValue(reader, 0);
}

} // namespace detail

Bytes encodeValue(const Value &value)
{
    Bytes out;
    detail::writeValueTo(out, value);
    return out;
}

std::optional<Value> decodeValue(std::span<const std::uint8_t> message)
{
    try {
        ByteReader reader(message);
        Value value = readValue(reader, 0);
        // Two null bytes, for example, are two values and give none.
        if (!reader.atEnd())
            return std::nullopt;
        return value;
    } catch (const MalformedMessage &) {
        return std::nullopt;
    }
}

// Handles one character per round: the lead byte tells how many bytes follow, these are folded
// into a code point, and the result is then checked. Empty text is valid.
bool isValidUtf8(std::string_view text)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        std::uint32_t codePoint = 0;
        // 0xC0 and 0xC1 are left out because they could only start overlong forms; 0x80 to 0xBF
        // only continue a character and cannot start one.
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            codePoint = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            codePoint = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            codePoint = lead & 0x07;
        } else {
            return false;
        }
        // n - i includes the lead byte, so it must exceed the number of bytes to follow. With 0xE2
        // and one byte after it, 2 <= 2 rejects the text before the loop could read past the end.
        if (n - i <= static_cast<std::size_t>(extra))
            return false;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
            // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // Two-byte forms need no check, as a lead of 0xC2 already gives at least 0x80. E0 80 80
        // yields 0 and is overlong.
        const bool overlong = (extra == 2 && codePoint < 0x800) || (extra == 3 && codePoint < 0x10000);
        const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
        // The upper limit still matters for lead 0xF4: F4 90 80 80 yields 0x110000.
        if (overlong || surrogate || codePoint > 0x10FFFF)
            return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

} // namespace quillora::codec
