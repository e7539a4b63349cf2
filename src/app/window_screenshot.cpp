#include "app/window_screenshot.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QTimer>

namespace quillora {

void saveFirstFrame(QQuickWindow &window, const QString &file)
{
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&window, file] {
        // Let the first animations settle and a few more frames complete before reading back.
        QTimer::singleShot(600, &window, [&window, file] {
            const bool saved = window.grabWindow().save(file);
            QCoreApplication::exit(saved ? 0 : 1);
        });
    }, Qt::SingleShotConnection);
}

} // namespace quillora
