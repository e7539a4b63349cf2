// Avatars on screen: a stored picture fetched with the session's token through the attachment
// downloader, one download for every avatar of the same address, initials while loading and on
// any failure, the ready mark, and the presence dot.

#include "attachments/data/download_fixture.h"
#include "attachments/data/picture_bytes.h"
#include "core/platform/app_paths.h"
#include "ui/kit/qml_types/app_theme.h"
#include "core/util/identity_color.h"
#include "features/attachments/data/attachment_clipboard.h"
#include "features/attachments/data/attachment_staging_folder.h"
#include "features/attachments/data/attachment_saver.h"
#include "features/attachments/presentation/attachments_scope.h"
#include "features/attachments/presentation/avatar_image_provider.h"
#include "kit_render_support.h"
#include "render_harness.h"
#include "temp_dir.h"

#include <QBuffer>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>

#include <functional>

using namespace quillora;
using namespace quillora::test;

namespace {

// Renders the avatar's QML with pictures served by a test server, then checks pixels, item
// properties and request counts. A test stores bytes under a name and passes the matching address
// to the QML as an initial property. The image provider installed on the engine loads it through
// the attachments scope, which asks for the session when needed. Loading is asynchronous, so tests
// with a picture wait in prepare before the pixels are read. The recycling tests instead load one
// avatar directly and change its properties in inspect.
QByteArray pngOf(QColor color, int size = 64)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A missing avatar counts as not shown, so this can be polled with runUntil without a null check.
bool pictureShown(QQuickItem &root, const char *name)
{
    QQuickItem *avatar = findItem(root, name);
    return avatar && avatar->property("pictureShown").toBool();
}

// Member order matters: each member is built from those above it. The harness comes last and so is
// destroyed first, while the scope given to its engine still exists.
class AvatarRender : public DownloadTest {
protected:
    void SetUp() override
    {
        // Skipping in SetUp also keeps the test body from running, so nothing later relies on the
        // provider that was not installed.
        if (openGl())
            GTEST_SKIP() << "drawn by the software run";
        // This has to come before a render, since the QML asks the engine for its pictures as it
        // loads. The provider is given a pointer to the scope, not a copy.
        installAvatarImages(harness.engine(), &scope);
    }

    TempDir root;
    AppPaths paths = AppPaths::underRoot(root.path());
    std::unique_ptr<AttachmentSaver> saver = createAttachmentSaver(paths, clock);
    AttachmentStagingFolder clipboardCopies{
        PlatformAttachmentClipboard::folderIn(*paths.temporary()), clock};
    PlatformAttachmentClipboard clipboard{&clipboardCopies};
    std::optional<QString> session = QStringLiteral("tok-avatar");
    // The lambda reads the member at each call, so a test can sign out by resetting session after
    // the scope has been built.
    AttachmentsScope scope{downloader, *saver, clipboard, [this] { return session; }};
    RenderHarness harness;
};

} // namespace

