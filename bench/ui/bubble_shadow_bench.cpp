// A message bubble's shadow (the incoming bubbles' 8 px blur, 16 px corners) painted as a bubble
// that scrolls into view paints it: blurred whole, as every bubble did, against painted from
// the kept masks with their middle line stretched. The widths and heights cycle through a chat's
// spread of one- to six-line bubbles, so the kept masks are those of several heights.

#include "ui/kit/shadow_painter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

using namespace quillora;

ShadowShape bubbleShape(int i)
{
    const double width = 120 + (i * 37) % 300;
    const double height = 40 + 21 * (i % 6);
    // BoxShadows' sigma for an 8 px blur.
    return {QSizeF(width, height), 16, 8 * 0.57735 + 0.5, QColor(0, 0, 0, 30)};
}

void paintInto(QImage &target, int i, bool kept)
{
    target.fill(Qt::transparent);
    QPainter painter(&target);
    const ShadowShape shape = bubbleShape(i);
    if (kept)
        paintShadow(painter, QPointF(0, 2), shape, 1);
    else
        painter.drawImage(QPointF(0, 2), blurredShadowImage(shape, 1));
}

void BM_BubbleShadow(benchmark::State &state)
{
    const bool kept = state.range(0) == 1;
    QImage target(QSize(480, 200), QImage::Format_ARGB32_Premultiplied);
    int i = 0;
    for (auto _ : state)
        paintInto(target, i++, kept);
    state.SetLabel(kept ? "from kept masks" : "blurred whole");
}
BENCHMARK(BM_BubbleShadow)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
