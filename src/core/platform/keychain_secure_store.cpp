/*
 * Runs each read, write or delete as one qtkeychain job: makeJob() configures it, run() starts it
 * and waits, and the caller then looks at the job's error. A missing entry is an ordinary outcome
 * for reading and deleting; other errors go through fail(), which logs and throws.
 */
#include "core/platform/keychain_secure_store.h"

#include "core/async/completer.h"

#include <QLoggingCategory>

#include <qt6keychain/keychain.h>

#include <memory>

Q_LOGGING_CATEGORY(lcSecureStore, "quillora.platform.securestore")

namespace quillora {

namespace {

// A caller may resume while the job is still emitting finished, so the job is left to the event
// loop to delete.
struct JobDeleter {
    void operator()(QKeychain::Job *job) const { job->deleteLater(); }
};

template<typename JobType>
using JobPtr = std::unique_ptr<JobType, JobDeleter>;

template<typename JobType>
JobPtr<JobType> makeJob(const QString &service, const QString &key)
{
    JobPtr<JobType> job(new JobType(service));
    // By default a job deletes itself once finished, but its error and text are read after that,
    // so the JobPtr has to own it alone.
    job->setAutoDelete(false);
    job->setInsecureFallback(false); // a secret never goes to a plain file
    job->setKey(key);
    return job;
}

// Starts the job and waits for its end, however soon it comes.
QCoro::Task<> run(QKeychain::Job &job)
{
    Completer<> finished;
    // Connected before start(), or a job that ends at once would be missed. The job is taken by
    // reference, so the caller's JobPtr has to live until this task ends.
    QObject::connect(&job, &QKeychain::Job::finished, &job, [finished]() mutable {
        finished.complete();
    });
    job.start();
    co_await finished.future();
}

// Gives each key store error a fixed code that callers can compare, unlike the reason text, which
// comes from the system.
QString codeFor(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return QStringLiteral("no_error");
    case QKeychain::EntryNotFound:
        return QStringLiteral("entry_not_found");
    case QKeychain::CouldNotDeleteEntry:
        return QStringLiteral("could_not_delete_entry");
    case QKeychain::AccessDeniedByUser:
        return QStringLiteral("access_denied_by_user");
    case QKeychain::AccessDenied:
        return QStringLiteral("access_denied");
    case QKeychain::NoBackendAvailable:
        return QStringLiteral("no_backend");
    case QKeychain::NotImplemented:
        return QStringLiteral("not_implemented");
    // Shares the fallback with error values this switch doesn't list.
    case QKeychain::OtherError:
        break;
    }
    return QStringLiteral("other_error");
}

// Logs the job's failure and raises it as a SecureStoreException.
[[noreturn]] void fail(const char *operation, const QKeychain::Job &job)
{
    QString detail = job.errorString().trimmed();
    if (detail.isEmpty())
        detail = QStringLiteral("no reason given");
    // The text names the key but never the secret. All three arguments go into one arg() call, so
    // a "%3" inside a key is not replaced. A failed read of "k" without a reason gives: The secure
    // key store could not read "k": no reason given.
    const QString reason =
        QStringLiteral("The secure key store could not %1 \"%2\": %3")
            .arg(QLatin1String(operation), job.key(), detail);
    qCWarning(lcSecureStore, "%s", qPrintable(reason));
    // The code and the reason are copied out before unwinding releases the caller's job.
    throw SecureStoreException(codeFor(job.error()), reason);
}

} // namespace

KeychainSecureStore::KeychainSecureStore(QString service) : m_service(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    co_await run(*job);
    // Tested before the general error check, which would otherwise turn a key that was never
    // written into an exception.
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        fail("read", *job);
    co_return job->textData();
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    co_await run(*job);
    if (job->error() != QKeychain::NoError)
        fail("write", *job);
}

QCoro::Task<> KeychainSecureStore::remove(QString key)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    co_await run(*job);
    // Deleting a key that isn't there succeeds, so remove() can be repeated.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        fail("delete", *job);
}

} // namespace quillora
