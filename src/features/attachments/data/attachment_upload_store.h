#pragma once
// The upload tray of one chat. Files come in from the picker, the clipboard, drops and the
// camera; what cannot be sent (empty, over 100 MB, a blocked type, no path) stays as a failed
// entry until cancelled; the rest waits until the person sends. Nobody lists the tray: the
// conversation shows each file as a pending message and takes the tray with `takeForSend`.
//
// With the account's durable attachment queue (the normal road) each accepted file gets its
// attachment identifier at intake and becomes an outbox operation only in `takeForSend`; the
// outbox uploads it. Without a queue the tray uploads the files itself when the send starts
// (grant, PUT, complete, then waiting for the server's processing) and hands over the ready ones.
//
// Made by the home view per opened chat and disposed when the chat closes. Every step after an
// await re-checks that the store still exists, is not disposed and still holds the upload, and
// drops its result otherwise.

#include "core/async/completer.h"
#include "core/net/access_token.h"
#include "core/time/clock.h"
#include "features/attachments/data/durable_attachment_queue.h"
#include "features/attachments/data/platform_dropped_attachments.h"
#include "features/attachments/data/upload_transport.h"
#include "features/attachments/domain/pending_upload.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace quillora {

class AttachmentIntake;
class UploadsApi;

namespace upload_tray_texts {
inline const QString kEmpty = QStringLiteral("Пустой файл отправить нельзя");
inline const QString kTooLarge = QStringLiteral("Файл больше 100 МБ");
inline const QString kBlocked = QStringLiteral("Такой тип файла отправить нельзя");
inline const QString kUnreadable = QStringLiteral("Не удалось прочитать файл");
inline const QString kPrepareFailed = QStringLiteral("Не удалось подготовить файл к отправке");
inline const QString kEnqueueFailed = QStringLiteral("Не удалось поставить файл в очередь");
inline const QString kNoAccount =
    QStringLiteral("Нет соединения с аккаунтом. Попробуйте отправить ещё раз");
inline const QString kNotUploaded = QStringLiteral("Файл не загрузился");
inline const QString kRejected = QStringLiteral("Файл не прошёл проверку безопасности");
inline const QString kStillProcessing = QStringLiteral("Файл ещё обрабатывается на сервере");
} // namespace upload_tray_texts

class AttachmentUploadStore : public QObject {
    Q_OBJECT
    // The composer may send without text while this is true.
    Q_PROPERTY(bool canRequestSend READ canRequestSend NOTIFY changed)

public:
    static constexpr qint64 kMaxBytes = 100'000'000;
    static constexpr Duration kFirstPoll = std::chrono::milliseconds(700);
    static constexpr Duration kLongestPoll = std::chrono::seconds(5);
    static constexpr Duration kGiveUpAfter = std::chrono::seconds(40);

    // Asks the sign-in state to check the session again (after a 401).
    using Revalidate = std::function<QCoro::Task<>()>;

    // What every tray of the application shares.
    struct Collaborators {
        AttachmentIntake &intake;          // the four readers and the private upload folder
        UploadTransportFactory transports; // one storage PUT per direct upload
        Clock &clock;                      // the processing polls of direct uploads
        std::function<QString()> newTrayId; // random version-4 UUIDs (randomClientId)
    };

    // `queue` is the attached account's durable attachment queue, or null for the direct road;
    // the store keeps it (and so the account's outbox) alive. `api` and the collaborators'
    // references outlive the store.
    AttachmentUploadStore(UploadsApi &api, QString chatId,
                          std::shared_ptr<DurableAttachmentQueue> queue, Revalidate revalidate,
                          AccessTokenGetter token, Collaborators collaborators,
                          QObject *parent = nullptr);
    ~AttachmentUploadStore() override;

    // The first rule a picked file breaks, in order: empty, over 100 MB, a blocked type, no path
    // (the size comes first, so an empty SVG is refused as empty). None: it may be sent.
    static std::optional<QString> refusalOf(const PickedFile &file);

