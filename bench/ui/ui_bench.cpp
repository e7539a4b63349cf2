// The conversation pattern at 1920 x 1080 with a moving pointer: the pointer walks a circle of
// 240 px radius at 30 px a frame, so every frame leaves a trail point and eight rings are alive
// at once (the worst case the trail allows), with the halo at full strength.
//
//  - BM_ChatDotsFrame: the CPU work the pattern adds to a frame: the dot field laid out and
//    written into the scene graph geometry.
//  - BM_ChatPatternFrameOpenGL: whole frames of a 1920 x 1080 window showing ChatDotPattern,
//    rendered on the GUI thread (basic render loop) through OpenGL; the time is that thread's
//    CPU time per frame (pointer move, polish, sync, render commands). Run under Xvfb:
//        xvfb-run -a -s "-screen 0 1920x1080x24" env QT_QPA_PLATFORM=xcb build/bench/ui/ui_bench
//    With Mesa's llvmpipe the pixels are filled by its own threads, which are not counted.
//    Argument 0 draws a plain fill instead of the pattern: the per-frame cost of the window
//    system, the scene graph and the driver, to read the pattern's own share against.

#include "ui/patterns/chat_dot_field.h"
#include "ui/kit/qml_types/app_theme.h"
#include "../support/frame_bench.h"
#include "ui/kit/qml_types/chat_dot_field_item.h"
#include "ui/kit/qml_types/pattern_nodes.h"
#include "ui/theme/app_tokens.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

namespace {

using namespace quillora;

constexpr QSizeF kScreen(1920, 1080);

// The pointer's place on frame `n`: around a circle, 30 px of arc a frame.
QPointF pointerAt(int n)
{
    constexpr double radius = 240;
    const double angle = n * 30.0 / radius;
    return QPointF(960 + radius * std::cos(angle), 540 + radius * std::sin(angle));
}

void BM_ChatDotsFrame(benchmark::State &state)
{
    const AppChatBackgroundTokens tokens = AppChatBackgroundTokens::of(AppColorPalette::light());
    std::vector<ChatTrailPoint> trail;
    std::vector<DotSprite> dots;
    DotSpritesNode node;
    qint64 now = 0;
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        now += 16;
        addChatTrailPoint(trail, pointerAt(frame - 1), now);
        ChatDotFrame input{pointerAt(frame), 1.0, trail, now, tokens.dotMotion};
        layoutChatDots(kScreen, input, tokens.dotColor, dots);
        node.setDots(dots);
        benchmark::DoNotOptimize(node.geometry()->vertexData());
    }
    state.counters["dots"] = double(dots.size());
    state.counters["rings"] = double(trail.size());
}
BENCHMARK(BM_ChatDotsFrame)->Unit(benchmark::kMicrosecond);

// state.range(0): 1 draws the pattern, 0 a plain fill of the same window (the baseline of what
// the window system, the scene graph and the driver cost per frame without the pattern).
void BM_ChatPatternFrameOpenGL(benchmark::State &state)
{
    const bool withPattern = state.range(0) == 1;
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        state.SkipWithError("needs a window system with OpenGL (QT_QPA_PLATFORM=xcb under Xvfb)");
        return;
    }
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    AppTheme::forEngine(engine)->showBrightness(Brightness::Light);
    QQmlComponent component(&engine);
    component.setData(withPattern ? "import QtQuick\nimport Quillora\nChatDotPattern { }"
                                  : "import QtQuick\nimport Quillora\nRectangle { color: Theme.colors.chatBackground }",
                      QUrl(QStringLiteral("bench:ChatDotPattern.qml")));
    if (!bench::loaded(component, state))
        return;
    std::unique_ptr<QQuickItem> pattern(qobject_cast<QQuickItem *>(component.create()));
    if (!pattern) {
        bench::skipWith(state, component.errorString());
        return;
    }
    bench::FrameWindow frames(*pattern, kScreen.toSize(), kScreen);
    auto *field = withPattern ? qobject_cast<ChatDotFieldItem *>(pattern->property("field").value<QQuickItem *>())
                              : nullptr;
    frames.nextFrame();
    if (frames.window().rendererInterface()->graphicsApi() != QSGRendererInterface::OpenGL) {
        state.SkipWithError("the scene graph is not on OpenGL");
        return;
    }
    qint64 now = 0;
    if (field)
        field->setClock([&now] { return now; });
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        now += 16;
        if (field)
            field->movePointer(pointerAt(frame));
        frames.nextFrame();
    }
    state.counters["rings"] = field ? field->trailLength() : 0;
    pattern->setParentItem(nullptr);
    pattern.reset();
}
BENCHMARK(BM_ChatPatternFrameOpenGL)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

int main(int argc, char **argv)
{
    return quillora::bench::runFrameBenchmarks(argc, argv, quillora::bench::FrameGraphics::openGl);
}
