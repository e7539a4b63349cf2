#include "app/window_screenshot.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>
#include <QQuickWindow>
#include <QTimer>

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
