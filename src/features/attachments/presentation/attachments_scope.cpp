/*
 * Joins the downloader, the saver, the clipboard and the session's token for the attachment views.
 * The `fetch...` methods are awaited and throw on failure, while `save` and `copy` start detached
 * work and answer through the signals `saved`, `copied` and `failed`. The scope may be deleted
 * while any of them waits, so the coroutines take what they need from it before their first wait.
 * The three services are held by reference and must outlive both the scope and the running work.
 */
#include "features/attachments/presentation/attachments_scope.h"

#include "core/async/spawn.h"
#include "features/attachments/data/attachment_clipboard.h"
#include "features/attachments/data/attachment_downloader.h"
#include "features/attachments/data/attachment_saver.h"

#include <QPointer>

namespace quillora {

AttachmentsScope::AttachmentsScope(AttachmentDownloader &downloader, AttachmentSaver &saver,
                                   AttachmentClipboard &clipboard, TokenGetter token,
                                   QObject *parent)
    : QObject(parent), m_downloader(downloader), m_saver(saver), m_clipboard(clipboard),
      m_token(std::move(token))
{
}

std::optional<QString> AttachmentsScope::token() const
{
    // Asked anew for each operation and never stored here. An empty getter counts as having no
    // token.
    return m_token ? m_token() : std::nullopt;
}

QCoro::Task<QByteArray> AttachmentsScope::fetch(QString url) const
{
    // The token is a local, so the reference to it stays good for the whole download, even if the
    // session changes meanwhile.
    const std::optional<QString> token = this->token();
    if (!token)
        throw AttachmentDownloadException::unavailable();
    co_return co_await m_downloader.fetch(std::move(url), *token);
}

QCoro::Task<QString> AttachmentsScope::fetchAndSave(QString url, QString fileName,
                                                    QString mimeType) const
{
    Q_UNUSED(mimeType); // the desktop saver does not use it
    const std::optional<QString> token = this->token();
    if (!token)
        throw AttachmentDownloadException::unavailable();
    // The services outlive the scope. The body goes straight to a file beside its final name,
    // so memory stays flat whatever the size.
    AttachmentSaver &saver = m_saver;
    AttachmentDownloader &downloader = m_downloader;
    // Worked out before `url` is moved into the download two lines below; afterwards the string
    // could no longer be relied on.
    const QUrl source = downloader.addressOf(url);
    // The folder is needed before the download, because the body is written there and `place` then
    // gives the file its final name.
    const QString folder = co_await saver.saveFolder();
    const QString downloaded = co_await downloader.fetchToFile(std::move(url), *token, folder);
    co_return co_await saver.place(downloaded, std::move(fileName), source);
}

QCoro::Task<> AttachmentsScope::fetchAndCopy(QString url, QString fileName,
                                             QString mimeType) const
{
    AttachmentClipboard &clipboard = m_clipboard; // the services outlive the scope
    // The clipboard takes the content as bytes, so unlike a save a copy holds the whole file in
    // memory.
    const QByteArray bytes = co_await fetch(std::move(url));
    co_await clipboard.write(bytes, std::move(fileName), std::move(mimeType));
}

namespace {

// Runs `work` and reports its outcome on `scope` while the scope is still there. Only failures
// meant for a person are reported; anything else passes on to the detached-task log.
template<typename Work, typename Done>
QCoro::Task<> report(QPointer<AttachmentsScope> scope, QString url, Work work, Done done)
{
    try {
        // `work` is called inside the try, so an exception thrown before it returns a task is
        // caught as well. It is also a by-value parameter, which keeps its captures alive in this
        // frame until the task ends.
        auto outcome = co_await work();
        // The scope may have gone during the wait; the work is then complete, but there is no one
        // left to signal.
        if (scope)
            done(*scope, outcome);
    } catch (const UserFacingException &error) {
        if (scope)
            emit scope->failed(url, error.message());
    }
}

} // namespace

void AttachmentsScope::save(const QString &url, const QString &fileName, const QString &mimeType)
{
    QPointer self(this);
    auto work = [self, url, fileName, mimeType]() -> QCoro::Task<QString> {
        if (!self)
            throw AttachmentDownloadException::unavailable();
        // Returns the task without being a coroutine itself, so `self` is needed only for the
        // call.
        return self->fetchAndSave(url, fileName, mimeType);
    };
    auto done = [url](AttachmentsScope &scope, const QString &path) {
        emit scope.saved(url, path);
    };
    spawn(report(self, url, std::move(work), std::move(done)), "attachment save");
}

void AttachmentsScope::copy(const QString &url, const QString &fileName, const QString &mimeType)
{
    QPointer self(this);
    // This lambda is itself a coroutine and reads its captures from the lambda object, so that
    // object must outlive the run; `report` holds it.
    auto work = [self, url, fileName, mimeType]() -> QCoro::Task<bool> {
        if (!self)
            throw AttachmentDownloadException::unavailable();
        co_await self->fetchAndCopy(url, fileName, mimeType);
        // `report` stores the outcome in a variable, which a task without a value could not fill.
        // The flag itself carries no meaning, and `done` ignores it.
        co_return true;
    };
    auto done = [url](AttachmentsScope &scope, bool) { emit scope.copied(url); };
    spawn(report(self, url, std::move(work), std::move(done)), "attachment copy");
}

QCoro::Task<QByteArray> fetchThroughScope(const AttachmentsScope *scope, QString url)
{
    // A missing scope fails with the same exception as a missing token, so callers handle both in
    // one place.
    if (!scope)
        throw AttachmentDownloadException::unavailable();
    co_return co_await scope->fetch(std::move(url));
}

QCoro::Task<QString> saveThroughScope(const AttachmentsScope *scope, QString url, QString fileName,
                                      QString mimeType)
{
    if (!scope)
        throw AttachmentDownloadException::unavailable();
    // The scope is used only to start the call; `fetchAndSave` does not touch it after its first
    // wait.
    co_return co_await scope->fetchAndSave(std::move(url), std::move(fileName),
                                           std::move(mimeType));
}

} // namespace quillora

#include "moc_attachments_scope.cpp"
