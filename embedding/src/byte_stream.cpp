/*
 * Turns integers, doubles, sizes and padding into little-endian bytes and back. The writer appends
 * to a vector it does not own; the reader moves a position along a span. Both count alignment from
 * the start of their buffer, so reads must follow the order of the writes. A read past the end
 * throws MalformedMessage.
 */
#include "byte_stream.h"

#include <cstring>

namespace quillora::codec::detail {

void ByteWriter::writeLittleEndian(std::uint64_t value, int byteCount)
{
    for (int i = 0; i < byteCount; ++i)
        m_out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void ByteWriter::writeFloat64(double value)
{
    // Going through an integer lets the shifts fix the byte order, whatever the order of the host.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    writeLittleEndian(bits, 8);
}

void ByteWriter::writeBytes(const std::uint8_t *data, std::size_t size)
{
    m_out.insert(m_out.end(), data, data + size);
}

void ByteWriter::writeSize(std::size_t size)
{
    // 254 and 255 are markers, so size 254 itself takes the long form: 254, 254, 0. Size 300
    // (0x012C) becomes 254, 0x2C, 0x01.
    if (size < 254) {
        writeByte(static_cast<std::uint8_t>(size));
    } else if (size <= 0xFFFF) {
        writeByte(254);
        writeUint16(static_cast<std::uint16_t>(size));
    } else {
        if (size > 0xFFFFFFFFu)
            throw std::length_error("value too large for the standard codec");
        writeByte(255);
        writeUint32(static_cast<std::uint32_t>(size));
    }
}

void ByteWriter::alignTo(std::size_t alignment)
{
    while (m_out.size() % alignment != 0)
        m_out.push_back(0);
}

std::uint8_t ByteReader::readByte()
{
    if (m_position >= m_data.size())
        throw MalformedMessage("truncated message");
    return m_data[m_position++];
}

std::uint64_t ByteReader::readLittleEndian(int byteCount)
{
    const auto bytes = readSpan(static_cast<std::size_t>(byteCount));
    std::uint64_t value = 0;
    for (int i = 0; i < byteCount; ++i)
        value |= static_cast<std::uint64_t>(bytes[static_cast<std::size_t>(i)]) << (8 * i);
    return value;
}

double ByteReader::readFloat64()
{
    const std::uint64_t bits = readLittleEndian(8);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::size_t ByteReader::readSize()
{
    const std::uint8_t first = readByte();
    if (first < 254)
        return first;
    if (first == 254)
        return readUint16();
    return readUint32();
}

std::span<const std::uint8_t> ByteReader::readSpan(std::size_t size)
{
    if (size > remaining())
        throw MalformedMessage("truncated message");
    const auto result = m_data.subspan(m_position, size);
    m_position += size;
    return result;
}

void ByteReader::alignTo(std::size_t alignment)
{
    // At position 5 with alignment 8, this skips 3 bytes; readSpan throws when the padding is cut
    // off.
    const std::size_t misalignment = m_position % alignment;
    if (misalignment != 0)
        readSpan(alignment - misalignment);
}

void ByteReader::require(std::size_t count, std::size_t elementSize) const
{
    // Dividing avoids the overflow that count * elementSize could have. With 20 bytes left and
    // 8-byte elements, 2 fit and a count of 3 throws.
    if (elementSize != 0 && count > remaining() / elementSize)
        throw MalformedMessage("size exceeds the message");
}

} // namespace quillora::codec::detail
