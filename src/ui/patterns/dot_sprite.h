#pragma once
// One round dot of a pattern, as the scene graph draws it: centre and radius in logical pixels
// and a premultiplied colour (8 bits a channel, in r, g, b, a order).

#include <QColor>

#include <cstdint>

namespace quillora {

struct PremultipliedColor {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    // `color` with its alpha multiplied by `opacity`, premultiplied.
    static PremultipliedColor of(const QColor &color, double opacity = 1.0);
    bool operator==(const PremultipliedColor &) const = default;
};

struct DotSprite {
    float x = 0;
    float y = 0;
    float radius = 0;
    PremultipliedColor color;
};

} // namespace quillora
