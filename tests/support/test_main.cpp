// GoogleTest main with a Qt application, so tests can run coroutines, sockets and QML.

#include <QGuiApplication>
#include <QLoggingCategory>

#include <gmock/gmock.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("QuilloraTests"));
    QCoreApplication::setApplicationName(QStringLiteral("quillora-tests"));
    testing::InitGoogleMock(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // What the last tests released with deleteLater goes while the application still runs, not
    // in its destructor, where the network thread and the event dispatcher are already closing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
