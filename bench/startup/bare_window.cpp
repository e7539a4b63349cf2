// The baseline of the start-up measurement: a bare Qt Quick window of the same Qt, 1280x720,
// one rectangle and one text. Prints "first-frame <ms since the epoch>" once its first frame is
// swapped.

#include <QDateTime>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"(
import QtQuick
Window {
    width: 1280; height: 720; visible: true; color: "#F7F8FA"
    Text { anchors.centerIn: parent; text: "Quillora"; font.pixelSize: 28 }
}
)");
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    // Taken on the thread that swaps, as the frame goes to the window system (as the client does).
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [] {
            std::fprintf(stderr, "first-frame %lld\n",
                         static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
        },
        static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
    return app.exec();
}
