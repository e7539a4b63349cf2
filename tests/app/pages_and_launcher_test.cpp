// The application's sign-in pages drawn without a root, the render harness's reports of QML
// errors, and the launcher run as a program: its screenshot and its gallery.

#include "ui/kit/qml_types/app_theme.h"
#include "render_harness.h"
#include "temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace quillora::test;

namespace {

constexpr unsigned kThemeBackground = 0xF7F8FA;

struct LauncherRun {
    int exitCode = -1;
    QString errors;
    QImage picture;
};

// Starts the real launcher offscreen with `arguments` and `--screenshot` into a temporary file.
LauncherRun runLauncher(QStringList arguments, const QList<std::pair<QString, QString>> &environment = {})
{
    TempDir dir;
    const QString picture = dir.filePath(QStringLiteral("launcher.png"));
    QProcess launcher;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const auto &[name, value] : environment)
        env.insert(name, value);
    launcher.setProcessEnvironment(env);
    arguments << QStringLiteral("--screenshot") << picture;
    launcher.start(QStringLiteral(QUILLORA_LAUNCHER_PATH), arguments);
    LauncherRun run;
    // A real process: a bounded real wait is the only way to see it finish.
    if (!launcher.waitForStarted(10'000) || !launcher.waitForFinished(180'000)) {
        run.errors = launcher.errorString();
        return run;
    }
    run.errors = QString::fromLocal8Bit(launcher.readAllStandardError());
    run.exitCode = launcher.exitStatus() == QProcess::NormalExit ? launcher.exitCode() : -1;
    run.picture = QImage(picture);
    return run;
}

void expectNoQmlMessages(const QString &errors)
{
    for (const QString &line : errors.split(u'\n')) {
        // The start-up measurement's marks name the page they time.
        if (line.startsWith(QLatin1String("page-frame ")))
            continue;
        const bool qmlMessage = line.contains(QLatin1String(".qml")) || line.contains(QLatin1String("qml:"))
                                || line.contains(QLatin1String("QQml"));
        EXPECT_FALSE(qmlMessage) << line.toStdString();
    }
}

} // namespace

TEST(SignInPages, RenderTheirScreensWithoutMessages)
{
    // Without a root the sign-in page has no model yet: only the screen's own background shows.
    const struct {
        const char *page;
        unsigned corner;
    } cases[] = {
        {"qrc:/Quillora/qml/StartupPage.qml", 0x000000},
        {"qrc:/Quillora/qml/LoginPage.qml", kThemeBackground},
    };
    RenderHarness harness;
    quillora::AppTheme::forEngine(harness.engine())->showBrightness(quillora::Brightness::Light);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page);
        const RenderResult result =
            harness.render(QString::fromLatin1(c.page), {.size = QSize(640, 400)});
        ASSERT_TRUE(result.ok()) << result.report().toStdString();
        EXPECT_EQ(result.pixel(4, 4), c.corner);
    }
}

TEST(RenderHarness, ReportsQmlErrorsAndWarnings)
{
    struct Case {
        const char *file;
        const char *text;
        const char *reported;
    };
    const Case cases[] = {
        {"Unknown.qml", "Rectangle { width: 10; height: 10; color: missingName }", "missingName"},
        {"Warns.qml", "Rectangle { width: 10; height: 10\n"
                      "  Component.onCompleted: console.warn(\"careful\") }",
         "careful"},
        {"Broken.qml", "Rectangle { width: 10; height: }", "Broken.qml"},
    };
    TempDir dir;
    RenderHarness harness;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("import QtQuick\n") + c.text + "\n");
        file.close();
        const RenderResult result =
            harness.render(path, {.screenshotName = QStringLiteral("RenderHarness.broken.png"),
                                  .failOnMessages = false});
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(result.report().contains(QString::fromLatin1(c.reported)))
            << result.report().toStdString();
    }
    const RenderResult missing =
        harness.render(dir.filePath(QStringLiteral("Absent.qml")), {.failOnMessages = false});
    EXPECT_FALSE(missing.ok());
}

TEST(Launcher, TakesAScreenshotAndExitsCleanly)
{
    const LauncherRun run =
        runLauncher({}, {{QStringLiteral("QUILLORA_REPORT_FIRST_FRAME"), QStringLiteral("1")}});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // The start-up measurement's marks: the first frame, then each route page's first frame.
    const QRegularExpression firstFrame(QStringLiteral("^first-frame (\\d+)$"),
                                        QRegularExpression::MultilineOption);
    const QRegularExpression pageFrame(QStringLiteral("^page-frame (\\d+) qrc:/Quillora/qml/\\w+\\.qml$"),
                                       QRegularExpression::MultilineOption);
    const QRegularExpressionMatch first = firstFrame.match(run.errors);
    ASSERT_TRUE(first.hasMatch()) << run.errors.toStdString();
    for (auto pages = pageFrame.globalMatch(run.errors); pages.hasNext();)
        EXPECT_GE(pages.next().captured(1).toLongLong(), first.captured(1).toLongLong());
    ASSERT_FALSE(run.picture.isNull()) << run.errors.toStdString();
    // Without a stored session: the black start-up screen while the platform's secure store is
    // still being read, the sign-in screen on the theme background once it answered.
    const unsigned corner = run.picture.pixel(4, 4) & 0xFFFFFFu;
    EXPECT_TRUE(corner == 0x000000u || corner == kThemeBackground) << std::hex << corner;
    run.picture.save(QDir(screenshotDirectory()).filePath(QStringLiteral("Launcher.png")));
    expectNoQmlMessages(run.errors);
}

TEST(Launcher, GalleryShowsTheLightAndTheDarkThemeSideBySide)
{
    const LauncherRun run = runLauncher({QStringLiteral("--gallery")},
                                        {{QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software")}});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    ASSERT_FALSE(run.picture.isNull()) << run.errors.toStdString();
    const QImage &image = run.picture;
    EXPECT_EQ(image.pixel(4, image.height() - 4) & 0xFFFFFFu, 0xF7F8FAu);
    EXPECT_EQ(image.pixel(image.width() - 4, image.height() - 4) & 0xFFFFFFu, 0x101010u);
    image.save(QDir(screenshotDirectory()).filePath(QStringLiteral("Launcher.gallery.png")));
    expectNoQmlMessages(run.errors);
}

namespace {

void writeDeploymentIni(const QString &profile, const QByteArray &text)
{
    ASSERT_TRUE(QDir(profile).mkpath(QStringLiteral("application-support")));
    QFile ini(QDir(profile).filePath(QStringLiteral("application-support/deployment.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(text);
}

} // namespace

// scripts/run asks the launcher which server a run would use, and starts the demo without one.
TEST(Launcher, PrintsTheServerAddressItsProfileConfigures)
{
    TempDir profile;
    writeDeploymentIni(profile.path(), "[server]\nurl=https://file.example\n");
    QProcess launcher;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("QUILLORA_SERVER_URL"));
    launcher.setProcessEnvironment(env);
    launcher.start(QStringLiteral(QUILLORA_LAUNCHER_PATH),
                   {QStringLiteral("--profile"), profile.path(), QStringLiteral("--configured-server")});
    // A real process: a bounded real wait is the only way to see it finish.
    ASSERT_TRUE(launcher.waitForFinished(60'000));
    EXPECT_EQ(launcher.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(launcher.readAllStandardOutput()).trimmed(),
              QStringLiteral("https://file.example"));
}
