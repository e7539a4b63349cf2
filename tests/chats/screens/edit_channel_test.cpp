// The edit-group form: what it closes with after photo changes, "Сохранить" by the title and
// the upload, and the uploader's answers in the status line; with the real group uploader over
// the loopback server's uploads routes, the picture dialog and its refusal of other files.

#include "features/chats/presentation/edit_channel_view_model.h"

#include "api_fixture.h"
#include "core/async/completer.h"
#include "event_loop.h"
#include "fake_server_uploads.h"
#include "features/attachments/data/http_uploads_api.h"
#include "features/attachments/data/platform_attachment_picker.h"
#include "features/attachments/data/platform_avatar_uploader.h"
#include "features/attachments/data/qt_upload_transport.h"
#include "scripted_file_dialog.h"
#include "upload_files.h"

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

namespace quillora::test {
namespace {

// Answers each pick from a script: an upload, none (cancelled), or a raised failure.
class ScriptedUploader final : public AvatarUploader {
public:
    // A default Answer, with no upload and no raise, is what a cancelled pick looks like.
    struct Answer {
        std::optional<AvatarUpload> upload;
        bool raise = false;
    };
    // Used up from the front, one per pick. An empty script answers as if the pick were cancelled.
    std::deque<Answer> answers;
    int picks = 0;
    // When set, a pick stops here until the test completes it, which keeps an upload running for
    // as long as the test needs.
    std::optional<Completer<bool>> gate;

