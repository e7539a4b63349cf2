#pragma once
// The upload tray against real parts: the durable upload road of DurableAttachmentFixture (cache
// file, outbox, fake server with the uploads routes, fake storage, real HTTP client and
// transport, fake clock), the real intake readers over the fixture's private upload folder, and
// a scripted file dialog.

#include "core/identity/random_client_id.h"
#include "durable_attachment_fixture.h"
#include "features/attachments/data/attachment_intake.h"
#include "features/attachments/data/attachment_upload_store.h"
#include "scripted_file_dialog.h"

#include <QDir>

#include <deque>
#include <exception>

namespace quillora::test {

class UploadTrayFixture : public DurableAttachmentFixture {
public:
    std::unique_ptr<AttachmentUploadStore> makeTray(bool withQueue,
                                                    UploadTransportFactory transports = {},
                                                    DurableAttachmentQueue *otherQueue = nullptr)
    {
        std::shared_ptr<DurableAttachmentQueue> shared;
        if (withQueue) {
            // Not owned: the fixture tears the queue down with the outbox.
            DurableAttachmentQueue *raw = otherQueue ? otherQueue : queue.get();
            shared = std::shared_ptr<DurableAttachmentQueue>(raw, [](DurableAttachmentQueue *) {});
        }
        AttachmentUploadStore::Revalidate revalidate = [this]() -> QCoro::Task<> {
            ++revalidations;
            co_return;
        };
        return std::make_unique<AttachmentUploadStore>(
            api, QStringLiteral("c1"), shared, revalidate, [this] { return token; },
            AttachmentUploadStore::Collaborators{
                intake, transports ? transports : QtUploadTransport::factory(clock), clock,
                [] { return randomClientId(); }});
    }

    // Drops files written into the test's folder; gives whether the tray took them.
    bool drop(AttachmentUploadStore &tray, const QList<PickedFile> &files)
    {
        QList<DroppedItem> items;
        for (const PickedFile &file : files)
            items.append({file.locator, std::nullopt});
        return test::waitFor(tray.attachDropped(items));
    }

    QStringList stagedFiles() const { return QDir(staging.path()).entryList(QDir::Files); }

    QList<DurableOutboxOperation> operations()
    {
        return test::waitFor(store->list(partition));
    }

    ScriptedFileDialog dialogs;
    AttachmentIntake intake{dialogs, &staging};
    int revalidations = 0;
};

} // namespace quillora::test