TEST_F(AvatarRender, PictureInitialsReadyMarkAndPresenceInBothThemes)
{
    files.files.insert(QStringLiteral("eva"), pngOf(QColor(0xE0, 0x60, 0x20)));
    files.files.insert(QStringLiteral("text"), "not a picture");
    const QString url = apiPath(QStringLiteral("eva"));
    // Both passes use the same engine, scope and server, so the second theme has to reuse the
    // picture fetched in the first for the final count to be 1.
    for (const Themed &theme : kThemes) {
        SCOPED_TRACE(theme.name);
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        const auto &palette = AppColorPalette::of(theme.brightness);
        const RenderResult result = harness.render(
            fixture("AvatarFixture.qml"),
            {.initialProperties = {{"url", url}, {"brokenUrl", apiPath(QStringLiteral("text"))}},
             .screenshotName = QStringLiteral("AvatarRender.%1.png").arg(QLatin1String(theme.name)),
             .prepare = [&](QQuickItem &root) {
                 // Both avatars of the address must be showing before the picture is taken. A
                 // failed ASSERT leaves only this lambda, but the failure is still recorded.
                 ASSERT_TRUE(runUntil([&] { return pictureShown(root, "picture") && pictureShown(root, "same"); }, 20'000));
             }});
        ASSERT_TRUE(result.ok()) << result.report().toStdString();
        // The picture fills its circle; its corners show the page.
        EXPECT_EQ(result.pixel(20 + 32, 20 + 32), 0xE06020u);
        // The avatar's box starts at (20, 20) and its circle has centre (52, 52) and radius 32.
        // This pixel is about 43 px from the centre, inside the box but outside the circle.
        EXPECT_EQ(result.pixel(21, 21), palette.background.rgb() & 0xFFFFFF);
        // Bytes that are no picture leave the initials on the identity colour.
        const int broken = 20 + 64 + 16 + 40 + 16;
        // Avatars stand in a row with 16 px gaps, so this one starts at x = 156. Sampling 6 px in
        // from its left edge at mid-height keeps clear of the initials.
        EXPECT_EQ(result.pixel(broken + 6, 20 + 32), QColor::fromRgba(identityColor(QStringLiteral("u-boris"))).rgb() & 0xFFFFFF);
        // The ready mark: accentSoft over the page, whatever the picture.
        const int ready = broken + 64 + 16;
        // Starts at x = 236. The check only asks that the picture's own colour is changed, not for
        // an exact blend.
        EXPECT_NE(result.pixel(ready + 6, 20 + 32), 0xE06020u);
        // The busy dot at the bottom right, inside its 2 px ring.
        const int presence = ready + 64 + 16;
        // Starts at x = 316, so the sample at (372, 76) lies 8 px in from the right and bottom
        // edges of the box.
        EXPECT_EQ(result.pixel(presence + 64 - 8, 20 + 64 - 8), palette.danger.rgb() & 0xFFFFFF);
    }
    // Two avatars of one address, in two themes and two sizes: one download.
    EXPECT_EQ(server.requestCount(url), 1);
}

TEST_F(AvatarRender, ANewSizeDecodesAgainWithoutASecondDownload)
{
    files.files.insert(QStringLiteral("eva"), pngOf(Qt::darkGreen));
    const QString url = apiPath(QStringLiteral("eva"));
    const RenderResult result = harness.render(
        fixture("AvatarFixture.qml"),
        {.initialProperties = {{"url", url}},
         .screenshotName = QStringLiteral("AvatarRender.resized.png"),
         .prepare = [&](QQuickItem &root) {
             ASSERT_TRUE(runUntil([&] { return pictureShown(root, "picture"); }, 20'000));
             QQuickItem *picture = findItem(root, "avatar-picture");
             ASSERT_TRUE(picture);
             root.setProperty("size", 48);
             // The old picture may still be showing just after the change, so pictureShown alone
             // could pass too early. An Image's implicit width follows the loaded picture, so 48
             // shows that the new decode has arrived.
             ASSERT_TRUE(runUntil([&] { return pictureShown(root, "picture") && picture->implicitWidth() == 48; }, 20'000));
         }});
    ASSERT_TRUE(result.ok()) << result.report().toStdString();
    // The new size has to be decoded from the bytes already fetched.
    EXPECT_EQ(server.requestCount(url), 1);
}

TEST_F(AvatarRender, SignedOutShowsInitialsAndAsksForNothing)
{
    files.files.insert(QStringLiteral("eva"), pngOf(Qt::darkGreen));
    // The picture exists on the server, so only the missing session can keep it from being shown.
    session.reset();
    const RenderResult result = harness.render(
        fixture("AvatarFixture.qml"),
        {.initialProperties = {{"url", apiPath(QStringLiteral("eva"))}},
         .screenshotName = QStringLiteral("AvatarRender.signedOut.png"),
         .prepare = [&](QQuickItem &root) {
             QQuickItem *picture = findItem(root, "avatar-picture");
             ASSERT_TRUE(picture);
             // Waiting for the image to finish means the provider has answered before the request
             // list is checked. Checked sooner, the list could be empty merely because nothing had
             // started. The status must be Ready, not Error, although there is no picture.
             ASSERT_TRUE(runUntil([&] { return picture->property("status").toInt() == 1; }, 20'000)); // Image.Ready
         }});
    ASSERT_TRUE(result.ok()) << result.report().toStdString();
    // Sampled 6 px below the top edge, above the initials. A loaded picture would make it dark
    // green.
    EXPECT_EQ(result.pixel(20 + 32, 20 + 6), QColor::fromRgba(identityColor(QStringLiteral("u-eva"))).rgb() & 0xFFFFFF);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(AvatarRender, AnEmptyAddressStartsNoDownload)
{
    // No address is passed for any avatar in the fixture, so the empty request list covers them
    // all.
    const RenderResult result = harness.render(fixture("AvatarFixture.qml"),
                                               {.screenshotName = QStringLiteral("AvatarRender.noPicture.png")});
    ASSERT_TRUE(result.ok()) << result.report().toStdString();
    EXPECT_TRUE(server.requests().isEmpty());
}

// A list that recycles its rows hands an avatar one person after another: the colour and the
// initials follow each new person, a colour given by the avatar's user stays whatever the seed,
// and taking it back (reset) returns to the seed's identity colour.
TEST_F(AvatarRender, ARecycledAvatarFollowsEachNewPersonAndAGivenColourWins)
{
    const auto identity = [](const char *seed) { return QColor::fromRgba(identityColor(QLatin1String(seed))); };
    const auto shownInitials = [](QQuickItem &avatar) {
        QStringList texts;
        // A std::function lets the lambda call itself. It visits an item before its children, so
        // texts come out in tree order.
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            // Matching by class name avoids Qt's private header for QQuickText. isVisible also
            // takes hidden parents into account, so text inside a hidden branch is left out.
            if (item->inherits("QQuickText") && item->isVisible())
                texts << item->property("text").toString();
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(&avatar);
        return texts;
    };
    const RenderResult result = harness.render(
        QStringLiteral("qrc:/Quillora/ui/kit/qml/Avatar.qml"),
        {.size = QSize(40, 40),
         .initialProperties = {{"seed", "u-anna"}, {"initials", "АН"}, {"size", 40}},
         .screenshotName = QStringLiteral("AvatarRender.recycled.png"),
         .inspect = [&](QQuickItem &avatar) {
             // The checks follow each write at once, without waiting, so colour and initials must
             // update synchronously.
             EXPECT_EQ(avatar.property("color").value<QColor>(), identity("u-anna"));
             EXPECT_EQ(shownInitials(avatar), QStringList{QStringLiteral("АН")});

             avatar.setProperty("seed", QStringLiteral("u-boris"));
             avatar.setProperty("initials", QStringLiteral("БИ"));
             EXPECT_EQ(avatar.property("color").value<QColor>(), identity("u-boris"));
             EXPECT_EQ(shownInitials(avatar), QStringList{QStringLiteral("БИ")});

             avatar.setProperty("color", QColor(Qt::red));
             // The seed changes while red is in force. The reset below must therefore give the
             // colour of u-vera, the current seed, not that of u-boris, which was current when red
             // was set.
             avatar.setProperty("seed", QStringLiteral("u-vera"));
             EXPECT_EQ(avatar.property("color").value<QColor>(), QColor(Qt::red));
             QQmlProperty(&avatar, QStringLiteral("color")).reset();
             EXPECT_EQ(avatar.property("color").value<QColor>(), identity("u-vera"));
         }});
    ASSERT_TRUE(result.ok()) << result.report().toStdString();
    // Drawn after the changes in inspect, so it shows the last seed's colour. The point is near
    // the top edge, above the initials.
    EXPECT_EQ(result.pixel(20, 4), identity("u-anna").rgb() & 0xFFFFFF);
}

// A recycled avatar handed one presence after another fills its status dot with each one's
// colour and says each one's label, and a change of theme while it is shown recolours the dot.
TEST_F(AvatarRender, ARecycledAvatarsDotFollowsEachPresenceAndTheTheme)
{
    AppTheme &theme = *AppTheme::forEngine(harness.engine());
    // Sets a known starting theme, since the table below expects the light palette's colours.
    theme.showBrightness(Brightness::Light);
    const AppColorPalette &light = AppColorPalette::of(Brightness::Light);
    const AppColorPalette &dark = AppColorPalette::of(Brightness::Dark);
    const RenderResult result = harness.render(
        QStringLiteral("qrc:/Quillora/ui/kit/qml/Avatar.qml"),
        {.size = QSize(40, 40),
         .initialProperties = {{"seed", "u-anna"}, {"initials", "АН"}, {"size", 40},
                               {"presence", "busy"}},
         .screenshotName = QStringLiteral("AvatarRender.presence.png"),
         .inspect = [&](QQuickItem &avatar) {
             // Looked up once and kept for every case, so the same item must be recoloured and
             // hidden rather than replaced.
             QQuickItem *dot = findItem(avatar, "avatar-status");
             ASSERT_NE(dot, nullptr);
             const auto fill = [&] { return dot->property("color").value<QColor>(); };
             const auto said = [&] {
                 // Accessible.name is an attached property, which QObject::property cannot read.
                 // QQmlProperty needs the avatar's context to resolve the Accessible type.
                 return QQmlProperty(&avatar, QStringLiteral("Accessible.name"), qmlContext(&avatar)).read().toString();
             };
             struct Case {
                 const char *presence;
                 bool showOffline;
                 QColor colour; // invalid: no dot
                 const char *label;
             };
             // The order is part of the test: the dot goes from shown to hidden and back, so a
             // colour, label or visibility left over from the case before would be caught.
             const Case cases[] = {
                 {"busy", false, light.danger, "Занят"},
                 {"online", false, light.success, "В сети"},
                 {"away", false, light.warning, "Отошёл"},
                 {"offline", false, light.placeholderSurface, "Не в сети"},
                 {"", false, QColor(), ""},
                 {"", true, light.placeholderSurface, "Не в сети"},
             };
             for (const Case &c : cases) {
                 SCOPED_TRACE(std::string(c.presence) + (c.showOffline ? " shown offline" : ""));
                 avatar.setProperty("showOffline", c.showOffline);
                 avatar.setProperty("presence", QString::fromLatin1(c.presence));
                 EXPECT_EQ(dot->isVisible(), c.colour.isValid());
                 // The fill is not checked for a hidden dot, but the label is, and it must be
                 // empty.
                 if (c.colour.isValid())
                     EXPECT_EQ(fill(), c.colour);
                 EXPECT_EQ(said(), QString::fromUtf8(c.label));
             }
             avatar.setProperty("showOffline", false);
             avatar.setProperty("presence", QStringLiteral("online"));
             // Only the theme changes here, with presence left at online, so a dot that took its
             // colour once when the presence was set would fail. Switching back checks the other
             // direction.
             theme.showBrightness(Brightness::Dark);
             EXPECT_EQ(fill(), dark.success);
             theme.showBrightness(Brightness::Light);
             EXPECT_EQ(fill(), light.success);
         }});
    ASSERT_TRUE(result.ok()) << result.report().toStdString();
}
