// The avatar uploader against the fake workspace server's uploads routes and the fake storage:
// its checks before any request, the grant with its purpose, the PUT with progress, the scan
// polls on the fake clock, and its table of failures.

#include "features/attachments/data/platform_attachment_picker.h"
#include "features/attachments/data/platform_avatar_uploader.h"
#include "pending.h"
#include "upload_tray_fixture.h"

using namespace std::chrono_literals;

namespace quillora::test {
namespace {

namespace avatar = avatar_texts;

// Runs the avatar uploader through its real HTTP client and transport, while the server, the
// storage, the file dialog and the clock are fakes. An upload passes local checks, asks for a
// grant, sends the PUT and calls complete, then calls complete again after growing waits while the
// scan is pending. The outcome is an attachment identifier or an error text. Tests steer it by
// scripting answers and count the grant and complete requests to see how far it got. The fixture's
// members depend on those declared above them, so their order has to be kept.
class AvatarUploadTest : public ::testing::Test {
public: // the rows of table-driven tests arrange through it
    PickedFile picture(qint64 size = 4000, const QString &mimeType = QStringLiteral("image/png"),
                       const QString &name = QStringLiteral("avatar.png"))
    {
        return writePicked(dir, name, patternBytes(size), mimeType);
    }
    // Counts POSTs to the grant route, so 0 means the uploader stopped before talking to the
    // server about an upload.
    int grants() { return server.requestCount(QStringLiteral("/v1/uploads"), "POST"); }
    // The first completion and the later scan polls use the same route, so this is one more than
    // the number of polls.
    int completes() { return server.requestCount(QStringLiteral("/v1/uploads/:id/complete")); }
    // A scan poll is due (the requests' own time limits lie further ahead).
    bool pollDue() const
    {
        // With no deadline set there is nothing to wait for. Otherwise the nearest one counts as a
        // poll if it is no further off than the longest poll wait, which keeps a request's time
        // limit from being run out by mistake.
        const auto next = clock.nextDeadline();
        return next && *next - clock.now() <= PlatformAvatarUploader::kLongestPoll;
    }

    // Runs the upload to its end, moving the fake clock through every wait, and records the
    // waits.
    AvatarUpload runToEnd(QCoro::Task<AvatarUpload> task, QList<Duration> *waits = nullptr)
    {
        Pending<AvatarUpload> pending(std::move(task));
        while (!pending.isDone()) {
            // Lets the real network traffic proceed until the upload ends or is waiting on the
            // clock. Moving the clock at any other moment could expire a request still under way.
            EXPECT_TRUE(runUntil([&] { return pending.isDone() || pollDue(); }));
            if (pending.isDone())
                break;
            const Instant before = clock.now();
            // Jumps exactly to the deadline, so the difference recorded below is the very wait the
            // uploader asked for.
            clock.advanceTo(*clock.nextDeadline());
            if (waits)
                waits->append(clock.now() - before);
        }
        EXPECT_TRUE(pending.succeeded());
        // A task without a value gives an empty result, so the caller's checks fail instead of
        // reading a missing value.
        return pending.value().value_or(AvatarUpload{});
    }

    TempDir dir;
    FakeClock clock{Instant::fromMillis(1'767'225'600'000)};
    FakeWorkspaceServer server;
    FakeUploadStorage storage;
    FakeUploadsState &uploads = installUploadsRoutes(server, storage);
    QtHttpClient http;
    WorkspaceScopedClient client{http, server.baseUrl(), [] { return QStringLiteral("w1"); }};
    HttpUploadsApi api{server.baseUrl(), client, clock};
    std::optional<QString> token = QStringLiteral("t0k3n-avatar");
    ScriptedFileDialog dialogs;
    PlatformAttachmentPicker picker{dialogs};
    // The token is read through a callback, so a test can sign in or out between uploads by
    // changing `token`, without building a new uploader.
    PlatformAvatarUploader uploader{api,    kUserAvatarPurpose, [this] { return token; },
                                    picker, QtUploadTransport::factory(clock), clock};
};

TEST_F(AvatarUploadTest, AStoredScannedPictureGivesItsIdWithProgressToTheEnd)
{
    // Exactly the largest size allowed, which must pass; the next test refuses one byte more.
    const PickedFile file = picture(PlatformAvatarUploader::kMaxBytes);
    QList<double> progress;
    const AvatarUpload result =
        runToEnd(uploader.upload(file, [&](double fraction) { progress << fraction; }));
    ASSERT_TRUE(result.attachmentId) << result.error.value_or(QString()).toStdString();
    EXPECT_FALSE(result.error);
    EXPECT_EQ(result.file, file);
    ASSERT_TRUE(uploads.uploads.contains(*result.attachmentId));
    EXPECT_EQ(uploads.uploads.value(*result.attachmentId).purpose, QStringLiteral("user_avatar"));
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_DOUBLE_EQ(progress.last(), 1.0);
    EXPECT_EQ(completes(), 1);
}

TEST_F(AvatarUploadTest, ChecksComeBeforeAnyRequest)
{
    PickedFile noPath = picture();
    noPath.locator.clear();
    struct Case {
        const char *name;
        PickedFile file;
        bool signedIn;
        QString error;
    };
    const Case cases[] = {
        {"no path", noPath, true, avatar::kUnreadable},
        {"a GIF", picture(100, QStringLiteral("image/gif")), true, avatar::kWrongType},
        {"a PDF", picture(100, QStringLiteral("application/pdf")), true, avatar::kWrongType},
        {"one byte too many", picture(PlatformAvatarUploader::kMaxBytes + 1), true,
         avatar::kTooLarge},
        {"signed out", picture(), false, avatar::kSessionExpired},
    };
    // These rows end without a wait on the clock, so a plain `waitFor` is enough where the
    // successful upload below needs `runToEnd`.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        token = c.signedIn ? std::optional<QString>(QStringLiteral("t0k3n-avatar")) : std::nullopt;
        const AvatarUpload result = test::waitFor(uploader.upload(c.file, {}));
        EXPECT_EQ(result.error, c.error);
        EXPECT_FALSE(result.attachmentId);
    }
    // Checked once after the loop: not one of the five rows may have asked for a grant.
    EXPECT_EQ(grants(), 0);

