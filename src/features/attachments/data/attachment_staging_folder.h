#pragma once
// A private folder of files the client made itself: the upload staging folder (pasted pictures,
// photographs, framed avatars) and the folder of attachments copied to the clipboard. Readable
// by this user only (0700), never a link or another user's folder, each file created
// exclusively under a fresh name, and swept of stale files at start. A staged file is deleted
// once its upload no longer needs it (consumed, cancelled, failed for good). The person's own
// picked files live elsewhere and are never deleted: `release` only removes files inside this
// folder.
//
// All file work runs on the thread pool, never on the UI thread.

#include "core/time/clock.h"

#include <QByteArray>
#include <QCoroTask>
#include <QSet>
#include <QString>

#include <chrono>

namespace quillora {

class AttachmentStagingFolder {
public:
    // Files older than this are swept at start unless an upload still needs them.
    static constexpr Duration kStaleAfter = std::chrono::hours(24 * 7);

    // `path` is the folder (created on first use); `clock` dates the sweep.
    AttachmentStagingFolder(QString path, Clock &clock);

    const QString &path() const { return m_path; }

    // Creates the folder with mode 0700 when missing and narrows an existing one to it.
    QCoro::Task<> ensure();
    // Writes `bytes` to a new file whose name ends with `suffix` (".png"), created exclusively;
    // gives its absolute path. Raises std::runtime_error when the file cannot be written.
    QCoro::Task<QString> stash(QByteArray bytes, QString suffix);
    // Writes `bytes` under `name` (already a safe file name) in a new subfolder of its own, so
    // the file keeps its name and no earlier copy is ever written through or replaced; gives
    // its absolute path. Raises std::runtime_error when it cannot be written.
    QCoro::Task<QString> stashNamed(QByteArray bytes, QString name);
    // Flushes one of this folder's files, and the folder's entry of it, down to the disk.
    // Raises std::runtime_error when it is gone or cannot be flushed.
    QCoro::Task<> makeDurable(QString locator);
    // Whether `locator` names a file directly inside this folder.
    bool owns(const QString &locator) const;
    // Deletes the file when it is one of this folder's; anything else is left alone.
    QCoro::Task<> release(QString locator);
    // Deletes this folder's entries (files, and subfolders with what they hold) last changed
    // before now - kStaleAfter, except `keep`. Links are removed, never followed. Answers how
    // many went.
    QCoro::Task<int> sweep(QSet<QString> keep);

private:
    QString m_path;
    Clock &m_clock;
};

} // namespace quillora
