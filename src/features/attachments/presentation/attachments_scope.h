#pragma once
// The application-wide attachment services that screens reach: the downloader, the saver, the
// clipboard copy and the current session's token. The composition root makes one and hands it
// to view models; QML reaches it through the App singleton.
//
// Every reader that downloads follows one rule: read the token just before the download, and
// with no scope or no token fail at once with "Файл недоступен" instead of asking the
// downloader. `fetch` (and the free function below, for readers that may have no scope) does
// exactly that.

#include "features/attachments/data/attachment_file_exceptions.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quillora {

class AttachmentDownloader;
class AttachmentSaver;
class AttachmentClipboard;

class AttachmentsScope : public QObject {
    Q_OBJECT

public:
    using TokenGetter = std::function<std::optional<QString>()>;

    AttachmentsScope(AttachmentDownloader &downloader, AttachmentSaver &saver,
                     AttachmentClipboard &clipboard, TokenGetter token,
                     QObject *parent = nullptr);

    AttachmentDownloader &downloader() const { return m_downloader; }
    AttachmentSaver &saver() const { return m_saver; }
    AttachmentClipboard &clipboard() const { return m_clipboard; }
    // The current session's access token; none when signed out.
    std::optional<QString> token() const;

    // The bytes of `url` with the current token; "Файл недоступен" without one.
    QCoro::Task<QByteArray> fetch(QString url) const;
    // Streams the file into the save folder and gives it its name; gives the saved file's path.
    // The cache of shown files is not used: the body never sits in memory whole.
    QCoro::Task<QString> fetchAndSave(QString url, QString fileName, QString mimeType) const;
    // Fetches and puts the file on the clipboard.
    QCoro::Task<> fetchAndCopy(QString url, QString fileName, QString mimeType) const;

    // For QML: the same, reported by the signals below. Failures carry the Russian text to show.
    Q_INVOKABLE void save(const QString &url, const QString &fileName, const QString &mimeType);
    Q_INVOKABLE void copy(const QString &url, const QString &fileName, const QString &mimeType);

signals:
    void saved(const QString &url, const QString &path);
    void copied(const QString &url);
    void failed(const QString &url, const QString &message);

private:
    AttachmentDownloader &m_downloader;
    AttachmentSaver &m_saver;
    AttachmentClipboard &m_clipboard;
    TokenGetter m_token;
};

// The reader's rule for a scope that may be missing.
QCoro::Task<QByteArray> fetchThroughScope(const AttachmentsScope *scope, QString url);
// The same rule for a save: the file streams to disk through `fetchAndSave`; its saved path.
QCoro::Task<QString> saveThroughScope(const AttachmentsScope *scope, QString url, QString fileName,
                                      QString mimeType);

} // namespace quillora