    QCoro::Task<std::optional<AvatarUpload>> pickAndUpload(Frame, Progress) override
    {
        // Counted before the gate, so a pick that is still waiting already shows in `picks`, and
        // one the form ignored does not.
        ++picks;
        if (gate) {
            auto future = gate->future();
            co_await future;
        }
        // Copied out, since pop_front() below destroys the element.
        Answer answer = answers.empty() ? Answer{} : answers.front();
        if (!answers.empty())
            answers.pop_front();
        // Thrown after the answer was removed, so the next pick moves on to the next one.
        if (answer.raise)
            throw std::runtime_error("disk gone");
        std::optional<AvatarUpload> upload = answer.upload;
        co_return upload;
    }
};

// A successful upload: an id and no error text.
AvatarUpload uploadedAs(const char *id)
{
    return AvatarUpload{QString::fromLatin1(id), std::nullopt, {}};
}

// A refusal: an error text and no id. The text is read as UTF-8 because it is Cyrillic, while the
// ids are plain ASCII.
AvatarUpload refused(const char *text)
{
    return AvatarUpload{std::nullopt, QString::fromUtf8(text), {}};
}

TEST(EditChannelForm, TheResultFollowsThePhotoChanges)
{
    // The last step wins, and an id and `removeAvatar` never come together: "remove then upload"
    // ends with a2 and no removal, "upload then remove" with the removal and no id.
    const struct {
        const char *name;
        std::vector<const char *> steps; // "upload:<id>" or "remove"
        std::optional<QString> id;
        bool removeAvatar;
    } cases[] = {
        {"nothing changed", {}, std::nullopt, false},
        {"remove", {"remove"}, std::nullopt, true},
        {"remove then upload", {"remove", "upload:a2"}, QStringLiteral("a2"), false},
        {"upload then remove", {"upload:a3", "remove"}, std::nullopt, true},
        {"upload twice", {"upload:a4", "upload:a5"}, QStringLiteral("a5"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new uploader and form for each case, so no photo change carries over from the one
        // before.
        ScriptedUploader uploader;
        EditChannelViewModel form(QStringLiteral("Команда"), QStringLiteral("Планы"),
                                  QStringLiteral("/a/old.png"), &uploader, {});
        for (const char *step : c.steps) {
            const QString text = QString::fromLatin1(step);
            if (text == u"remove") {
                form.removePhoto();
            } else {
                // Seven characters is the length of "upload:", so "upload:a2" leaves "a2". The
                // answer is queued before the pick that consumes it.
                uploader.answers.push_back({uploadedAs(text.mid(7).toLatin1().constData()), false});
                test::waitFor(form.runPickPhoto());
            }
        }
        const EditChannelResult result = form.resultValue();
        EXPECT_EQ(result.avatarAttachmentId, c.id);
        EXPECT_EQ(result.removeAvatar, c.removeAvatar);
    }
}

TEST(EditChannelForm, SaveNeedsATitleAndNoUploadRunning)
{
    ScriptedUploader uploader;
    EditChannelViewModel form(QStringLiteral("Команда"), {}, std::nullopt, &uploader, {});
    EXPECT_TRUE(form.canSave());
    // U+3000 is the ideographic space; a title made of such blanks counts as empty.
    form.setTitle(QStringLiteral("  \u3000 "));
    EXPECT_FALSE(form.canSave());
    form.setTitle(QStringLiteral("  Новая  "));
    EXPECT_TRUE(form.canSave());
    // The title is trimmed in the result, not only for the check.
    EXPECT_EQ(form.resultValue().title, QStringLiteral("Новая"));

    uploader.gate.emplace();
    // The task is kept rather than awaited: it hangs on the gate, and the form stays in its
    // uploading state meanwhile.
    auto pick = form.runPickPhoto();
    drainEventLoop();
    EXPECT_TRUE(form.uploading());
    EXPECT_FALSE(form.canSave());
    // Has to return at once while the gate is still closed; if this pick reached the uploader, it
    // would wait there as well.
    test::waitFor(form.runPickPhoto());
    EXPECT_EQ(uploader.picks, 1) << "a second pick while one runs is ignored";
    uploader.gate->complete(true);
    test::waitFor(std::move(pick));
    EXPECT_FALSE(form.uploading());
    EXPECT_TRUE(form.canSave());
    // The script was empty, so the pick ended as cancelled and the line went back to the hint,
    // with no error.
    EXPECT_EQ(form.statusLine(), QStringLiteral("PNG, JPEG или WebP, до 5 МБ")) << "cancelled";
}

TEST(EditChannelForm, TheStatusLineTellsTheUploadsOutcome)
{
    ScriptedUploader uploader;
    EditChannelViewModel form(QStringLiteral("Команда"), {}, QStringLiteral("/a/old.png"),
                              &uploader, {});
    EXPECT_EQ(form.statusLine(), QStringLiteral("PNG, JPEG или WebP, до 5 МБ"));
    EXPECT_TRUE(form.hasPhoto());

    uploader.answers.push_back({refused("Файл больше 5 МБ"), false});
    test::waitFor(form.runPickPhoto());
    EXPECT_EQ(form.statusLine(), QStringLiteral("Файл больше 5 МБ"));
    EXPECT_TRUE(form.statusIsError());
    EXPECT_EQ(form.avatarUrl(), QStringLiteral("/a/old.png")) << "the previous photo stays";

    // The uploader throws here; the form has to catch it and show its own text, not the
    // exception's.
    uploader.answers.push_back({std::nullopt, true});
    test::waitFor(form.runPickPhoto());
    EXPECT_EQ(form.statusLine(), QStringLiteral("Не удалось загрузить фото"));

    uploader.answers.push_back({uploadedAs("a1"), false});
    test::waitFor(form.runPickPhoto());
    EXPECT_EQ(form.statusLine(), QStringLiteral("Фото загружено — сохраните, чтобы применить"));
    EXPECT_FALSE(form.statusIsError());
    EXPECT_TRUE(form.uploaded());
    // The old photo's address no longer applies once a new one is uploaded, and the scripted
    // upload brings no address of its own.
    EXPECT_EQ(form.avatarUrl(), QString());
}

TEST(EditChannelForm, WithoutAnUploaderThereIsNoPhotoChange)
{
    EditChannelViewModel form(QStringLiteral("Команда"), {}, QStringLiteral("/a/old.png"),
                              nullptr, {});
    EXPECT_FALSE(form.hasUploader());
    // Must finish without an uploader to call and without leaving the form in its uploading state.
    test::waitFor(form.runPickPhoto());
    EXPECT_FALSE(form.uploading());
    EXPECT_EQ(form.resultValue(), (EditChannelResult{QStringLiteral("Команда"), {}, std::nullopt, false}));
}

TEST(EditChannelForm, AnAnswerAfterTheFormClosedChangesNothing)
{
    ScriptedUploader uploader;
    uploader.gate.emplace();
    uploader.answers.push_back({uploadedAs("late"), false});
    auto form = std::make_unique<EditChannelViewModel>(QStringLiteral("Команда"), QString(),
                                                       std::nullopt, &uploader,
                                                       AvatarUploader::Frame{});
    auto pick = form->runPickPhoto();
    drainEventLoop();
    // Disposed but not destroyed: the pick resumes after this, and the form's state is still read
    // at the end.
    form->dispose();
    // Only now does the uploader hand over the id "late", which the disposed form has to ignore.
    uploader.gate->complete(true);
    test::waitFor(std::move(pick));
    EXPECT_FALSE(form->uploaded());
}

// The form with the group uploader of the application over the loopback server: the dialog it
// opens and what reaches the server.
class EditChannelPhotoTest : public ApiFixture {
protected:
    // Counts the POSTs that ask for an upload; zero means a file was turned down before the server
    // heard of it.
    int grants() { return server.requestCount(QStringLiteral("/v1/uploads"), "POST"); }
    QUrl fileNamed(const char *name)
    {
        // The content is the same whatever the name, so a different outcome for two files comes
        // from their names.
        return QUrl::fromLocalFile(
            writePicked(dir, QString::fromLatin1(name), patternBytes(3000)).locator);
    }
    // Relies on uploading() being true by the time pickPhoto() returns; otherwise the wait would
    // end before the pick had run.
    void pickTo(EditChannelViewModel &form)
    {
        form.pickPhoto();
        ASSERT_TRUE(runUntil([&] { return !form.uploading(); }));
    }

    // The members build on each other from here down: the picker takes the dialog, the uploader
    // takes the picker, and the form takes the uploader, so their order matters.
    TempDir dir;
    FakeUploadStorage storage;
    FakeUploadsState &uploads = installUploadsRoutes(server, storage);
    HttpUploadsApi uploadsApi{server.baseUrl(), client, clock};
    ScriptedFileDialog dialogs;
    PlatformAttachmentPicker picker{dialogs};
    PlatformAvatarUploader uploader{uploadsApi,
                                    kChatAvatarPurpose,
                                    [this] { return std::optional<QString>(token); },
                                    picker,
                                    QtUploadTransport::factory(clock),
                                    clock};
    // Tells whether a pick got as far as framing, the step between choosing a file and uploading
    // it.
    int framed = 0;
    // The crop editor's stand-in: hands the chosen file on as framed.
    AvatarUploader::Frame frame = [this](PickedFile picked)
        -> QCoro::Task<std::optional<PickedFile>> {
        ++framed;
        co_return std::optional<PickedFile>(picked);
    };
    EditChannelViewModel form{QStringLiteral("Команда"), QString(), std::nullopt, &uploader, frame};
};

TEST_F(EditChannelPhotoTest, TheDialogOffersPicturesOnlyAndAnotherFileIsRefusedInTheStatusLine)
{
    // The scripted dialog returns the video although its filters do not offer one, so the refusal
    // has to come from the check after the dialog.
    dialogs.choose({fileNamed("clip.mp4")});
    pickTo(form);
    ASSERT_EQ(dialogs.requests().size(), 1);
    EXPECT_EQ(dialogs.requests().first().title, QStringLiteral("Изменить фото"));
    EXPECT_EQ(dialogs.requests().first().nameFilters, PlatformAttachmentPicker::pictureFilters());
    for (const QString &offered : PlatformAttachmentPicker::pictureFilters())
        EXPECT_FALSE(offered.contains(QStringLiteral("mp4"))) << offered.toStdString();
    EXPECT_EQ(form.statusLine(), QStringLiteral("Подойдёт JPEG, PNG или WebP"));
    EXPECT_TRUE(form.statusIsError());
    EXPECT_FALSE(form.uploaded());
    EXPECT_EQ(framed, 0) << "the crop editor is not opened on a video";
    EXPECT_EQ(grants(), 0);
    EXPECT_TRUE(form.canSave()) << "the rest of the form stays usable";

    // A picture chosen next goes up as the group's photo and clears the error.
    dialogs.choose({fileNamed("g.png")});
    pickTo(form);
    EXPECT_EQ(framed, 1);
    EXPECT_EQ(form.statusLine(), QStringLiteral("Фото загружено — сохраните, чтобы применить"));
    const std::optional<QString> id = form.resultValue().avatarAttachmentId;
    // Stops the test before the id is dereferenced below.
    ASSERT_TRUE(id);
    // The id in the form's result is the one the server stored, filed under the purpose given to
    // the uploader.
    EXPECT_EQ(uploads.uploads.value(*id).purpose, QStringLiteral("chat_avatar"));
}

} // namespace
} // namespace quillora::test
