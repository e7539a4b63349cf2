#pragma once
// Whole frames of a QML view for benchmarks: a window whose frames are drawn on the GUI thread
// (the basic render loop) one at a time on request, that thread's CPU time per frame and its
// percentiles, and the program's `main` for such benchmarks.

#include "thread_cpu.h"
#include "ui/kit/qml_types/app_theme.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSurfaceFormat>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace quillora::bench {

// The value at fraction `p` (0 to 1) of the sorted values, nearest rank; 0 when there are none.
inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5));
    return values[at];
}

// The per-frame figures as the benchmark's counters: frames, median_ms, p95_ms and p99_ms.
inline void reportFrames(benchmark::State &state, const std::vector<double> &frames)
{
    state.counters["frames"] = double(frames.size());
    state.counters["median_ms"] = percentile(frames, 0.5);
    state.counters["p95_ms"] = percentile(frames, 0.95);
    state.counters["p99_ms"] = percentile(frames, 0.99);
}

// Skips the benchmark with a message that outlives the run (the library keeps the pointer).
inline void skipWith(benchmark::State &state, const QString &message)
{
    static std::string kept;
    kept = message.toStdString();
    state.SkipWithError(kept.c_str());
}

// Waits until the component's imports have resolved; false (and the benchmark skipped) when
// it cannot be built.
inline bool loaded(QQmlComponent &component, benchmark::State &state)
{
    while (component.isLoading())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (component.isError()) {
        skipWith(state, component.errorString());
        return false;
    }
    return true;
}

// The item named `name` at or under `item`, or null.
inline QQuickItem *findNamed(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findNamed(child, name))
            return found;
    }
    return nullptr;
}

// Deletes what the views gave up with deleteLater while the benchmark moved them from outside
// any event. Qt runs such a deletion only in an event loop started later, which a benchmark that
// draws its frames by hand never starts: without this, every delegate a view released (and the
// picture it holds) would stay alive to the end. The application scrolls inside a wheel or key
// event, whose deletions its event loop runs between frames, so a frame pays for them here too.
inline void deleteReleasedObjects()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Counts the script engine's garbage collections, when QUILLORA_BENCH_GC=1 asks for it: the
// engine then reports each pass (its own statistics, which cost the pass some time, so the frame
// figures are taken without). Made before the engine, which reads the switch when it is made;
// it counts from the last `restart()` to `stop()` (or the report). The figure goes to the counter "gc_passes".
class GcPassCounter {
public:
    GcPassCounter()
    {
        if (qEnvironmentVariableIntValue("QUILLORA_BENCH_GC") != 1)
            return;
        s_passes = 0;
        QLoggingCategory::setFilterRules(QStringLiteral("qt.qml.gc.allocatorStats.debug=true"));
        s_previous = qInstallMessageHandler(&GcPassCounter::handle);
        m_on = true;
    }
    ~GcPassCounter()
    {
        if (!m_on)
            return;
        qInstallMessageHandler(s_previous);
        QLoggingCategory::setFilterRules(QStringLiteral("qt.qml.gc.allocatorStats.debug=false"));
    }
    GcPassCounter(const GcPassCounter &) = delete;
    GcPassCounter &operator=(const GcPassCounter &) = delete;

    void restart()
    {
        s_passes = 0;
        m_stopped = -1;
    }
    // Keeps the count so far: later passes (after the timed part) are not reported.
    void stop() { m_stopped = s_passes; }
    void report(benchmark::State &state) const
    {
        if (m_on)
            state.counters["gc_passes"] = double(m_stopped >= 0 ? m_stopped : s_passes);
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        // One heading per pass; the pass's other lines are dropped, other messages go on.
        if (context.category && qstrncmp(context.category, "qt.qml.gc.", 10) == 0) {
            if (message.contains(QLatin1String("========== GC ==========")))
                ++s_passes;
            return;
        }
        if (s_previous)
            s_previous(type, context, message);
        else
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }

    static inline int s_passes = 0;
    static inline QtMessageHandler s_previous = nullptr;
    int m_stopped = -1;
    bool m_on = false;
};

// A shown window holding `view` at `viewSize`; nextFrame() asks for a frame and returns once it
// is drawn and swapped, sleeping (never spinning) while it waits.
class FrameWindow {
public:
    FrameWindow(QQuickItem &view, QSize windowSize, QSizeF viewSize)
    {
        m_window.resize(windowSize);
        view.setParentItem(m_window.contentItem());
        view.setSize(viewSize);
        QObject::connect(&m_window, &QQuickWindow::frameSwapped, &m_window, [this] { m_swapped = true; });
        m_window.show();
    }

    void nextFrame()
    {
        m_swapped = false;
        m_window.update();
        while (!m_swapped)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    // Lets `engine` finish asynchronous creations (a list's rows made ahead of the view, in its
    // cache buffer) a few milliseconds at a time between frames, as the application's window
    // does for its engine; without it they are finished at once when first needed.
    void incubateBetweenFrames(QQmlEngine &engine)
    {
        engine.setIncubationController(m_window.incubationController());
    }

    QQuickWindow &window() { return m_window; }
    QQuickItem *find(const QString &name) { return findNamed(m_window.contentItem(), name); }

private:
    QQuickWindow m_window;
    bool m_swapped = false;
};

enum class FrameGraphics {
    // The software scene graph, offscreen unless QT_QPA_PLATFORM names a platform.
    software,
    // OpenGL without waiting for the display's refresh (run under Xvfb with QT_QPA_PLATFORM=xcb).
    openGl,
};

// The `main` of a frame benchmark program: frames drawn on the GUI thread, so its CPU time is
// the frame's, the application's fonts loaded, then every benchmark the arguments select.
inline int runFrameBenchmarks(int argc, char **argv, FrameGraphics graphics)
{
    qputenv("QSG_RENDER_LOOP", "basic");
    if (graphics == FrameGraphics::software) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    } else {
        QSurfaceFormat format = QSurfaceFormat::defaultFormat();
        format.setSwapInterval(0);
        QSurfaceFormat::setDefaultFormat(format);
    }
    QGuiApplication app(argc, argv);
    AppTheme::loadFonts();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace quillora::bench
