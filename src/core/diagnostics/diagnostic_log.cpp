#include "core/diagnostics/diagnostic_log.h"

#include "core/async/completer.h"
#include "core/async/serial_worker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace quillora {

namespace {

DiagnosticDirectoryProvider &directoryProvider()
{
    static DiagnosticDirectoryProvider provider;
    return provider;
}

// Rotation check and append of one line; runs on the writer thread. Swallows every failure.
void appendNow(const QString &directory, const QByteArray &bytes) noexcept
{
    try {
        if (directory.isEmpty())
            return;
        const QDir dir(directory);
        if (!dir.mkpath(QStringLiteral(".")))
            return;
        const QString path = dir.filePath(QLatin1String(kDiagnosticLogName));
        const QFileInfo info(path);
        if (info.exists() && info.size() >= kDiagnosticRotateBytes) {
            const QString previous = path + QStringLiteral(".1");
            QFile::remove(previous);
            if (!QFile::rename(path, previous))
                return;
        }
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        file.write(bytes);
        file.flush();
#ifdef Q_OS_WIN
        ::_commit(file.handle());
#else
        ::fsync(file.handle());
#endif
    } catch (...) {
    }
}

// Owns the writer thread. Lives on the UI thread as a child of the application object; when
// the application is torn down it writes what is still queued and stops. Completions come back
// to it through the UI thread's event loop.
class DiagnosticWriter final : public QObject {
public:
    static DiagnosticWriter *instance()
    {
        static QPointer<DiagnosticWriter> writer;
        if (!writer)
            writer = new DiagnosticWriter(QCoreApplication::instance());
        return writer;
    }

    explicit DiagnosticWriter(QObject *parent) : QObject(parent) {}

    void append(QString directory, QByteArray bytes, Completer<> done)
    {
        m_worker.post([this, directory = std::move(directory), bytes = std::move(bytes),
                       done = std::move(done)]() mutable {
            appendNow(directory, bytes);
            // The worker is a member, so this object outlives every job; a completion still
            // queued at deletion is dropped with it.
            QMetaObject::invokeMethod(
                this, [done = std::move(done)]() mutable { done.complete(); },
                Qt::QueuedConnection);
        });
    }

private:
    SerialWorker m_worker;
};

} // namespace

void setDiagnosticDirectory(DiagnosticDirectoryProvider provider)
{
    directoryProvider() = std::move(provider);
}

QString defaultDiagnosticDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

DiagnosticDirectoryScope::DiagnosticDirectoryScope(std::optional<QString> folder)
{
    if (folder)
        setDiagnosticDirectory([folder = *folder] { return folder; });
    else
        setDiagnosticDirectory({});
}

DiagnosticDirectoryScope::~DiagnosticDirectoryScope()
{
    setDiagnosticDirectory({});
}

QString diagnosticDirectory()
{
    const auto &provider = directoryProvider();
    return provider ? provider() : defaultDiagnosticDirectory();
}

QCoro::Task<> appendDiagnostic(QString line)
{
    QString directory;
    QByteArray bytes;
    try {
        directory = diagnosticDirectory();
        line.append(QLatin1Char('\n'));
        bytes = line.toUtf8();
    } catch (...) {
        co_return;
    }
    if (!QCoreApplication::instance()) {
        // No event loop to keep free and none to come back through.
        appendNow(directory, bytes);
        co_return;
    }
    Completer<> done;
    DiagnosticWriter::instance()->append(std::move(directory), std::move(bytes), done);
    co_await done.future();
}

} // namespace quillora
