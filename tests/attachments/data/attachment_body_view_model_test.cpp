/*
 * Drives the view model behind one attachment bubble against a fake server: downloading and
 * measuring a picture, restarting or failing that download, and saving a file from its row. The
 * fixture wires a downloader, saver and clipboard into a scope that the models share, together
 * with one store of measured sizes, recorded overlays and a list of revealed paths. A test puts
 * file content on the server, hands the model an attachment, and runs the event loop until the
 * phase or flag it waits for changes. What the model does synchronously is checked before that
 * loop runs.
 */
#include "core/platform/app_paths.h"
#include "download_fixture.h"
#include "fake_overlays.h"
#include "features/attachments/data/attachment_clipboard.h"
#include "features/attachments/data/attachment_staging_folder.h"
#include "features/attachments/data/attachment_saver.h"
#include "features/attachments/presentation/attachment_body_view_model.h"
#include "features/attachments/presentation/attachments_scope.h"
#include "picture_bytes.h"
#include "temp_dir.h"

#include <QFile>
#include <QFileInfo>

using namespace quillora;
using namespace quillora::test;

namespace {

// Members are built in declaration order and destroyed in reverse, so the order below matters: the
// scope dereferences the saver and refers to the clipboard, which in turn points at its staging
// folder.
class BodyTest : public DownloadTest {
protected:
    // Ready on both sides by default, so that setting it starts a download. The default 1000 x 500
    // is the server's claim and need not match the bytes a test serves.
    Attachment picture(const QString &id, std::optional<qint64> width = 1000,
                       std::optional<qint64> height = 500)
    {
        Attachment a;
        a.id = id;
        a.fileName = id + QStringLiteral(".png");
        a.mimeType = QStringLiteral("image/png");
        a.byteSize = 1000;
        a.downloadUrl = apiPath(id);
        a.status = UploadStatus::ready;
        a.scanStatus = ScanStatus::ready;
        a.width = width;
        a.height = height;
        return a;
    }
    // Built from a picture with its sizes removed; the PDF type is what turns the body into a file
    // row.
    Attachment document(const QString &id)
    {
        Attachment a = picture(id, std::nullopt, std::nullopt);
        a.fileName = QStringLiteral("Договор.pdf");
        a.mimeType = QStringLiteral("application/pdf");
        return a;
    }
    // Passing null gives a model without a scope. The shape store and the overlays belong to the
    // fixture, so they are shared between models and outlive each one a test creates.
    std::unique_ptr<AttachmentBodyViewModel> body(AttachmentsScope *withScope)
    {
        return std::make_unique<AttachmentBodyViewModel>(
            withScope, shapes, &overlays, [this](const QString &path) { revealed << path; });
    }
    // Counts GET requests that reached the server, so a picture served from the cache does not add
    // to it.
    int downloads(const QString &id) { return server.requestCount(apiPath(id), "GET"); }

    TempDir root;
    AppPaths paths = AppPaths::underRoot(root.path());
    std::unique_ptr<AttachmentSaver> saver = createAttachmentSaver(paths, clock);
    AttachmentStagingFolder clipboardCopies{
        PlatformAttachmentClipboard::folderIn(*paths.temporary()), clock};
    PlatformAttachmentClipboard clipboard{&clipboardCopies};
    std::optional<QString> session = QStringLiteral("tok-body");
    // The session is read through the lambda at each call, so a test can drop or restore it after
    // the scope has been built.
    AttachmentsScope scope{downloader, *saver, clipboard, [this] { return session; }};
    MediaShapes shapes;
    FakeOverlays overlays;
    QStringList revealed;
};

} // namespace