    // The type is compared in lower case.
    token = QStringLiteral("t0k3n-avatar");
    const AvatarUpload capitals =
        runToEnd(uploader.upload(picture(100, QStringLiteral("IMAGE/PNG")), {}));
    EXPECT_TRUE(capitals.attachmentId);
}

TEST_F(AvatarUploadTest, APendingScanIsAskedNineTimesThenReportedAsStillProcessing)
{
    uploads.completeOverrides = Json{{"scanStatus", "pending"}};
    QList<Duration> waits;
    const AvatarUpload result = runToEnd(uploader.upload(picture(), {}), &waits);
    // The wait doubles from 400 ms to 800 and 1600; the next step would be 3200 ms and is held at
    // 3 s for the remaining six polls. That makes nine waits and 20.8 s in all before the uploader
    // gives up.
    const QList<Duration> expected{400ms, 800ms, 1600ms, 3s, 3s, 3s, 3s, 3s, 3s};
    EXPECT_EQ(waits, expected);
    EXPECT_EQ(completes(), 1 + 9);
    // Not reported as a rejected picture: the server only has not finished yet.
    EXPECT_EQ(result.error, avatar::kStillProcessing);
}

TEST_F(AvatarUploadTest, AScanThatEndsWhileWaitingLetsThePictureThrough)
{
    uploads.completeOverrides = Json{{"scanStatus", "pending"}};
    Pending<AvatarUpload> pending(uploader.upload(picture(), {}));
    // Steps by hand rather than with `runToEnd`, because the server's answer has to change between
    // two polls.
    ASSERT_TRUE(runUntil([&] { return pollDue(); }));
    clock.advance(400ms);
    // The count alone is not enough: it can reach 2 while the answer is still on its way. A new
    // poll being due shows that the second pending answer has been handled, so the change below
    // affects the third call and no earlier one.
    ASSERT_TRUE(runUntil([&] { return completes() == 2 && pollDue(); }));
    // An empty object changes nothing in the server's usual answer, so the third call reports a
    // finished picture.
    uploads.completeOverrides = Json::object();
    clock.advance(800ms);
    ASSERT_TRUE(runUntil([&] { return pending.isDone(); }));
    ASSERT_TRUE(pending.succeeded());
    EXPECT_TRUE(pending.value()->attachmentId);
    EXPECT_EQ(completes(), 3);
}

TEST_F(AvatarUploadTest, FailuresBecomeTheirTexts)
{
    // `arrange` receives the fixture because the table's lambdas capture nothing; it prepares the
    // one fault of its row.
    struct Case {
        const char *name;
        std::function<void(AvatarUploadTest &)> arrange;
        QString error;
    };
    const Case cases[] = {
        {"grant refused",
         [](AvatarUploadTest &t) { t.server.failNext(QStringLiteral("/v1/uploads"), 400); },
         avatar::kRefused},
        {"session expired",
         [](AvatarUploadTest &t) { t.server.failNext(QStringLiteral("/v1/uploads"), 401); },
         QStringLiteral("Сессия истекла")},
        {"storage down", [](AvatarUploadTest &t) { t.storage.answerNext({503, {}}); },
         avatar::kNotUploaded},
        {"storage refused", [](AvatarUploadTest &t) { t.storage.answerNext({403, {}}); },
         avatar::kUnreadable},
        {"scan failed",
         [](AvatarUploadTest &t) { t.uploads.completeOverrides = Json{{"scanStatus", "failed"}}; },
         avatar::kRejected},
        {"upload failed",
         [](AvatarUploadTest &t) { t.uploads.completeOverrides = Json{{"status", "failed"}}; },
         avatar::kRejected},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The completion overrides stay in force until replaced, so without this reset a row would
        // inherit the failure arranged by the one before it.
        uploads.completeOverrides = Json::object();
        c.arrange(*this);
        // Uses the clock-moving run for every row, so a row that comes to wait on the clock does
        // not hang the test.
        const AvatarUpload result = runToEnd(uploader.upload(picture(), {}));
        EXPECT_EQ(result.error, c.error);
        EXPECT_FALSE(result.attachmentId);
    }
}

TEST_F(AvatarUploadTest, PickingNothingOrBackingOutOfTheFramingUploadsNothing)
{
    const AvatarUploader::Frame keep =
        [](PickedFile file) -> QCoro::Task<std::optional<PickedFile>> {
        co_return std::optional<PickedFile>(file);
    };
    const AvatarUploader::Frame backOut = [](PickedFile) -> QCoro::Task<std::optional<PickedFile>> {
        co_return std::nullopt;
    };
    // No file has been scripted, so the dialog gives nothing. The result is an empty optional and
    // not an upload with an error: there is nothing to tell the person.
    EXPECT_FALSE(test::waitFor(uploader.pickAndUpload(keep, {})));
    ASSERT_EQ(dialogs.requests().size(), 1);
    // A picture of a person: named after the profile's button, pictures only.
    EXPECT_EQ(dialogs.requests().first().title, QStringLiteral("Изменить фото профиля"));
    EXPECT_EQ(dialogs.requests().first().nameFilters,
              QStringList{QStringLiteral("PNG, JPEG или WebP (*.jpeg *.JPEG *.jpg *.JPG *.png "
                                         "*.PNG *.webp *.WEBP)")});

    const PickedFile file = picture();
    dialogs.choose({QUrl::fromLocalFile(file.locator)});
    EXPECT_FALSE(test::waitFor(uploader.pickAndUpload(backOut, {})));
    // Covers both attempts so far: neither the empty dialog nor backing out of the framing may
    // reach the server.
    EXPECT_EQ(grants(), 0);

    dialogs.choose({QUrl::fromLocalFile(file.locator)});
    Pending<std::optional<AvatarUpload>> picked(uploader.pickAndUpload(keep, {}));
    ASSERT_TRUE(picked.waitDone());
    ASSERT_TRUE(picked.succeeded());
    // Two optionals are nested here. This takes off the one from `Pending`; the one left says
    // whether there was an upload at all.
    const std::optional<AvatarUpload> result = *picked.value();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->attachmentId);
    EXPECT_EQ(result->file.name, QStringLiteral("avatar.png"));
}

