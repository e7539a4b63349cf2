/*
 * Draws coloured squares and discs circling over a plain background and encodes them as a looping
 * GIF in memory. generateAnimatedGif writes the header and the palette, then repaints one buffer
 * of palette indexes per frame and passes it to putFrame. putFrame sends every pixel through
 * BitWriter as a literal LZW code, with no compression, and cuts the result into blocks. The
 * picture depends on the arguments alone, so equal arguments give equal bytes. Table size, code
 * width and pixel values all hang on kColourBits and must change together.
 */
#include "generated_gifs.h"

#include <QtGlobal>

#include <array>
#include <cmath>
#include <vector>

namespace quillora::test {

namespace {

constexpr int kColourBits = 4; // 16 colours
// The first code after the colours 0 to 15, so 16; the end code is 17, and both fit the 5 bits of
// kCodeWidth.
constexpr int kClearCode = 1 << kColourBits;
constexpr int kEndCode = kClearCode + 1;
constexpr int kCodeWidth = kColourBits + 1;
// Literals between clear codes: the decoder's table then never reaches 32 entries, so the code
// width never grows.
constexpr int kLiteralsPerClear = 12;

// Packs codes into bytes, lowest bits first, as GIF wants. put(16) then put(3) makes 16 + (3 << 5)
// = 112 in 10 bits: the byte 0x70 goes out and 2 bits wait. At most 7 bits wait between calls, so
// the buffer cannot overflow.
struct BitWriter {
    QByteArray bytes;
    quint32 buffer = 0;
    int bits = 0;

    void put(int code)
    {
        buffer |= static_cast<quint32>(code) << bits;
        bits += kCodeWidth;
        while (bits >= 8) {
            bytes.append(static_cast<char>(buffer & 0xFF));
            buffer >>= 8;
            bits -= 8;
        }
    }
    void flush()
    {
        // The last byte is filled up with zero bits; without this the end code could be lost.
        if (bits > 0)
            bytes.append(static_cast<char>(buffer & 0xFF));
        buffer = 0;
        bits = 0;
    }
};

void putShort(QByteArray &out, int value)
{
    // Low byte first: 300 becomes 0x2C 0x01.
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
}

void putFrame(QByteArray &out, const std::vector<quint8> &pixels, int width, int height)
{
    // Graphic control: 100 ms, no transparency, the frame replaces the previous one.
    out.append("\x21\xF9\x04\x04", 4);
    putShort(out, 10);
    out.append("\x00\x00", 2);
    // Image descriptor: the whole canvas, no local colour table.
    out.append('\x2C');
    putShort(out, 0);
    putShort(out, 0);
    putShort(out, width);
    putShort(out, height);
    out.append('\x00');
    // The LZW minimum code size, from which the decoder works out the clear code 16 and the
    // starting width of 5 bits.
    out.append(static_cast<char>(kColourBits));

    BitWriter writer;
    // Starts at the limit so that the stream opens with a clear code. The decoder adds at most one
    // entry per literal from 18 on, so 12 literals stay below 32.
    int sinceClear = kLiteralsPerClear;
    for (quint8 pixel : pixels) {
        if (sinceClear == kLiteralsPerClear) {
            writer.put(kClearCode);
            sinceClear = 0;
        }
        // The pixel must be below 16, or it would be read as a clear or end code.
        writer.put(pixel);
        ++sinceClear;
    }
    writer.put(kEndCode);
    writer.flush();
    // A block's length is one byte, hence 255 at most: 600 bytes go out as 255, 255 and 90. The
    // zero byte after the loop ends the list.
    for (qsizetype at = 0; at < writer.bytes.size(); at += 255) {
        const qsizetype length = std::min<qsizetype>(255, writer.bytes.size() - at);
        out.append(static_cast<char>(length));
        out.append(writer.bytes.constData() + at, length);
    }
    out.append('\x00');
}

// 16 colours: a dark and a light background, then bright hues turned by the seed.
std::array<std::array<quint8, 3>, 16> paletteFor(int seed)
{
    std::array<std::array<quint8, 3>, 16> palette{};
    palette[0] = {28, 32, 44};
    palette[1] = {236, 240, 246};
    for (int i = 2; i < 16; ++i) {
        // Hue in sixths of the colour circle, whose whole part picks the case below. Seed 1 and i
        // = 2 give 99 degrees, so 1.65: case 1, full green with x = 0.35 of red.
        const double hue = std::fmod((seed * 47 + i * 26) % 360 + 360.0, 360.0) / 60.0;
        const double x = 1 - std::abs(std::fmod(hue, 2.0) - 1);
        double r = 0, g = 0, b = 0;
        switch (static_cast<int>(hue)) {
        case 0: r = 1; g = x; break;
        case 1: r = x; g = 1; break;
        case 2: g = 1; b = x; break;
        case 3: g = x; b = 1; break;
        case 4: r = x; b = 1; break;
        default: r = 1; b = x; break;
        }
        // For a seed of 0 or more this lies between 0.35 and 0.89, so the brightest channel is 255
        // * 0.89 + 20, about 246, and fits a byte.
        const double light = 0.35 + 0.6 * ((i * 37 + seed) % 10) / 10.0;
        palette[static_cast<std::size_t>(i)] = {static_cast<quint8>(r * 255 * light + 20),
                                                static_cast<quint8>(g * 255 * light + 20),
                                                static_cast<quint8>(b * 255 * light + 20)};
    }
    return palette;
}

} // namespace

QByteArray generateAnimatedGif(int seed, int width, int height, int frames)
{
    // At least one pixel and one frame, so the buffer is not empty and the division by frames
    // below is defined.
    width = std::max(1, width);
    height = std::max(1, height);
    frames = std::max(1, frames);
    QByteArray out("GIF89a");
    putShort(out, width);
    putShort(out, height);
    // A global table of 16 colours; background colour 0.
    out.append(static_cast<char>(0x80 | ((kColourBits - 1) << 4) | (kColourBits - 1)));
    out.append('\x00');
    out.append('\x00');
    for (const auto &colour : paletteFor(seed))
        out.append(reinterpret_cast<const char *>(colour.data()), 3);
    // Loops for ever.
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);

