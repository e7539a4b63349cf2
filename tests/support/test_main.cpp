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
    return RUN_ALL_TESTS();
}
