#include "ui/kit/shadow_blur.h"

#include <QColor>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace quillora {

// The image is one rounded shape, so most of it repeats: the rows along its straight sides are
// equal, and so are the columns along its top and bottom. Such a row (or column) blurs to what
// the one before it blurred to, so it is copied instead of summed again; the sums that remain
// are taken in the same order as a plain pass would take them, so the result is the same to
// the bit. This keeps a wide shadow (the composer's, a long bubble's) from costing the frame
// that first shows it tens of milliseconds.
std::vector<float> shadowKernel(double sigma)
{
    const int radius = int(std::ceil(sigma * 3));
    std::vector<float> kernel(size_t(2 * radius + 1));
    float sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        kernel[size_t(i + radius)] = float(std::exp(-(i * i) / (2 * sigma * sigma)));
        sum += kernel[size_t(i + radius)];
    }
    for (float &k : kernel)
        k /= sum;
    return kernel;
}

void blurShadowMask(QImage &image, double sigma)
{
    if (sigma <= 0)
        return;
    const std::vector<float> kernel = shadowKernel(sigma);
    const int radius = int(kernel.size() / 2);

    const int w = image.width();
    const int h = image.height();
    const auto at = [w](int x, int y) { return size_t(y) * size_t(w) + size_t(x); };

    // Across, row by row; `rowRepeats[y]`: row y came out equal to row y - 1.
    std::vector<float> across(size_t(w) * size_t(h));
    std::vector<char> rowRepeats(size_t(h), 0);
    std::vector<float> line(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        const auto *source = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        float *out = &across[at(0, y)];
        if (y > 0 && std::memcmp(source, image.constScanLine(y - 1), size_t(w) * sizeof(QRgb)) == 0) {
            std::copy_n(out - w, w, out);
            rowRepeats[size_t(y)] = 1;
            continue;
        }
        for (int x = 0; x < w; ++x)
            line[size_t(x)] = float(qAlpha(source[x]));
        for (int x = 0; x < w; ++x) {
            const int from = std::max(-radius, -x);
            const int to = std::min(radius, w - 1 - x);
            float acc = 0;
            for (int k = from; k <= to; ++k)
                acc += line[size_t(x + k)] * kernel[size_t(k + radius)];
            out[x] = acc;
        }
    }

    // `columnRepeats[x]`: column x of the pass across equals column x - 1.
    std::vector<char> columnRepeats(size_t(w), 1);
    columnRepeats[0] = 0;
    for (int y = 0; y < h; ++y) {
        if (y > 0 && rowRepeats[size_t(y)])
            continue;
        const float *row = &across[at(0, y)];
        for (int x = 1; x < w; ++x)
            if (row[x] != row[x - 1])
                columnRepeats[size_t(x)] = 0;
    }
    // repeatsUpTo[y]: how many of rows 0..y-1 repeat the row before them.
    std::vector<int> repeatsUpTo(size_t(h) + 1, 0);
    for (int y = 0; y < h; ++y)
        repeatsUpTo[size_t(y) + 1] = repeatsUpTo[size_t(y)] + (rowRepeats[size_t(y)] ? 1 : 0);

    // Down, into the image as a white mask (premultiplied). An output row whose whole window
    // (inside the image, no edge cut) is rows equal to the ones before them equals the row above.
    for (int y = 0; y < h; ++y) {
        auto *target = reinterpret_cast<QRgb *>(image.scanLine(y));
        const int from = std::max(-radius, -y);
        const int to = std::min(radius, h - 1 - y);
        if (y > radius && y + radius < h
            && repeatsUpTo[size_t(y + radius) + 1] - repeatsUpTo[size_t(y - radius)] == 2 * radius + 1) {
            std::memcpy(target, image.constScanLine(y - 1), size_t(w) * sizeof(QRgb));
            continue;
        }
        int a = 0;
        for (int x = 0; x < w; ++x) {
            if (!columnRepeats[size_t(x)]) {
                float acc = 0;
                for (int k = from; k <= to; ++k)
                    acc += across[at(x, y + k)] * kernel[size_t(k + radius)];
                a = std::clamp(int(std::lround(acc)), 0, 255);
            }
            target[x] = qRgba(a, a, a, a);
        }
    }
}

} // namespace quillora