TEST_F(BodyTest, AReadyPictureIsDownloadedMeasuredAndSizedByItsRealProportions)
{
    // The real bytes are tall while the attachment claims a wide picture, so the size shown tells
    // which source was used: 300.3 wide from the server's 1000 x 500, 100.1 x 400.4 once 500 x
    // 2000 has been measured.
    files.files.insert(QStringLiteral("p1"), pngBytes(500, 2000));
    auto model = body(&scope);
    model->setWindowWidth(1280);
    model->setAttachment(picture(QStringLiteral("p1"))); // the server says 1000 x 500
    EXPECT_EQ(model->kind(), AttachmentBodyKind::picture);
    EXPECT_EQ(model->picturePhase(), QStringLiteral("loading"));
    EXPECT_NEAR(model->displaySize().width(), 300.3, 1e-9);
    ASSERT_TRUE(runUntil([&] { return model->picturePhase() == QStringLiteral("shown"); }));
    // Showing and measuring finish separately, so each is waited for; the drain then lets the
    // model take up the new size.
    ASSERT_TRUE(runUntil([&] { return shapes.of(QStringLiteral("p1")).has_value(); }));
    drainEventLoop();
    EXPECT_NEAR(model->displaySize().width(), 100.1, 1e-9);
    EXPECT_NEAR(model->displaySize().height(), 400.4, 1e-9);

    // A later bubble of the same id takes the measured size at once, and the downloader's cache.
    auto later = body(&scope);
    later->setAttachment(picture(QStringLiteral("p1")));
    // Checked before the event loop runs again: the height must come from the shared shapes, as
    // the server's sizes would give 150.15.
    EXPECT_NEAR(later->displaySize().height(), 400.4, 1e-9);
    ASSERT_TRUE(runUntil([&] { return later->picturePhase() == QStringLiteral("shown"); }));
    EXPECT_EQ(downloads(QStringLiteral("p1")), 1);
}

TEST_F(BodyTest, TheDownloadRestartsOnlyForNewAddressesOrOnBecomingReady)
{
    files.files.insert(QStringLiteral("p1"), pngBytes(10, 10));
    files.files.insert(QStringLiteral("p2"), pngBytes(20, 10));
    // One model goes through four updates, and the request count or the revision tells whether
    // each one started a download.
    auto model = body(&scope);
    Attachment pending = picture(QStringLiteral("p1"));
    pending.status = UploadStatus::pending;
    pending.scanStatus = ScanStatus::pending;
    model->setAttachment(pending);
    drainEventLoop();
    EXPECT_EQ(downloads(QStringLiteral("p1")), 0) << "nothing is fetched before it is ready";
    EXPECT_EQ(model->pictureState(), PictureState::loading);

    model->setAttachment(picture(QStringLiteral("p1")));
    ASSERT_TRUE(runUntil([&] { return model->picturePhase() == QStringLiteral("shown"); }));
    // The revision is taken once the first picture is shown, as the base line for the two updates
    // that follow.
    const int revision = model->pictureRevision();
    Attachment renamed = picture(QStringLiteral("p1"));
    renamed.fileName = QStringLiteral("другое имя.png");
    model->setAttachment(renamed);
    drainEventLoop();
    EXPECT_EQ(model->pictureRevision(), revision) << "the same addresses keep their download";

    // The id stays p1 and only the address changes, so the restart must follow from the address.
    // The two files differ in width, which lets the bytes prove that the second one arrived.
    Attachment moved = picture(QStringLiteral("p1"));
    moved.downloadUrl = apiPath(QStringLiteral("p2"));
    model->setAttachment(moved);
    EXPECT_EQ(model->picturePhase(), QStringLiteral("loading"));
    ASSERT_TRUE(runUntil([&] { return model->pictureRevision() == revision + 1; }));
    EXPECT_EQ(model->pictureUrl(), apiPath(QStringLiteral("p2")));
    EXPECT_EQ(model->pictureBytes(), pngBytes(20, 10));
}