TEST_F(AvatarUploadTest, AChosenFileThatIsNotAnAvatarPictureIsRefusedBeforeFraming)
{
    // Typed into the dialog's path field, which its filter does not stop.
    const struct {
        const char *name;
        PickedFile file;
    } cases[] = {
        {"a video", picture(4000, QStringLiteral("video/mp4"), QStringLiteral("clip.mp4"))},
        {"a GIF", picture(4000, QStringLiteral("image/gif"), QStringLiteral("cat.gif"))},
        {"a document", picture(4000, QStringLiteral("application/pdf"), QStringLiteral("a.pdf"))},
    };
    int framed = 0;
    // Counts its calls, so the test can show that the refusal comes before the framing and not
    // after it.
    const AvatarUploader::Frame keep = [&framed](PickedFile file)
        -> QCoro::Task<std::optional<PickedFile>> {
        ++framed;
        co_return std::optional<PickedFile>(file);
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the path goes through the dialog. The MIME type given to `picture` does not reach
        // the uploader, which has to work out the type from the file.
        dialogs.choose({QUrl::fromLocalFile(c.file.locator)});
        const std::optional<AvatarUpload> result = test::waitFor(uploader.pickAndUpload(keep, {}));
        // Unlike an empty dialog, a wrong file gives a result that carries an error, so the person
        // learns why nothing was uploaded.
        ASSERT_TRUE(result);
        EXPECT_EQ(result->error, avatar::kWrongType);
        EXPECT_FALSE(result->attachmentId);
    }
    EXPECT_EQ(framed, 0) << "the crop editor never opens on them";
    EXPECT_EQ(grants(), 0);
}

} // namespace
} // namespace quillora::test
