#include "app/window_screenshot.h"

#include <QPointer>

#include <algorithm>

#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <memory>

namespace quillora {

void saveFirstFrame(QQuickWindow &window, const QString &file)
{
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&window, file] {
        // Let the first animations settle and a few more frames complete before reading back
        // (longer when asked, so a demo run can sign in and load first).
        bool set = false;
        const int delay = qEnvironmentVariableIntValue("QUILLORA_SCREENSHOT_DELAY_MS", &set);
        QTimer::singleShot(set && delay > 0 ? delay : 600, &window, [&window, file] {
            const bool saved = window.grabWindow().save(file);
            QCoreApplication::exit(saved ? 0 : 1);
        });
    }, Qt::SingleShotConnection);
}

namespace {

// A visible loader still making its item, or a visible image still reading its picture (both
// say so with status 2, "Loading").
bool stillLoading(const QQuickItem *item)
{
    if (!item->isVisible())
        return false;
    if ((item->inherits("QQuickLoader") || item->inherits("QQuickImageBase"))
        && item->property("status").toInt() == 2)
        return true;
    const QList<QQuickItem *> children = item->childItems();
    return std::any_of(children.begin(), children.end(), stillLoading);
}

} // namespace

void whenDrawn(QQuickWindow &window, std::function<void()> drawn)
{
    // Each frame swapped is checked; a frame that shows no loading is followed by one more, so
    // the picture holds what was polished after the bindings last changed.
    struct Wait {
        std::function<void()> drawn;
        bool settled = false;
        bool finished = false;
        QMetaObject::Connection frames;
    };
    auto wait = std::make_shared<Wait>();
    wait->drawn = std::move(drawn);
    QPointer<QQuickWindow> target(&window);
    auto check = [wait, target] {
        if (wait->finished || !target)
            return;
        if (stillLoading(target->contentItem())) {
            wait->settled = false;
            target->update();
            return;
        }
        if (!wait->settled) {
            wait->settled = true;
            target->update();
            return;
        }
        wait->finished = true;
        QObject::disconnect(wait->frames);
        wait->drawn();
    };
    // frameSwapped may come from the render thread: the context object queues it.
    wait->frames = QObject::connect(&window, &QQuickWindow::frameSwapped, &window,
                                    [check] { QTimer::singleShot(0, check); });
    // A scene that does not change draws no frame of its own: ask for one.
    window.update();
}

void saveFrameAndQuit(QQuickWindow &window, const QString &file)
{
    const bool saved = window.grabWindow().save(file);
    QCoreApplication::exit(saved ? 0 : 1);
}

void reportFirstFrame(QQuickWindow &window)
{
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [] {
            QTextStream(stderr) << "first-frame " << QDateTime::currentMSecsSinceEpoch()
                                << Qt::endl;
        },
        Qt::SingleShotConnection);
}

void afterFirstFrame(QQuickWindow &window, std::function<void()> work)
{
    // frameSwapped may come from the render thread: the context object queues it.
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [&window, work = std::move(work)] { QTimer::singleShot(0, &window, work); },
        Qt::SingleShotConnection);
}

} // namespace quillora
