#pragma once
// Encoded messages written out byte by byte in the codec tests.

#include "quillora/standard_codec.h"

#include <cstdint>
#include <initializer_list>

namespace quillora::codec {

inline Bytes bytesOf(std::initializer_list<int> values)
{
    Bytes out;
    for (int v : values)
        out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

} // namespace quillora::codec
