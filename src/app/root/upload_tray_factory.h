#pragma once
// Builds the upload tray of a chat from what the composition root holds at that moment: the
// uploads client of the uploads scope, the attached account's durable attachment queue (none:
// the tray uploads by itself), the sign-in state's revalidation and current token, and the
// application's intake readers. The home view asks for one tray per opened chat and disposes it
// when the chat closes; a tray keeps the account's outbox alive while it lives.

#include <QObject>
#include <QString>

#include <memory>

namespace quillora {

class AttachmentIntake;
class AttachmentUploadStore;
class QuilloraApp;

class UploadTrayFactory {
public:
    // `root` and `intake` outlive the factory and every tray it makes.
    UploadTrayFactory(QuilloraApp &root, AttachmentIntake &intake);

    // Null when no uploads client is reachable.
    std::unique_ptr<AttachmentUploadStore> create(const QString &chatId,
                                                  QObject *parent = nullptr) const;

private:
    QuilloraApp &m_root;
    AttachmentIntake &m_intake;
};

} // namespace quillora
