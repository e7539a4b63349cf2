#include "render_harness.h"

#include "event_loop.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace quillora::test {

namespace {

// Collects warnings for the duration of one render; Qt's handler is a plain function.
class MessageCollector {
public:
    MessageCollector()
    {
        QMutexLocker lock(&s_mutex);
        s_active = this;
        m_previous = qInstallMessageHandler(&MessageCollector::handle);
    }
    ~MessageCollector()
    {
        QMutexLocker lock(&s_mutex);
        qInstallMessageHandler(m_previous);
        s_active = nullptr;
    }
    void add(const QString &message) { m_messages.append(message); }
    const QStringList &messages() const { return m_messages; }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        QtMessageHandler previous = nullptr;
        {
            QMutexLocker lock(&s_mutex);
            if (s_active) {
                previous = s_active->m_previous;
                if (type != QtDebugMsg && type != QtInfoMsg && !isPlatformNoise(message))
                    s_active->m_messages.append(message);
            }
        }
        if (previous)
            previous(type, context, message);
    }
    // Lines the offscreen platform and Qt's network stack write for reasons that have nothing to
    // do with the view. Qt's HTTP reply writes the "internal problem" line when a connection it
    // already failed reports a second error, e.g. when the fake server closes a request still in
    // flight; the client sees one failure either way.
    static bool isPlatformNoise(const QString &message)
    {
        return message.startsWith(QLatin1String("QStandardPaths:"))
               || message.contains(QLatin1String("does not support propagateSizeHints"))
               || message.startsWith(QLatin1String(
                   "QNetworkReplyImplPrivate::error: Internal problem, this method must only be "
                   "called once"));
    }

    static inline QMutex s_mutex;
    static inline MessageCollector *s_active = nullptr;
    QtMessageHandler m_previous = nullptr;
    QStringList m_messages;
};

QUrl sourceUrl(const QString &source)
{
    if (source.startsWith(QLatin1String("qrc:")) || source.startsWith(QLatin1String("file:")))
        return QUrl(source);
    if (source.startsWith(QLatin1String(":/")))
        return QUrl(QLatin1String("qrc") + source);
    return QUrl::fromLocalFile(QFileInfo(source).absoluteFilePath());
}

QString defaultScreenshotName()
{
    const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
    QString name = test ? QStringLiteral("%1.%2").arg(QString::fromUtf8(test->test_suite_name()),
                                                      QString::fromUtf8(test->name()))
                        : QStringLiteral("render");
    name.replace(u'/', u'_');
    return name + QStringLiteral(".png");
}

QSize windowSizeFor(const QQuickItem &item, const std::optional<QSize> &requested)
{
    if (requested)
        return *requested;
    if (item.width() > 0 && item.height() > 0)
        return QSize(qCeil(item.width()), qCeil(item.height()));
    if (item.implicitWidth() > 0 && item.implicitHeight() > 0)
        return QSize(qCeil(item.implicitWidth()), qCeil(item.implicitHeight()));
    return QSize(800, 600);
}

QImage drawOneFrame(QQuickWindow &window)
{
    // With the threaded render loop the swap is reported through a queued call that can still
    // arrive after this function returned (a disconnect does not recall a call already posted),
    // so the flag lives on the heap, shared with the slot, not on this stack.
    const auto swapped = std::make_shared<bool>(false);
    const QMetaObject::Connection watch = QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window, [swapped] { *swapped = true; });
    window.show();
    // Real time only bounds a hung render; the frame normally comes within a few turns.
    runUntil([&] { return *swapped; }, 5'000);
    QObject::disconnect(watch);
    return window.grabWindow();
}

} // namespace

QString RenderResult::report() const
{
    QString text;
    if (image.isNull())
        text += QStringLiteral("no image was drawn\n");
    if (!messages.isEmpty())
        text += QStringLiteral("QML messages:\n  ") + messages.join(QStringLiteral("\n  "));
    return text;
}

