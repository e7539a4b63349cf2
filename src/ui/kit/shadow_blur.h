#pragma once
// The blur of the kit's box shadows (BoxShadows): a separable Gaussian over the alpha of a
// premultiplied ARGB image that holds one white rounded shape, written back as a white mask
// (every channel the blurred alpha), which the shadow then colours.

#include <QImage>

#include <vector>

namespace quillora {

// The normalised Gaussian weights for `sigma`, from -3 sigma to +3 sigma (rounded up).
std::vector<float> shadowKernel(double sigma);

// Blurs `image` in place with a Gaussian of `sigma` pixels, its kernel cut at the image's edges.
void blurShadowMask(QImage &image, double sigma);

} // namespace quillora
