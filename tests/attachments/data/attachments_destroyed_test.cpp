// The downloader and the attachments scope deleted while a download waits at the server, then
// the answer arrives: the awaiting coroutine must end without touching what was deleted (the
// sanitizers of the test build catch any use of it), and whoever awaits the download gets a
// failure instead of waiting for ever.

#include "core/async/spawn.h"
#include "core/platform/app_paths.h"
#include "destroy_in_flight.h"
#include "download_fixture.h"
#include "features/attachments/data/attachment_clipboard.h"
#include "features/attachments/data/attachment_staging_folder.h"
#include "features/attachments/data/attachment_saver.h"
#include "features/attachments/presentation/attachments_scope.h"
#include "temp_dir.h"

using namespace quillora;
using namespace quillora::test;

namespace {

class AttachmentsDestroyed : public DownloadTest {
protected:
    // Every reply of the test's client has ended. A reply stays counted while its stream is
    // referenced, and the fake clock keeps the callbacks of cancelled time limits (which hold
    // a finished exchange's result) until it next moves: moving it by nothing drops them.
    std::function<bool()> settled()
    {
        return [this] {
            clock.advance(Duration::zero());
            return inner.inFlightCount() == 0;
        };
    }

    TempDir root;
    AppPaths paths = AppPaths::underRoot(root.path());
    std::unique_ptr<AttachmentSaver> saver = createAttachmentSaver(paths, clock);
    AttachmentStagingFolder clipboardCopies{
        PlatformAttachmentClipboard::folderIn(*paths.temporary()), clock};
    PlatformAttachmentClipboard clipboard{&clipboardCopies};
    std::optional<QString> session = QStringLiteral("tok-scope");
};

} // namespace

TEST_F(AttachmentsDestroyed, EachDownloadEndsWithoutTouchingWhatWasDeleted)
{
    files.files.insert(QStringLiteral("doc"), "document bytes");
    storeInStorage(QStringLiteral("far"), {.bytes = "stored bytes"});
    const QString doc = apiPath(QStringLiteral("doc"));
    const QString far = apiPath(QStringLiteral("far"));

    std::unique_ptr<AttachmentDownloader> ownDownloader;
    std::optional<Pending<QByteArray>> fetching;
    const InFlightCase downloads[] = {
        {"a file from the server", doc, 0,
         [&] { fetching.emplace(ownDownloader->fetch(doc, QStringLiteral("tok-1"))); }},
        {"a file the server sends to storage", far, 0,
         [&] { fetching.emplace(ownDownloader->fetch(far, QStringLiteral("tok-1"))); }},
    };
    for (const InFlightCase &c : downloads) {
        SCOPED_TRACE(c.what);
        ownDownloader = std::make_unique<AttachmentDownloader>(server.baseUrl(), client, clock);
        destroyWhileHeld(server, c, [&] { ownDownloader.reset(); }, settled());
        ASSERT_TRUE(fetching->waitDone());
        EXPECT_TRUE(fetching->errorAs<AttachmentDownloadException>());
    }

    // A storage redirect whose body is still arriving when the downloader goes: the next hop
    // must not start from the downloader that is gone.
    {
        SCOPED_TRACE("a storage redirect still arriving");
        storeInStorage(QStringLiteral("hop"), {.status = 302,
                                               .bytes = QByteArray(4096, 'r'),
                                               .pauseAfter = 16,
                                               .headers = {{"Location", "/files/end"}}});
        storage.putBytes(QStringLiteral("/files/end"), "end bytes");
        ownDownloader = std::make_unique<AttachmentDownloader>(server.baseUrl(), client, clock);
        Pending<QByteArray> hopping(
            ownDownloader->fetch(apiPath(QStringLiteral("hop")), QStringLiteral("tok-1")));
        ASSERT_TRUE(runUntil([&] { return storage.pausedCount() == 1; }));
        ownDownloader.reset();
        storage.resume();
        ASSERT_TRUE(hopping.waitDone());
        EXPECT_TRUE(hopping.errorAs<AttachmentDownloadException>());
        EXPECT_EQ(storage.requestCount(QStringLiteral("/files/end")), 0);
        EXPECT_TRUE(runUntil(settled())) << "requests still open";
    }

    std::unique_ptr<AttachmentsScope> scope;
    const auto makeScope = [&] {
        scope = std::make_unique<AttachmentsScope>(downloader, *saver, clipboard,
                                                   [this] { return session; });
    };
    const InFlightCase scoped[] = {
        {"a file to save", doc, 0,
         [&] { scope->save(doc, QStringLiteral("Договор.pdf"), QStringLiteral("application/pdf")); }},
        {"a file to copy", far, 0,
         [&] { scope->copy(far, QStringLiteral("far.txt"), QStringLiteral("text/plain")); }},
        {"a file to read", doc, 0, [&] { spawn(fetchThroughScope(scope.get(), doc)); }},
    };
    for (const InFlightCase &c : scoped) {
        SCOPED_TRACE(c.what);
        downloader.clear();
        makeScope();
        destroyWhileHeld(server, c, [&] { scope.reset(); }, settled());
    }
}
