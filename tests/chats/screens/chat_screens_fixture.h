#pragma once
// The chat management screens' view models over real parts: the chats client and the
// attachment downloader against the loopback workspace server (and its storage on another
// origin), the real saver into a temporary folder, the fake clock, a realtime connection that
// never opens, and the scripted overlays.

#include "api_fixture.h"
#include "core/platform/app_paths.h"
#include "fake_overlays.h"
#include "fake_server_attachments.h"
#include "fake_server_chats.h"
#include "features/attachments/data/attachment_clipboard.h"
#include "features/attachments/data/attachment_staging_folder.h"
#include "features/attachments/data/attachment_downloader.h"
#include "features/attachments/data/attachment_saver.h"
#include "features/attachments/presentation/attachments_scope.h"
#include "features/chats/data/http_chats_api.h"
#include "stores_fixture.h"
#include "temp_dir.h"

namespace quillora::test {

class ChatScreensTest : public ApiFixture {
protected:
    void TearDown() override
    {
        realtime->dispose();
        settle();
    }

    std::function<std::optional<QString>()> tokenGetter()
    {
        return [this] { return std::optional<QString>(token); };
    }
    static std::function<QCoro::Task<>()> noRevalidation()
    {
        return []() -> QCoro::Task<> { co_return; };
    }
    // Requests whose path is exactly `path`.
    int requestsTo(const QString &path) const
    {
        int count = 0;
        for (const FakeRequest &request : server.requests())
            count += request.path == path ? 1 : 0;
        return count;
    }

    FakeStorageServer storage;
    FakeChatsState &chats = installChatsRoutes(server, clock);
    FakeAttachmentsState &files = installAttachmentRoutes(server, &storage);
    HttpChatsApi api{server.baseUrl(), client, clock};
    std::unique_ptr<RealtimeConnection> realtime = idleConnection(clock);
    AttachmentDownloader downloader{server.baseUrl(), client, clock};
    TempDir root;
    AppPaths paths = AppPaths::underRoot(root.path());
    std::unique_ptr<AttachmentSaver> saver = createAttachmentSaver(paths, clock);
    AttachmentStagingFolder clipboardCopies{
        PlatformAttachmentClipboard::folderIn(*paths.temporary()), clock};
    PlatformAttachmentClipboard clipboard{&clipboardCopies};
    AttachmentsScope scope{downloader, *saver, clipboard, tokenGetter()};
    FakeOverlays overlays;
};

} // namespace quillora::test