    const QString &chatId() const { return m_chatId; }
    bool hasQueue() const { return m_queue != nullptr; }
    // For a tray made before the account's cache attached (a chat opened right after signing
    // in): where the account's queue is found once it is there. The tray takes it at an intake
    // while it holds nothing, so no upload changes road halfway.
    void followAttachedQueue(std::function<std::shared_ptr<DurableAttachmentQueue>()> queue)
    {
        m_attachedQueue = std::move(queue);
    }
    bool isDisposed() const { return m_disposed; }

    // The uploads not taken by a running send, in intake order.
    QList<PendingUpload> uploads() const;
    // Some upload is neither failed nor taken by a running send.
    bool canRequestSend() const;

    // Opens the file picker and takes in what was chosen; a picker failure takes nothing.
    QCoro::Task<> attach(AttachmentKind kind);
    // Whether files were taken from the clipboard (its files, else its picture).
    QCoro::Task<bool> attachFromClipboard();
    // Whether dropped files were taken; reads nothing once disposed, for an empty drop or
    // without a session.
    QCoro::Task<bool> attachDropped(QList<DroppedItem> items);
    // Whether the photograph was taken (as "Фото.png"); nothing is kept once disposed, for
    // empty bytes or without a session.
    QCoro::Task<bool> attachPhotograph(QByteArray bytes);

    // Takes every upload that is not failed and not already being sent, and gives the ones to
    // put into messages, in tray order. With a queue each becomes an outbox operation (its
    // attachment carries the operation's identifier and "/v1/attachments/<id>/download");
    // without one, the uploads run now and only those that end ready are given. What is given
    // leaves the tray; failures stay in it with their error.
    QCoro::Task<QList<PendingUpload>> takeForSend();

    // Removes an upload: its running PUT stops, its preparation or operation is let go and a
    // copy the client made of its file is deleted. An unknown id changes nothing.
    Q_INVOKABLE void cancel(const QString &clientId);
    // Stops everything, lets every file in the tray go and wakes a waiting send (which then
    // gives nothing). Nothing notifies afterwards.
    void dispose();

signals:
    void changed();

private:
    bool takeIn(QList<PickedFile> files);
    void prepare(const QString &clientId, const PickedFile &file);
    QCoro::Task<QList<PendingUpload>> takeQueued(QStringList ids);
    QCoro::Task<QList<PendingUpload>> takeDirect(QStringList ids);
    // attachment_upload_store_direct.cpp
    QCoro::Task<> uploadDirect(QString clientId);
    QCoro::Task<> runDirect(QString clientId, QString token);
    QCoro::Task<std::optional<Attachment>> waitForProcessing(QString clientId,
                                                             Attachment attachment, QString token);
    void finishProcessed(const QString &clientId, const Attachment &attachment);
    void forgetTransport(const QString &clientId, const std::shared_ptr<UploadTransport> &transport);

    const PendingUpload *find(const QString &clientId) const;
    bool update(const QString &clientId, const PendingUpload::Changes &changes);
    void fail(const QString &clientId, const QString &error, bool retryable);
    void notify();
    void wakeWaiters();
    void releaseFile(const PickedFile &file);
    void releasePreparation(const QString &clientId);
    bool wantsAnotherWake(const QStringList &ids) const;

    UploadsApi &m_api;
    QString m_chatId;
    std::shared_ptr<DurableAttachmentQueue> m_queue;
    std::function<std::shared_ptr<DurableAttachmentQueue>()> m_attachedQueue;
    Revalidate m_revalidate;
    AccessTokenGetter m_token;
    AttachmentIntake &m_intake;
    UploadTransportFactory m_transportFactory;
    Clock &m_clock;
    std::function<QString()> m_newTrayId;

    QList<PendingUpload> m_uploads;
    QSet<QString> m_taking;
    std::vector<Completer<>> m_sendWaiters;
    QHash<QString, PreparedDurableAttachment> m_preparations;
    QHash<QString, std::shared_ptr<UploadTransport>> m_running;
    bool m_disposed = false;
};

} // namespace quillora
