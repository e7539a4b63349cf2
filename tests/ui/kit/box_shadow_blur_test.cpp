// The shadows' blur skips the sums of rows and columns that repeat their neighbours: it must
// still give, to the bit, what a plain separable Gaussian over every pixel gives, for rounded
// shapes of every proportion (narrower than the kernel too) and for images that repeat nothing.
// A shadow painted from the masks kept between paintings gives what blurring it whole gives.

#include "ui/kit/shadow_blur.h"
#include "ui/kit/shadow_painter.h"

#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace quillora;

namespace {

// Every pixel summed over the whole kernel, the kernel cut at the image's edges.
void plainBlur(QImage &image, double sigma)
{
    const std::vector<float> kernel = shadowKernel(sigma);
    const int radius = int(kernel.size() / 2);
    const int w = image.width();
    const int h = image.height();
    std::vector<float> alpha(size_t(w) * size_t(h));
    std::vector<float> across(alpha.size());
    for (int y = 0; y < h; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[size_t(y) * size_t(w) + size_t(x)] = float(qAlpha(line[x]));
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float acc = 0;
            for (int k = -radius; k <= radius; ++k)
                if (x + k >= 0 && x + k < w)
                    acc += alpha[size_t(y) * size_t(w) + size_t(x + k)] * kernel[size_t(k + radius)];
            across[size_t(y) * size_t(w) + size_t(x)] = acc;
        }
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            float acc = 0;
            for (int k = -radius; k <= radius; ++k)
                if (y + k >= 0 && y + k < h)
                    acc += across[size_t(y + k) * size_t(w) + size_t(x)] * kernel[size_t(k + radius)];
            const int a = std::clamp(int(std::lround(acc)), 0, 255);
            line[x] = qRgba(a, a, a, a);
        }
    }
}

// A white rounded shape `shape` wide and high with `pad` empty pixels around it, as the shadow
// draws its mask.
QImage roundedMask(QSizeF shape, double radius, double pad)
{
    QImage mask(QSize(int(std::ceil(shape.width() + 2 * pad)), int(std::ceil(shape.height() + 2 * pad))),
                QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(pad, pad), shape), radius, radius);
    p.fillPath(path, Qt::white);
    return mask;
}

int differingPixels(const QImage &a, const QImage &b)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return differing;
}

struct ShapeCase {
    const char *name;
    QSizeF shape;
    double radius;
    double sigma;
};

} // namespace

TEST(BoxShadowBlur, RoundedShapesBlurToWhatAPlainPassGives)
{
    const ShapeCase cases[] = {
        {"a bubble", {300, 60}, 16, 5.12},
        {"the composer's glass", {1256, 56.5}, 20, 14.36},
        {"narrower than the kernel", {20, 300}, 8, 14.36},
        {"smaller than the kernel both ways", {9.5, 7.25}, 3, 5.12},
        {"square corners", {120, 40}, 0, 2},
        {"a pill", {200, 30}, 15, 3.96},
    };
    for (const ShapeCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage mask = roundedMask(c.shape, c.radius, std::ceil(c.sigma * 3) + 1);
        QImage expected = mask;
        plainBlur(expected, c.sigma);
        QImage blurred = mask;
        blurShadowMask(blurred, c.sigma);
        EXPECT_EQ(differingPixels(blurred, expected), 0);
    }
}

TEST(BoxShadowBlur, AnImageThatRepeatsNothingIsSummedEverywhere)
{
    QImage noise(QSize(57, 41), QImage::Format_ARGB32_Premultiplied);
    std::mt19937 random(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            const int a = int(random() % 256);
            noise.setPixel(x, y, qRgba(a, a, a, a));
        }
    QImage expected = noise;
    plainBlur(expected, 3.2);
    blurShadowMask(noise, 3.2);
    EXPECT_EQ(differingPixels(noise, expected), 0);
}

// A shadow painted from the kept masks (its middle line stretched) is the same, to the bit, as
// the shape blurred whole, whichever sides are long, at twice the pixels too, and painted again
// from what the first painting kept.
TEST(BoxShadowPainting, KeptMasksPaintWhatBlurringTheWholeShapePaints)
{
    struct PaintCase {
        const char *name;
        QSizeF size;
        double radius;
        double sigma;
        qreal dpr;
    };
    const PaintCase cases[] = {
        {"a long, tall bubble", {300, 120}, 16, 5.12, 1},
        {"a one-line bubble: only its width is stretched", {300, 40}, 16, 5.12, 1},
        {"a narrow, tall one: only its height is stretched", {40, 300}, 16, 5.12, 1},
        {"smaller than the kept mask both ways", {30, 20}, 10, 5.12, 1},
        {"square corners", {220, 90}, 0, 2, 1},
        {"twice the pixels", {150, 60}, 16, 5.12, 2},
        {"the composer's glass, a wide blur", {1256, 57}, 20, 14.36, 1},
        {"half a pixel wide: blurred whole", {120.5, 40}, 16, 5.12, 1},
    };
    for (const PaintCase &c : cases) {
        SCOPED_TRACE(c.name);
        const ShadowShape shape{c.size, c.radius, c.sigma, QColor(20, 30, 60, 90)};
        const QImage whole = blurredShadowImage(shape, c.dpr);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            QImage painted(whole.size(), QImage::Format_ARGB32_Premultiplied);
            painted.fill(Qt::transparent);
            painted.setDevicePixelRatio(c.dpr);
            {
                QPainter p(&painted);
                // As a painted item paints: smoothing on, which the stretch must not use.
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                paintShadow(p, QPointF(0, 0), shape, c.dpr);
            }
            QImage expected(whole.size(), QImage::Format_ARGB32_Premultiplied);
            expected.fill(Qt::transparent);
            expected.setDevicePixelRatio(c.dpr);
            {
                QPainter p(&expected);
                p.drawImage(QPointF(0, 0), whole);
            }
            EXPECT_EQ(differingPixels(painted, expected), 0);
        }
    }
}
