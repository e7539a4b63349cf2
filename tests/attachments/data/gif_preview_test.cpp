/*
 * Checks how a GIF preview item fetches, decodes and plays its picture. The fixture installs the
 * downloader into a QML engine and takes the item through the steps of QML creation by hand; a
 * test sets a source, completes the item and waits until it is ready. The fake server's list of
 * requests shows what was fetched and with which headers.
 */
#include "api_fixture.h"
#include "fake_server_gifs.h"
#include "features/attachments/data/attachment_downloader.h"
#include "features/attachments/presentation/gif_preview_item.h"
#include "generated_gifs.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlParserStatus>

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;

namespace {

class GifPreviewTest : public ApiFixture {
protected:
    void SetUp() override
    {
        installGifPreviews(engine, &downloader);
        // An object created in C++ has no QML context. Without this one the item could not be
        // traced to the engine that carries the downloader.
        QQmlEngine::setContextForObject(&item, engine.rootContext());
        item.setSize(QSizeF(80, 60));
        // QML calls classBegin before it sets properties and componentComplete after them. Each
        // test calls the second itself, and so decides whether the source comes before or after
        // completion.
        status().classBegin();
    }

    // The item as QML's engine sees it while it creates it.
    QQmlParserStatus &status() { return item; }

    int pictureRequests() const { return server.requestCount(QStringLiteral("/media/gifs/*")); }

    FakeGifsState &gifs = installGifRoutes(server);
    AttachmentDownloader downloader{server.baseUrl(), client, clock};
    // The item is destroyed before its engine, and the engine before the downloader installed in
    // it.
    QQmlEngine engine;
    GifPreviewItem item;
};

} // namespace

TEST(GifPreviewDecodeTest, GeneratedGifsDecodeFrameByFrameAtTheDrawnSize)
{
    const QByteArray bytes = generateAnimatedGif(7, 40, 30, 5);
    ASSERT_TRUE(bytes.startsWith("GIF89a"));
    const GifFrames frames = GifPreviewItem::decode(bytes, QSize(20, 15));
    // Must stop the test on a mismatch, because the lines below index into the frames.
    ASSERT_EQ(frames.images.size(), 5u);
    EXPECT_EQ(frames.images[0].size(), QSize(20, 15));
    EXPECT_EQ(frames.delaysMs[0], 100);
    // Moving shapes: the frames differ.
    EXPECT_NE(frames.images[0], frames.images[2]);

    // Bytes that are no picture give an empty result, which a caller can test for without handling
    // an error.
    EXPECT_TRUE(GifPreviewItem::decode(QByteArray("not a picture"), QSize(20, 15)).images.empty());
}

TEST_F(GifPreviewTest, LoadsThroughTheDownloaderWithoutCredentialsAndPlaysOnlyWhileShown)
{
    seedGeneratedGifs(server, gifs, 1, {}, 4);
    item.setSource(QString::fromStdString(gifs.items[0]["previewUrl"].get<std::string>()));
    status().componentComplete();
    ASSERT_TRUE(runUntil([&] { return item.ready(); }));
    // Exactly one request: setting the source and then completing the item must not start two
    // loads.
    EXPECT_EQ(pictureRequests(), 1);
    const FakeRequest &request = server.requests().constLast();
    // The picture comes from the workspace server itself, so even a preview from the same origin
    // goes without the session's token.
    EXPECT_TRUE(request.header("Authorization").isEmpty());
    EXPECT_EQ(item.currentFrame(), 0);
    EXPECT_TRUE(item.animating());
    // The count is shared by all items of the process, so it also relies on items of earlier tests
    // having left it.
    EXPECT_EQ(GifPreviewItem::animatingCount(), 1);

    item.setPlaying(false);
    EXPECT_FALSE(item.animating());
    item.setPlaying(true);
    EXPECT_TRUE(item.animating());
    // Playing is still switched on here; being hidden is enough to stop the animation and to leave
    // the shared count.
    item.setVisible(false);
    EXPECT_FALSE(item.animating());
    EXPECT_EQ(GifPreviewItem::animatingCount(), 0);
}

TEST_F(GifPreviewTest, AddressesOtherThanTheWebAreNeverFetched)
{
    status().componentComplete();
    const char *addresses[] = {"file:///etc/passwd", "qrc:/assets/branding/klipy-powered-dark.svg",
                               "//server/share/a.gif", "https:///no-host.gif", "data:image/gif;base64,R0lG"};
    for (const char *address : addresses) {
        SCOPED_TRACE(address);
        item.setSource(QString::fromLatin1(address));
        drain();
        // Covers the local addresses, which would not show up among the server's requests if they
        // were loaded.
        EXPECT_FALSE(item.ready());
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(GifPreviewTest, AFailedOrChangedSourceLeavesOnlyTheBackground)
{
    seedGeneratedGifs(server, gifs, 2);
    status().componentComplete();
    item.setSource(server.baseUrl().toString() + QStringLiteral("/media/gifs/missing.gif"));
    ASSERT_TRUE(runUntil([&] { return pictureRequests() == 1; }));
    // The request has been counted, but its answer may still be on the way. Without this the check
    // could pass before the failure is handled.
    drain();
    EXPECT_FALSE(item.ready());

    item.setSource(QString::fromStdString(gifs.items[0]["previewUrl"].get<std::string>()));
    ASSERT_TRUE(runUntil([&] { return item.ready(); }));
    item.setSource(QStringLiteral("file:///tmp/x.gif"));
    // Checked without waiting: the old frames must go as soon as the source changes, even if the
    // new address is refused. The current frame is -1 while there are none.
    EXPECT_FALSE(item.ready());
    EXPECT_EQ(item.currentFrame(), -1);
}