    const quint8 background = seed % 3 == 0 ? 1 : 0;
    const int shapes = 2 + seed % 3;
    std::vector<quint8> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int frame = 0; frame < frames; ++frame) {
        std::fill(pixels.begin(), pixels.end(), background);
        // Stays below 1: six frames give 0 to 5/6 of a turn, and the step from the last frame back
        // to the first is as long as the others.
        const double t = static_cast<double>(frame) / frames;
        for (int s = 0; s < shapes; ++s) {
            const double angle = 2 * M_PI * (t + s / static_cast<double>(shapes)) + seed;
            const double cx = width * (0.5 + 0.3 * std::cos(angle));
            // The sign makes odd and even shapes circle in opposite directions.
            const double cy = height * (0.5 + 0.3 * std::sin(angle * (s % 2 ? 1 : -1)));
            const double radius = std::min(width, height) * (0.12 + 0.05 * ((seed + s) % 3));
            // Skips the two background colours: seed 3 and s = 2 give 2 + 13 % 14 = 15, the last
            // entry.
            const quint8 colour = static_cast<quint8>(2 + (seed + s * 5) % 14);
            const bool square = (seed + s) % 2 == 0;
            // The bounds are clipped to the canvas, because a centre at 0.8 with a radius of 0.22
            // reaches past the edge.
            for (int y = std::max(0, int(cy - radius)); y < std::min(height, int(cy + radius) + 1); ++y) {
                for (int x = std::max(0, int(cx - radius)); x < std::min(width, int(cx + radius) + 1); ++x) {
                    const double dx = x - cx, dy = y - cy;
                    if (square || dx * dx + dy * dy <= radius * radius)
                        pixels[static_cast<std::size_t>(y) * width + x] = colour;
                }
            }
        }
        putFrame(out, pixels, width, height);
    }
    out.append('\x3B');
    return out;
}

} // namespace quillora::test
