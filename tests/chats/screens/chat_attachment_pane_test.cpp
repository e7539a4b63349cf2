// The attachment pane's view model over a chat's catalogue on the fake server: the body it
// chooses, the grid's columns, paging, the one fetch per tile and what a refusal means, and the
// file rows' saves.

#include "chat_screens_fixture.h"
#include "features/chats/data/chat_attachment_store.h"
#include "features/attachments/presentation/attachment_image_provider.h"
#include "features/chats/presentation/chat_attachment_pane_view_model.h"

#include <QFileInfo>

using namespace quillora;
using namespace quillora::test;

namespace {

// Drives the attachment pane's view model against entries seeded in chat g1 on the fake server and
// reads back its body, rows and roles. A fixture test seeds first, then calls open(), which builds
// a store and a pane over it, then showFirstPage(), which runs the event loop until the body
// leaves "loading"; scrolls, taps and saves come after that. Answers arrive asynchronously, so a
// test waits for a condition with runUntil, or calls settle() before asserting that something did
// not happen. The AttachmentPaneRules cases need no server and call static functions with
// hand-made values.
class AttachmentPaneTest : public ChatScreensTest {
protected:
    // The id "g1" has to agree with the one in addPicture() and open(), or the pane would read a
    // chat that holds none of the seeded entries.
    void SetUp() override
    {
        chats.addChat("g1", "group", "Команда", {{"u1", "Анна", "owner"}, {"u2", "Борис"}});
    }
    // The pane goes before the store it was built over, and the base class comes last because it
    // disposes the realtime connection the store was given. The store is null if a test never
    // built one, hence the check before dispose().
    void TearDown() override
    {
        pane.reset();
        if (store)
            store->dispose();
        store.reset();
        ChatScreensTest::TearDown();
    }
    // A picture the server serves itself.
    void addPicture(const QString &id, bool served = true)
    {
        // The pending preview sends the tile to the picture's own download address, which is the
        // path the tile tests count. The assignment writes through to the stored entry, because
        // the call returns a reference to it.
        chats.addAttachment("g1", "media", id, id + ".png", "image/png")["previewStatus"] = "pending";
        // With `served` false the entry is still listed, but the server has no bytes for its id,
        // so a download is answered with 404 unless a test points the id at the storage.
        if (served)
            files.files.insert(id, QByteArray("picture of ") + id.toUtf8());
    }
    ChatAttachmentPaneViewModel &open(ChatAttachmentCategory category)
    {
        store = std::make_unique<ChatAttachmentStore>(
            "g1", api, [] {}, noRevalidation(), *realtime, tokenGetter());
        pane = std::make_unique<ChatAttachmentPaneViewModel>(
            *store, category, &scope, &overlays,
            [this](ChatAttachmentEntry entry) -> QCoro::Task<> {
                // Records the taps that reached the opener, in order, so a test can tell a dropped
                // tap from an opened one.
                opened << entry.attachmentId;
                co_return;
            },
            [](const QString &) {}, QTimeZone::utc());
        return *pane;
    }
    // ASSERT_TRUE needs a function returning void, and on a timeout it leaves this helper only,
    // not the test that called it.
    void showFirstPage()
    {
        pane->shown();
        ASSERT_TRUE(runUntil([&] { return pane->body() != u"loading"; }));
    }
    QStringList ids() const { return column(pane->model(), ChatAttachmentsModel::AttachmentIdRole); }
    QString roleOf(const QString &id, int role) const
    {
        const int row = static_cast<int>(ids().indexOf(id));
        return row < 0 ? QStringLiteral("<none>") : pane->model().index(row).data(role).toString();
    }

    // Declared before the pane: members are destroyed in reverse order, so the pane would go first
    // here as well.
    std::unique_ptr<ChatAttachmentStore> store;
    std::unique_ptr<ChatAttachmentPaneViewModel> pane;
    QStringList opened;
};

} // namespace

TEST(AttachmentPaneRules, ColumnsFollowTheWidthBetweenTwoAndEight)
{
    // The pairs agree with the number of whole 140-wide tiles in the width, held between 2 and 8:
    // 790 / 140 is 5.6 and gives 5, 279 gives 1 and is raised to 2, 2400 gives 17 and is cut to 8.
    // 1119 and 1120 sit on either side of the last step.
    const std::pair<double, int> cases[] = {
        {0, 2}, {279, 2}, {420, 3}, {790, 5}, {1119, 7}, {1120, 8}, {2400, 8},
    };
    for (const auto &[width, columns] : cases)
        EXPECT_EQ(ChatAttachmentPaneViewModel::columnsFor(width), columns) << width;
}

