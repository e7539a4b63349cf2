#pragma once
// How large a picture, video or GIF is drawn inside a message, so every renderer sizes media
// alike. The limits scale with the window: factor 0.715 from 600 px wide, 0.55 below.

#include <QSizeF>

#include <optional>

namespace quillora {

// Largest drawn width: 420 x factor (300.3 or 231). A width that is not a number gets the
// wide limits.
double messageMediaMaxWidthOn(double windowWidth);
// Largest drawn height: 560 x factor (400.4 or 308).
double messageMediaMaxHeightOn(double windowWidth);

// The drawn size of an item of `width` x `height` pixels (each possibly unknown). With both
// known and at least 1 the item is scaled to the full maxWidth unless that makes it taller than
// maxHeight (small items grow too); otherwise maxWidth x (maxWidth / fallbackAspect).
QSizeF messageMediaSize(std::optional<int> width, std::optional<int> height,
                        double fallbackAspect, double maxWidth, double maxHeight);

} // namespace quillora
