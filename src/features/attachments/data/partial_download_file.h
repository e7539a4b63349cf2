#pragma once
// A download on its way to disk: a new file, readable and writable by its owner only, named
// ".quillora-<random>.part" in the folder it will be saved to (so that putting it in place is a
// rename within one file system), written piece by piece off the UI thread. Until `finish` has
// completed, dropping it removes the file: a failed or abandoned download leaves nothing behind.

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <memory>

namespace quillora {

class PartialDownloadFile {
public:
    // Creates the file in `folder`; AttachmentSaveException with the system's reason when the
    // folder cannot hold it.
    static QCoro::Task<std::unique_ptr<PartialDownloadFile>> create(QString folder);
    ~PartialDownloadFile();

    PartialDownloadFile(const PartialDownloadFile &) = delete;
    PartialDownloadFile &operator=(const PartialDownloadFile &) = delete;

    // Appends `piece` at the end; AttachmentSaveException with the system's reason when it
    // cannot. One append at a time.
    QCoro::Task<> append(QByteArray piece);
    // Writes everything through to the disk and closes the file, which is the caller's from then
    // on; its path. AttachmentSaveException (and the file removed) when that fails.
    QCoro::Task<QString> finish();
    // Removes the file now; for a caller that knows the download failed.
    QCoro::Task<> discard();

    const QString &path() const;

    struct State;

private:
    explicit PartialDownloadFile(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
};

} // namespace quillora