TEST(AttachmentPaneRules, ATileFetchesTheReadyPreviewElseAPicturesFileAndAVideoNothing)
{
    auto entry = [](const char *mime, PreviewStatus status, std::optional<QString> preview) {
        ChatAttachmentEntry e;
        e.attachmentId = QStringLiteral("a");
        e.mimeType = QString::fromLatin1(mime);
        e.downloadUrl = QStringLiteral("/v1/attachments/a/download");
        e.previewStatus = status;
        e.previewUrl = std::move(preview);
        return e;
    };
    const QString preview = QStringLiteral("/v1/attachments/a/preview");
    struct Case {
        const char *name;
        ChatAttachmentEntry entry;
        std::optional<QString> address;
    };
    // The pending picture and the failed video carry a preview address on purpose: the status
    // decides, not the presence of an address. The third case is the reverse, ready but with no
    // address, and also falls back to the file. std::nullopt expects no fetch at all.
    const Case cases[] = {
        {"picture with a ready preview", entry("image/png", PreviewStatus::ready, preview), preview},
        {"picture with a pending preview", entry("image/png", PreviewStatus::pending, preview),
         QStringLiteral("/v1/attachments/a/download")},
        {"picture ready without an address", entry("image/jpeg", PreviewStatus::ready, std::nullopt),
         QStringLiteral("/v1/attachments/a/download")},
        {"video with a ready preview", entry("video/mp4", PreviewStatus::ready, preview), preview},
        {"video without a ready preview", entry("video/mp4", PreviewStatus::failed, preview), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChatAttachmentPaneViewModel::thumbnailAddress(c.entry), c.address) << c.name;
}

TEST_F(AttachmentPaneTest, AnEmptyCatalogueSettlesOnItsTabsText)
{
    struct Case {
        ChatAttachmentCategory category;
        const char *text;
    };
    // Nothing is seeded, so each tab's read succeeds with no entries and must end in "empty"
    // rather than "error".
    for (const Case &c : {Case{ChatAttachmentCategory::media, "Здесь пока нет фотографий и видео"},
                          Case{ChatAttachmentCategory::files, "Здесь пока нет файлов"}}) {
        open(c.category);
        // Nothing is read before the pane is shown.
        EXPECT_EQ(pane->body(), "loading");
        showFirstPage();
        EXPECT_EQ(pane->body(), "empty");
        EXPECT_EQ(pane->emptyText(), QString::fromUtf8(c.text));
        EXPECT_EQ(pane->footNote(), "");
    }
}

TEST_F(AttachmentPaneTest, AFailedFirstPageOffersARetryThatReadsFromTheStart)
{
    addPicture("a1");
    open(ChatAttachmentCategory::media);
    // Only the next request fails, so the first page meets the 500 and the read started by retry()
    // is answered normally.
    server.failNext("/v1/chats/g1/attachments", 500);
    showFirstPage();
    EXPECT_EQ(pane->body(), "error");
    EXPECT_FALSE(pane->errorText().isEmpty());
    pane->retry();
    ASSERT_TRUE(runUntil([&] { return pane->body() == u"items"; }));
    EXPECT_EQ(ids(), QStringList{"a1"});
}

TEST_F(AttachmentPaneTest, PagingStartsSixHundredPixelsBeforeTheEndOnce)
{
    // 35 entries make two pages, 30 and then 5. The ids are padded to two digits, a01 to a35.
    for (int i = 1; i <= 35; ++i)
        addPicture(QStringLiteral("a%1").arg(i, 2, 10, QChar(u'0')));
    open(ChatAttachmentCategory::media);
    showFirstPage();
    ASSERT_EQ(ids().size(), 30);
    // Forgets the first page's request, so the counts below are about the second page alone.
    server.clearRequests();
    pane->scrolled(100, 2000); // far from the end
    settle();
    EXPECT_EQ(requestsTo("/v1/chats/g1/attachments"), 0);
    // Keeps the second page's read unfinished, so the next scroll surely falls inside it and the
    // "loadingMore" note can be seen.
    server.hold("/v1/chats/g1/attachments");
    // 2000 - 1400 leaves exactly 600, so the threshold itself already counts. The second call
    // leaves 500 and would ask again if the running read did not hold it back.
    pane->scrolled(1400, 2000);
    pane->scrolled(1500, 2000); // while the page is read
    ASSERT_TRUE(server.waitForHeld(1, "/v1/chats/g1/attachments"));
    EXPECT_EQ(pane->footNote(), "loadingMore");
    server.release();
    ASSERT_TRUE(runUntil([&] { return ids().size() == 35; }));
    EXPECT_EQ(requestsTo("/v1/chats/g1/attachments"), 1);
    EXPECT_EQ(pane->footNote(), "");
}

TEST_F(AttachmentPaneTest, ATileFetchesOnceAndShowsItsPicture)
{
    addPicture("a1");
    open(ChatAttachmentCategory::media);
    showFirstPage();
    pane->tileShown("a1");
    ASSERT_TRUE(runUntil([&] { return !roleOf("a1", ChatAttachmentPaneModel::ThumbnailRole).isEmpty(); }));
    // The role holds an image source made from the address that was fetched, here the download, as
    // the preview is pending.
    EXPECT_EQ(roleOf("a1", ChatAttachmentPaneModel::ThumbnailRole),
              attachmentImageSource("/v1/attachments/a1/download").toString());
    // A recycled delegate showing the tile again fetches nothing.
    pane->tileShown("a1");
    settle();
    EXPECT_EQ(requestsTo("/v1/attachments/a1/download"), 1);
}

TEST_F(AttachmentPaneTest, TheServersNotFoundDropsTheEntryForGoodButTheStoragesRefusalDoesNot)
{
    for (int i = 1; i <= 35; ++i)
        addPicture(QStringLiteral("a%1").arg(i, 2, 10, QChar(u'0')), i != 5 && i != 6);
    // a05: unknown to the server (404); a06: the storage refuses the signed address (403).
    storage.put("/files/a06", {.status = 403, .bytes = "expired"});
    // Sends the download of a06 on to the storage, so its refusal comes from there and not from
    // the server itself.
    files.stored.insert("a06", "/files/a06");
    open(ChatAttachmentCategory::media);
    showFirstPage();
    pane->tileShown("a05");
    pane->tileShown("a06");
    ASSERT_TRUE(runUntil([&] { return !ids().contains("a05"); }));
    // Only a05's answer has been waited for; a06's may come later and has to be in before its row
    // is checked.
    settle();
    EXPECT_TRUE(ids().contains("a06"));
    EXPECT_EQ(roleOf("a06", ChatAttachmentPaneModel::ThumbnailRole), "");
    // The next page does not bring the dropped entry back.
    pane->scrolled(2000, 2000);
    // 30 - 1 + 5 = 34: the first page without a05, plus the second page.
    ASSERT_TRUE(runUntil([&] { return ids().size() == 34; }));
    EXPECT_FALSE(ids().contains("a05"));
}

TEST_F(AttachmentPaneTest, AVideoWithoutAReadyPreviewFetchesNothingAndShowsItsDuration)
{
    Json &video = chats.addAttachment("g1", "media", "v1", "Отпуск.mp4", "video/mp4");
    video["previewStatus"] = "pending";
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds, shown as "1:02:05" with the minutes padded
    // after the hour.
    video["durationMs"] = 3'725'000;
    Json &clip = chats.addAttachment("g1", "media", "v2", "Клип.mp4", "video/mp4");
    clip["previewStatus"] = "failed";
    // 65 seconds have no hour part, so the minutes lead unpadded: "1:05".
    clip["durationMs"] = 65'000;
    open(ChatAttachmentCategory::media);
    showFirstPage();
    pane->tileShown("v1");
    pane->tileShown("v2");
    settle();
    EXPECT_EQ(requestsTo("/v1/attachments/v1/download"), 0);
    EXPECT_EQ(requestsTo("/v1/attachments/v2/download"), 0);
    EXPECT_EQ(roleOf("v1", ChatAttachmentsModel::DurationRole), "1:02:05");
    EXPECT_EQ(roleOf("v2", ChatAttachmentsModel::DurationRole), "1:05");
    EXPECT_EQ(roleOf("v1", ChatAttachmentsModel::VideoRole), "true");
}

TEST_F(AttachmentPaneTest, TappingOpensPicturesAndVideosOnly)
{
    addPicture("a1");
    chats.addAttachment("g1", "media", "v1", "Клип.mp4", "video/mp4");
    open(ChatAttachmentCategory::media);
    showFirstPage();
    // This is the view model's open(), a tap on a tile, not the fixture's helper of the same name.
    pane->open("a1");
    pane->open("v1");
    // An id the catalogue does not hold: the tap is dropped and the opener is not called.
    pane->open("nothing");
    settle();
    EXPECT_EQ(opened, (QStringList{"a1", "v1"}));
}

TEST(AttachmentPaneRules, AFileRowsSubtitleNamesSizeAuthorAndDate)
{
    ChatAttachmentEntry entry;
    // 12800 / 1024 = 12.5, written with a decimal comma as "12,5 КБ".
    entry.byteSize = 12'800;
    entry.messageCreatedAt = *parseIso8601("2026-02-03T10:00:00Z");
    const QTimeZone utc = QTimeZone::utc();
    // With no author the separator goes too, so no empty part is left between the size and the
    // date.
    EXPECT_EQ(ChatAttachmentPaneModel::subtitle(entry, utc), "12,5 КБ · 03.02.2026");
    entry.authorName = QStringLiteral("Борис");
    EXPECT_EQ(ChatAttachmentPaneModel::subtitle(entry, utc), "12,5 КБ · Борис · 03.02.2026");
}

TEST_F(AttachmentPaneTest, TwoQuickTapsSaveOnceAndTheToastNamesTheFile)
{
    chats.addAttachment("g1", "files", "f1", "Отчёт.pdf", "application/pdf");
    files.files.insert("f1", "report bytes");
    open(ChatAttachmentCategory::files);
    showFirstPage();
    // Holds the first save in flight, so the second tap meets a row that is still saving and
    // starts no second download.
    server.hold("/v1/attachments/f1/download");
    pane->save("f1");
    pane->save("f1");
    ASSERT_TRUE(server.waitForHeld(1, "/v1/attachments/f1/download"));
    EXPECT_EQ(roleOf("f1", ChatAttachmentPaneModel::SavingRole), "true");
    server.release();
    ASSERT_TRUE(runUntil([&] { return roleOf("f1", ChatAttachmentPaneModel::SavingRole) == u"false"; }));
    EXPECT_EQ(requestsTo("/v1/attachments/f1/download"), 1);
    // Waited for on its own, since the row leaving its saving state does not promise that the
    // toast is already up.
    ASSERT_TRUE(runUntil([&] { return overlays.lastToast() != nullptr; }));
    EXPECT_TRUE(overlays.lastToast()->message.startsWith(QStringLiteral("Файл сохранён: Отчёт")));
    EXPECT_EQ(overlays.lastToast()->action.label, "Показать в папке");
    EXPECT_EQ(roleOf("f1", ChatAttachmentPaneModel::RowErrorRole), "");
}

TEST_F(AttachmentPaneTest, AFailedSaveShowsItsErrorAndAGoneFileLeavesTheList)
{
    chats.addAttachment("g1", "files", "f1", "Отчёт.pdf", "application/pdf");
    chats.addAttachment("g1", "files", "f2", "Смета.xlsx", "application/vnd.ms-excel");
    files.files.insert("f1", "report bytes");
    open(ChatAttachmentCategory::files);
    showFirstPage();
    server.failNext("/v1/attachments/f1/download", 500);
    pane->save("f1");
    ASSERT_TRUE(runUntil([&] { return !roleOf("f1", ChatAttachmentPaneModel::RowErrorRole).isEmpty(); }));
    EXPECT_EQ(roleOf("f1", ChatAttachmentPaneModel::RowErrorRole), "Не удалось загрузить файл");
    // The next tap clears the line while it saves again.
    server.hold("/v1/attachments/f1/download");
    pane->save("f1");
    // Read without running the event loop in between, so the old error has to be cleared within
    // save() itself, before any answer.
    EXPECT_EQ(roleOf("f1", ChatAttachmentPaneModel::RowErrorRole), "");
    server.release();
    ASSERT_TRUE(runUntil([&] { return roleOf("f1", ChatAttachmentPaneModel::SavingRole) == u"false"; }));
    // f2 is unknown to the server: gone.
    pane->save("f2");
    ASSERT_TRUE(runUntil([&] { return !ids().contains("f2"); }));
}

TEST_F(AttachmentPaneTest, WithoutTheAttachmentServicesNothingIsSaved)
{
    chats.addAttachment("g1", "files", "f1", "Отчёт.pdf", "application/pdf");
    store = std::make_unique<ChatAttachmentStore>("g1", api, [] {}, noRevalidation(), *realtime,
                                                  tokenGetter());
    // Built by hand because open() passes the scope; here the scope and both callbacks are null,
    // and canSave() must report it.
    pane = std::make_unique<ChatAttachmentPaneViewModel>(*store, ChatAttachmentCategory::files,
                                                         nullptr, &overlays, nullptr, nullptr,
                                                         QTimeZone::utc());
    EXPECT_FALSE(pane->canSave());
    showFirstPage();
    // Called although canSave() is false: the save must send nothing even when a view asks for it.
    pane->save("f1");
    settle();
    EXPECT_EQ(requestsTo("/v1/attachments/f1/download"), 0);
}
