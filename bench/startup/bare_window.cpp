// The baseline of the start-up measurement: a bare Qt Quick window of the same Qt, 1280x720,
// one rectangle and one text. Prints "first-frame <ms since the epoch>" once it has drawn.

#include <QDateTime>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTextStream>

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
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [] {
            QTextStream(stderr) << "first-frame " << QDateTime::currentMSecsSinceEpoch() << Qt::endl;
        },
        Qt::SingleShotConnection);
    return app.exec();
}