// Without a scope or a session the model fails before any request is sent; a file missing on the
// server fails after one. The first two have a fixed text, while the third only has to say
// something.
TEST_F(BodyTest, PictureFailuresShowTheirTexts)
{
    struct Case {
        const char *name;
        bool withScope;
        bool withSession;
        QString id;
        QString expected;
    };
    files.files.insert(QStringLiteral("junk"), "not a picture");
    const Case cases[] = {
        {"no scope", false, true, QStringLiteral("p1"), QStringLiteral("Файл недоступен")},
        {"no session", true, false, QStringLiteral("p1"), QStringLiteral("Файл недоступен")},
        {"missing on the server", true, true, QStringLiteral("gone"), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        session = c.withSession ? std::optional<QString>(QStringLiteral("tok-body")) : std::nullopt;
        auto model = body(c.withScope ? &scope : nullptr);
        model->setAttachment(picture(c.id));
        ASSERT_TRUE(runUntil([&] { return model->picturePhase() == QStringLiteral("failed"); }));
        if (!c.expected.isEmpty())
            EXPECT_EQ(model->pictureFailure(), c.expected);
        else
            EXPECT_FALSE(model->pictureFailure().isEmpty());
    }
    // Both p1 cases must have ended without reaching the server.
    EXPECT_EQ(downloads(QStringLiteral("p1")), 0);

    // Bytes that are no picture: the view reports it and the fallback says so.
    session = QStringLiteral("tok-body");
    auto model = body(&scope);
    model->setAttachment(picture(QStringLiteral("junk")));
    // The download itself succeeds, so the phase is shown until the view reports that it cannot
    // decode the bytes.
    ASSERT_TRUE(runUntil([&] { return model->picturePhase() == QStringLiteral("shown"); }));
    model->pictureUndecodable();
    EXPECT_EQ(model->picturePhase(), QStringLiteral("failed"));
    EXPECT_EQ(model->pictureFailure(), QStringLiteral("Не удалось показать изображение"));
}

TEST_F(BodyTest, AMeasurementOutlivesItsBubble)
{
    files.files.insert(QStringLiteral("p1"), pngBytes(300, 100));
    auto model = body(&scope);
    model->setAttachment(picture(QStringLiteral("p1")));
    ASSERT_TRUE(runUntil([&] { return model->picturePhase() == QStringLiteral("shown"); }));
    // Shown does not imply measured, so the measurement may still be running here. Its result has
    // to reach the shared store without the model.
    model.reset(); // gone before the decoding ends
    ASSERT_TRUE(runUntil([&] { return shapes.of(QStringLiteral("p1")).has_value(); }));
    EXPECT_EQ(*shapes.of(QStringLiteral("p1")), QSize(300, 100));
}

TEST_F(BodyTest, TheFileRowSavesOneFileAtATimeAndNamesItInAToast)
{
    files.files.insert(QStringLiteral("doc"), "document bytes");
    auto model = body(&scope);
    model->setAttachment(document(QStringLiteral("doc")));
    EXPECT_EQ(model->kind(), AttachmentBodyKind::fileRow);
    model->save();
    // The flag must be set by the time save() returns, since that is what makes the second call a
    // no-op; the single GET below confirms it.
    EXPECT_TRUE(model->saving());
    model->save(); // ignored while saving
    ASSERT_TRUE(runUntil([&] { return !model->saving(); }));
    EXPECT_EQ(downloads(QStringLiteral("doc")), 1);
    EXPECT_TRUE(model->saveError().isEmpty());
    ASSERT_TRUE(overlays.lastToast());
    EXPECT_EQ(overlays.lastToast()->message, QStringLiteral("Файл сохранён: Договор.pdf"));
    ASSERT_EQ(overlays.lastToast()->action.label, QStringLiteral("Показать в папке"));
    // Runs the toast's action as a click would. It calls the reveal callback given in body(),
    // which records the path, and that path is then opened to compare the saved bytes.
    overlays.lastToast()->action.onAction();
    ASSERT_EQ(revealed.size(), 1);
    QFile saved(revealed.first());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "document bytes");

    // A failed download shows its text under the row; the next save clears it when it starts.
    auto missing = body(&scope);
    missing->setAttachment(document(QStringLiteral("missing")));
    missing->save();
    ASSERT_TRUE(runUntil([&] { return !missing->saving(); }));
    EXPECT_FALSE(missing->saveError().isEmpty());
    missing->save();
    // Read before the event loop runs, so the old error must be cleared at the start of the new
    // attempt and not at its end.
    EXPECT_TRUE(missing->saveError().isEmpty());
    // The repeated attempt is waited out, so that it is finished before the session is taken away.
    ASSERT_TRUE(runUntil([&] { return !missing->saving(); }));

    // Without a session or a scope nothing happens.
    session.reset();
    // This model saved successfully before, so the missing session is the only thing that can hold
    // it back now.
    model->save();
    EXPECT_FALSE(model->saving());
    auto unscoped = body(nullptr);
    unscoped->setAttachment(document(QStringLiteral("doc")));
    EXPECT_FALSE(unscoped->hasScope());
    unscoped->save();
    EXPECT_FALSE(unscoped->saving());
}
