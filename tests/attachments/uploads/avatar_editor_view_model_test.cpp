// The avatar editor's rules over real picture files: reading and decoding off the UI thread, the
// drag and zoom limits of the crop, and the 512 x 512 "avatar.png" it keeps in the private upload
// folder.

#include "event_loop.h"
#include "fake_clock.h"
#include "features/attachments/data/attachment_staging_folder.h"
#include "features/attachments/presentation/avatar_editor_view_model.h"
#include "temp_dir.h"
#include "upload_files.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

namespace quillora::test {
namespace {

// Each test writes a real file into the temporary folder, opens an editor on it and checks what
// the editor reports. The editor gets a plain pointer to the fixture's staging folder, so it must
// not outlive the fixture; as a local of the test body it ends first. Staging is built from dir
// and clock and has to stay declared after both.
class AvatarEditorTest : public ::testing::Test {
protected:
    PickedFile picture(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return writePicked(dir, QStringLiteral("photo.png"), bytes, QStringLiteral("image/png"));
    }
    std::unique_ptr<AvatarEditorViewModel> openEditor(const PickedFile &file, double stage = 300)
    {
        auto editor = std::make_unique<AvatarEditorViewModel>(file, &staging);
        test::waitFor(editor->open());
        editor->setStageSide(stage);
        return editor;
    }

    TempDir dir;
    FakeClock clock{Instant::fromMillis(1'767'225'600'000)};
    AttachmentStagingFolder staging{dir.filePath(QStringLiteral("staging")), clock};
};

TEST_F(AvatarEditorTest, DragAndZoomStayWithinThePicture)
{
    auto editor = openEditor(picture(1000, 500));
    ASSERT_EQ(editor->phaseValue(), AvatarEditorViewModel::Phase::ready);
    EXPECT_EQ(editor->frame(), QRectF(250, 0, 500, 500));

    editor->beginGesture();
    // At zoom 1 the 1000 x 500 picture covers the 300 stage at scale 0.6, so it is 600 x 300
    // there. That leaves (600 - 300) / 2 = 150 to either side and nothing vertically: the drag is
    // held at 150, 0 and the frame's left edge goes from 250 to 250 - 150 / 0.6 = 0.
    editor->updateGesture({200, 40}, 1);
    EXPECT_EQ(editor->pan(), QPointF(150, 0));
    EXPECT_DOUBLE_EQ(editor->frame().left(), 0);

    for (int i = 0; i < 30; ++i)
        editor->wheel(-120);
    // One step multiplies the zoom by 1.1, so 30 steps would pass 17. The limit stops it where the
    // crop is 128 picture pixels wide: 500 / 128 = 3.90625.
    EXPECT_NEAR(editor->zoom(), 500.0 / 128.0, 1e-9);
    for (int i = 0; i < 30; ++i)
        editor->wheel(120);
    EXPECT_DOUBLE_EQ(editor->zoom(), 1);

    // The wheel keeps the point under the stage's centre: the pan grows with the zoom.
    editor->panBy({-100, 0});
    const QPointF before = editor->pan();
    editor->wheel(-120);
    EXPECT_NEAR(editor->pan().x(), before.x() * 1.1, 1e-9);
}

TEST_F(AvatarEditorTest, ApplyingKeepsA512PixelPngNamedAvatar)
{
    auto editor = openEditor(picture(100, 100));
    editor->zoomBy(3);
    EXPECT_DOUBLE_EQ(editor->zoom(), 1) << "a picture under 128 pixels cannot be zoomed";
    const std::optional<PickedFile> file = test::waitFor(editor->apply());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->name, QStringLiteral("avatar.png"));
    EXPECT_EQ(file->mimeType, QStringLiteral("image/png"));
    EXPECT_TRUE(staging.owns(file->locator));
    QImageReader reader(file->locator);
    EXPECT_EQ(reader.format(), "png");
    EXPECT_EQ(reader.size(), QSize(512, 512));
}

TEST_F(AvatarEditorTest, AFailedRenderReturnsToReady)
{
    // Built by hand because openEditor() has no place for the third argument, which stands in for
    // the renderer. Its empty byte array counts as a failed render.
    auto editor = std::make_unique<AvatarEditorViewModel>(
        picture(800, 600), &staging, [](QImage, QRectF) { return QByteArray(); });
    test::waitFor(editor->open());
    editor->setStageSide(300);
    EXPECT_FALSE(test::waitFor(editor->apply()));
    EXPECT_EQ(editor->phaseValue(), AvatarEditorViewModel::Phase::ready);
    EXPECT_TRUE(editor->canApply());
}

TEST_F(AvatarEditorTest, AnUnreadablePictureFails)
{
    PickedFile missing = picture(10, 10);
    missing.locator = dir.filePath(QStringLiteral("gone.png"));
    PickedFile noPath = missing;
    noPath.locator.clear();
    const PickedFile junk = writePicked(dir, QStringLiteral("junk.png"), "not a picture");
    // Three ways to fail: a path with no file behind it, an empty path, and a file that exists but
    // does not decode. The first two keep valid metadata, so only the path can cause the failure.
    for (const PickedFile &file : {missing, noPath, junk}) {
        auto editor = openEditor(file);
        EXPECT_EQ(editor->phaseValue(), AvatarEditorViewModel::Phase::failed);
        EXPECT_FALSE(editor->canApply());
        EXPECT_FALSE(test::waitFor(editor->apply()));
    }
}

TEST_F(AvatarEditorTest, AnEditorClosedWhileOpeningStaysClosed)
{
    AvatarEditorViewModel editor(picture(400, 400), &staging);
    auto opening = editor.open();
    editor.close();
    // Running the task to its end gives a late result the chance to reach the closed editor;
    // without this wait the checks below would pass too early.
    test::waitFor(std::move(opening));
    EXPECT_EQ(editor.phaseValue(), AvatarEditorViewModel::Phase::loading);
    EXPECT_TRUE(editor.picture().isNull());
}

} // namespace
} // namespace quillora::test
