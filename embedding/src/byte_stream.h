// Little-endian byte writing and bounds-checked reading for the standard method codec.
#pragma once

#include "quillora/codec_value.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quillora::codec::detail {

// Thrown by ByteReader on malformed input; never leaves the codec's public functions.
class MalformedMessage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ByteWriter {
public:
    explicit ByteWriter(Bytes &out) : m_out(out) {}

    void writeByte(std::uint8_t value) { m_out.push_back(value); }
    void writeUint16(std::uint16_t value) { writeLittleEndian(value, 2); }
    void writeUint32(std::uint32_t value) { writeLittleEndian(value, 4); }
    void writeInt32(std::int32_t value) { writeLittleEndian(static_cast<std::uint32_t>(value), 4); }
    void writeInt64(std::int64_t value) { writeLittleEndian(static_cast<std::uint64_t>(value), 8); }
    void writeFloat64(double value);
    void writeBytes(const std::uint8_t *data, std::size_t size);
    void writeSize(std::size_t size);
    // Zero bytes up to the next multiple of `alignment`, counted from the start of the message.
    void alignTo(std::size_t alignment);

private:
    void writeLittleEndian(std::uint64_t value, int byteCount);

    Bytes &m_out;
};

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> data) : m_data(data) {}

    bool atEnd() const { return m_position == m_data.size(); }
    std::size_t remaining() const { return m_data.size() - m_position; }

    std::uint8_t readByte();
    std::uint16_t readUint16() { return static_cast<std::uint16_t>(readLittleEndian(2)); }
    std::uint32_t readUint32() { return static_cast<std::uint32_t>(readLittleEndian(4)); }
    std::int32_t readInt32() { return static_cast<std::int32_t>(readUint32()); }
    std::int64_t readInt64() { return static_cast<std::int64_t>(readLittleEndian(8)); }
    double readFloat64();
    std::size_t readSize();
    // The next `size` bytes; throws when fewer remain.
    std::span<const std::uint8_t> readSpan(std::size_t size);
    void alignTo(std::size_t alignment);
    // Throws unless `count` elements of `elementSize` bytes can still follow.
    void require(std::size_t count, std::size_t elementSize) const;

private:
    std::uint64_t readLittleEndian(int byteCount);

    std::span<const std::uint8_t> m_data;
    std::size_t m_position = 0;
};

// Shared by the value and the method codec (standard_codec.cpp).
void writeValueTo(Bytes &out, const Value &value);
void writeStringTo(Bytes &out, std::string_view text);
Value readValueFrom(ByteReader &reader);

} // namespace quillora::codec::detail
