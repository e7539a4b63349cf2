/*
 * Writes a download piece by piece into a temporary file, running each disk operation as a pool
 * job that captures the shared state, not the object. The jobs that work on the open file take one
 * mutex, so a removal waits for a write in progress. The calls go create, then appends awaited one
 * by one, then finish or discard; destroying the object before either schedules the removal.
 */
#include "features/attachments/data/partial_download_file.h"

#include "core/async/spawn.h"
#include "core/storage/sqlite_database.h"
#include "features/attachments/data/attachment_file_exceptions.h"
#include "core/storage/file_sync.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <atomic>
#include <mutex>

namespace quillora {

// Touched by the jobs below on the thread pool, each under the lock: a removal that follows a
// dropped download may run while its last write still does.
struct PartialDownloadFile::State {
    std::mutex lock;
    std::unique_ptr<QTemporaryFile> file;
    QString path;
    // Both flags are atomic because the destructor reads them without the lock; the jobs set them
    // while holding it.
    std::atomic<bool> kept = false;
    std::atomic<bool> removed = false;

    // With the lock held.
    void remove()
    {
        // Repeated removals do nothing, and a finished file is left alone because its path already
        // belongs to the caller.
        if (removed || kept)
            return;
        removed = true;
        if (file)
            file->close();
        QFile::remove(path);
    }
};

PartialDownloadFile::PartialDownloadFile(std::shared_ptr<State> state) : m_state(std::move(state))
{
}

PartialDownloadFile::~PartialDownloadFile()
{
    // Dropped before it was finished or discarded: the file goes, off the UI thread.
    if (!m_state || m_state->kept || m_state->removed)
        return;
    // The job keeps its own reference, so the lock and the file outlive this object. The check
    // above is only a shortcut; remove() tests the flags again under the lock.
    auto state = m_state;
    spawn(runBlocking([state] {
              const std::lock_guard hold(state->lock);
              state->remove();
          }),
          "remove a partial download");
}

QCoro::Task<std::unique_ptr<PartialDownloadFile>> PartialDownloadFile::create(QString folder)
{
    auto open = [folder] {
        auto state = std::make_shared<State>();
        // Created exclusively, readable and writable by the owner only.
        state->file = std::make_unique<QTemporaryFile>(
            QDir(folder).filePath(QStringLiteral(".quillora-XXXXXX.part")));
        // Otherwise QTemporaryFile would delete the finished file as soon as the state is
        // released.
        state->file->setAutoRemove(false);
        if (!state->file->open())
            throw AttachmentSaveException(state->file->errorString());
        state->path = state->file->fileName();
        return state;
    };
    std::shared_ptr<State> state = co_await runBlocking(std::move(open));
    co_return std::unique_ptr<PartialDownloadFile>(new PartialDownloadFile(std::move(state)));
}

QCoro::Task<> PartialDownloadFile::append(QByteArray piece)
{
    auto write = [state = m_state, piece = std::move(piece)] {
        const std::lock_guard hold(state->lock);
        if (state->removed || state->kept)
            throw AttachmentSaveException(QStringLiteral("the file is closed"));
        // A short write is a failure too: 40000 bytes written of 65536 throws. The file stays
        // until it is discarded or the object is dropped.
        if (state->file->write(piece) != piece.size())
            throw AttachmentSaveException(state->file->errorString());
    };
    co_await runBlocking(std::move(write));
}

QCoro::Task<QString> PartialDownloadFile::finish()
{
    auto close = [state = m_state] {
        const std::lock_guard hold(state->lock);
        if (state->removed)
            throw AttachmentSaveException(QStringLiteral("the file is gone"));
        if (!syncToDisk(*state->file)) {
            // Copied before remove(), because closing the file resets its error string.
            const QString reason = state->file->errorString();
            state->remove();
            throw AttachmentSaveException(reason);
        }
        state->file->close();
        // Set only after the sync succeeded; set earlier, it would turn the remove() above into a
        // no-op and leave an incomplete file behind.
        state->kept = true;
        return state->path;
    };
    co_return co_await runBlocking(std::move(close));
}

QCoro::Task<> PartialDownloadFile::discard()
{
    auto remove = [state = m_state] {
        const std::lock_guard hold(state->lock);
        state->remove();
    };
    co_await runBlocking(std::move(remove));
}

const QString &PartialDownloadFile::path() const
{
    // Needs no lock: the path is written once in create, before the object exists.
    return m_state->path;
}

} // namespace quillora