unsigned RenderResult::pixel(int x, int y) const
{
    const qreal ratio = image.devicePixelRatio();
    return image.pixel(qRound(x * ratio), qRound(y * ratio)) & 0xFFFFFFu;
}

QString screenshotDirectory()
{
    QString dir = qEnvironmentVariable("QUILLORA_SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = QDir::current().filePath(QStringLiteral("screenshots"));
    QDir().mkpath(dir);
    return dir;
}

RenderHarness::RenderHarness() : m_engine(std::make_unique<QQmlEngine>())
{
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    // Reported through `warnings` and collected per render instead.
    m_engine->setOutputWarningsToStandardError(false);
}

RenderHarness::~RenderHarness()
{
    // Pictures whose items go after their window's last frame leave their textures to be
    // deleted by the next frame the scene graph draws. The last test of a program draws none,
    // so one empty frame ends them here.
    m_engine.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QQuickWindow last;
    last.resize(1, 1);
    drawOneFrame(last);
}

QQmlEngine &RenderHarness::engine()
{
    return *m_engine;
}

RenderResult RenderHarness::render(const QString &source, const RenderOptions &options)
{
    RenderResult result;
    {
        MessageCollector collector;
        const auto connection = QObject::connect(
            m_engine.get(), &QQmlEngine::warnings, m_engine.get(),
            [&collector](const QList<QQmlError> &errors) {
                for (const QQmlError &error : errors) {
                    collector.add(error.toString());
                    std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
                }
            });

        QQmlContext context(m_engine.get());
        for (const auto &[name, value] : options.contextProperties)
            context.setContextProperty(name, value);

        QQmlComponent component(m_engine.get(), sourceUrl(source));
        if (component.isLoading())
            runUntil([&] { return !component.isLoading(); }, 5'000);
        std::unique_ptr<QObject> root;
        if (component.isReady())
            root.reset(component.createWithInitialProperties(options.initialProperties, &context));
        for (const QQmlError &error : component.errors())
            collector.add(error.toString());
        if (component.isError() && source.startsWith(QLatin1String("qrc:/Quillora/"))
            && !QFileInfo::exists(QStringLiteral(":/Quillora/qmldir"))) {
            collector.add(QStringLiteral("the Quillora QML module is not loaded: link the test "
                                         "with the app library (--no-as-needed)"));
        }

        if (root) {
            if (auto *window = qobject_cast<QQuickWindow *>(root.get())) {
                result.image = drawOneFrame(*window);
            } else if (auto *item = qobject_cast<QQuickItem *>(root.get())) {
                QQuickWindow window;
                const QSize size = windowSizeFor(*item, options.size);
                window.resize(size);
                item->setSize(size);
                item->setParentItem(window.contentItem());
                if (options.prepare)
                    options.prepare(*item);
                result.image = drawOneFrame(window);
                if (options.inspect)
                    options.inspect(*item);
                item->setParentItem(nullptr);
                root.reset();
            } else {
                collector.add(QStringLiteral("%1: the root object is neither an Item nor a Window")
                                  .arg(source));
            }
        } else if (collector.messages().isEmpty()) {
            collector.add(QStringLiteral("%1: nothing was created").arg(source));
        }
        root.reset();
        drainEventLoop();
        QObject::disconnect(connection);
        result.messages = collector.messages();
    }

    if (!result.image.isNull()) {
        const QString name =
            options.screenshotName.isEmpty() ? defaultScreenshotName() : options.screenshotName;
        const QString path = QDir(screenshotDirectory()).filePath(name);
        if (result.image.save(path, "PNG"))
            result.screenshotPath = path;
        else
            result.messages.append(QStringLiteral("could not save %1").arg(path));
    }
    if (options.failOnMessages && !result.messages.isEmpty())
        ADD_FAILURE() << "rendering " << source.toStdString() << ":\n"
                      << result.report().toStdString();
    return result;
}

} // namespace quillora::test
