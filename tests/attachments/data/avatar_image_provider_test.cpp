// Stored avatar pictures for QML: fetched through the attachments scope's rule with the
// session's token, one download per address in flight, cached bytes used again, and every
// failure a quiet empty picture.

#include "core/platform/app_paths.h"
#include "download_fixture.h"
#include "ui/kit/avatar_rules.h"
#include "features/attachments/data/attachment_clipboard.h"
#include "features/attachments/data/attachment_staging_folder.h"
#include "features/attachments/data/attachment_saver.h"
#include "features/attachments/presentation/attachments_scope.h"
#include "features/attachments/presentation/avatar_image_provider.h"
#include "picture_bytes.h"
#include "temp_dir.h"

#include <QCoreApplication>
#include <QQuickImageResponse>
#include <QQuickTextureFactory>

using namespace quillora;
using namespace quillora::test;

namespace {

// One request to the provider, watched from its creation on.
class Asked {
public:
    Asked(AvatarImageProvider &provider, const QString &id, QSize size)
        : m_response(provider.requestImageResponse(id, size))
    {
        // Queued: the provider finishes from the thread pool, as it does for Qt's reader.
        QObject::connect(m_response.get(), &QQuickImageResponse::finished, &m_context,
                         [this] { m_finished = true; }, Qt::QueuedConnection);
    }
    QQuickImageResponse &response() { return *m_response; }
    // Waits for the answer: the picture, or a null image.
    QImage picture()
    {
        EXPECT_TRUE(runUntil([this] { return m_finished; }, 20'000));
        EXPECT_TRUE(m_response->errorString().isEmpty());
        std::unique_ptr<QQuickTextureFactory> texture(m_response->textureFactory());
        return texture ? texture->image() : QImage();
    }

private:
    std::unique_ptr<QQuickImageResponse> m_response;
    QObject m_context;
    bool m_finished = false;
};

class AvatarProviderTest : public DownloadTest {
protected:
    QImage request(AvatarImageProvider &provider, const QString &url, QSize size = {40, 40})
    {
        return Asked(provider, idOf(url), size).picture();
    }
    static QString idOf(const QString &url)
    {
        return avatarImageSource(url).toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1);
    }

    TempDir root;
    AppPaths paths = AppPaths::underRoot(root.path());
    std::unique_ptr<AttachmentSaver> saver = createAttachmentSaver(paths, clock);
    AttachmentStagingFolder clipboardCopies{
        PlatformAttachmentClipboard::folderIn(*paths.temporary()), clock};
    PlatformAttachmentClipboard clipboard{&clipboardCopies};
    std::optional<QString> session = QStringLiteral("tok-avatar");
    AttachmentsScope scope{downloader, *saver, clipboard, [this] { return session; }};
    AvatarImageProvider provider{&scope};
};

} // namespace

TEST_F(AvatarProviderTest, DrawsThePictureAsACircleOfTheRequestedSize)
{
    files.files.insert(QStringLiteral("a1"), pngBytes(120, 80));
    const QImage picture = request(provider, apiPath(QStringLiteral("a1")), {48, 48});
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(48, 48));
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
    EXPECT_EQ(picture.pixelColor(24, 24).rgb(), QColor(Qt::darkCyan).rgb());
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.lastRequest()->header("Authorization"), "Bearer tok-avatar");
}

TEST_F(AvatarProviderTest, OneDownloadForEveryRequestOfAnAddressInFlight)
{
    files.files.insert(QStringLiteral("a1"), pngBytes(64, 64));
    const QString url = apiPath(QStringLiteral("a1"));
    Asked first(provider, idOf(url), {40, 40});
    Asked second(provider, idOf(url), {80, 80});
    EXPECT_EQ(first.picture().size(), QSize(40, 40));
    EXPECT_EQ(second.picture().size(), QSize(80, 80));
    EXPECT_EQ(server.requestCount(url), 1);
    // Later, at yet another size: the cached bytes, no request.
    EXPECT_EQ(request(provider, url, {24, 24}).size(), QSize(24, 24));
    EXPECT_EQ(server.requestCount(url), 1);
}

TEST_F(AvatarProviderTest, FailuresGiveAnEmptyPictureQuietly)
{
    files.files.insert(QStringLiteral("text"), "not a picture");
    files.files.insert(QStringLiteral("a1"), pngBytes(8, 8));
    EXPECT_TRUE(request(provider, apiPath(QStringLiteral("text"))).isNull());
    EXPECT_TRUE(request(provider, apiPath(QStringLiteral("missing"))).isNull());
    EXPECT_TRUE(Asked(provider, QStringLiteral("%%%"), {40, 40}).picture().isNull());
    const int requests = int(server.requests().size());
    // Signed out: nothing is requested, even for a cached picture.
    EXPECT_FALSE(request(provider, apiPath(QStringLiteral("a1"))).isNull());
    session.reset();
    EXPECT_TRUE(request(provider, apiPath(QStringLiteral("a1"))).isNull());
    EXPECT_TRUE(request(provider, apiPath(QStringLiteral("other"))).isNull());
    EXPECT_EQ(server.requests().size(), requests + 1);
    // Without a scope every picture fails.
    AvatarImageProvider unscoped(nullptr);
    EXPECT_TRUE(request(unscoped, apiPath(QStringLiteral("a1"))).isNull());
}

TEST_F(AvatarProviderTest, ACancelledRequestIsLeftAlone)
{
    files.files.insert(QStringLiteral("a1"), pngBytes(8, 8));
    const QString url = apiPath(QStringLiteral("a1"));
    {
        Asked asked(provider, idOf(url), {40, 40});
        asked.response().cancel();
    } // deleted before the UI thread took it up
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requestCount(url), 0);
    EXPECT_FALSE(request(provider, url).isNull());
}
