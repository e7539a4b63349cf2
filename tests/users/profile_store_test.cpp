// The own profile: reading, saving with every outcome, the avatar draft and realtime updates.

#include "fake_presence_sources.h"
#include "fake_users_api.h"
#include "features/users/data/profile_store.h"
#include "pending.h"
#include "realtime/realtime_harness.h"

using namespace quillora;
using namespace quillora::test;

namespace {

// Goes through the real JSON parser. The extra keys are written last, so they can replace a
// default such as the first name "Анна" as well as add fields.
WorkspaceUser profileOf(qint64 version, Json extra = Json::object())
{
    Json json{{"id", "me"}, {"firstName", "Анна"}, {"profileVersion", version}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        json[it.key()] = it.value();
    return WorkspaceUser::fromJson(json);
}

// Frames the picked file as it is, renamed.
QCoro::Task<std::optional<PickedFile>> keepFramed(PickedFile picked)
{
    // The new name lets a test tell the framed file from the picked one when it looks at what the
    // uploader received.
    picked.name = QStringLiteral("framed.png");
    co_return picked;
}

// Plays a person who leaves the framing step: an empty result means there is no file to upload.
QCoro::Task<std::optional<PickedFile>> cancelFraming(PickedFile)
{
    co_return std::nullopt;
}

// A finished upload: an attachment id and no error. The file in it is empty because the tests that
// use this look only at the id and the phases.
AvatarUpload uploaded(const char *attachmentId)
{
    return AvatarUpload{QString::fromLatin1(attachmentId), std::nullopt, PickedFile{}};
}

// Everything around the store is scripted: the client's answers, the picker and upload, the
// realtime frames, the token and the user id. It is a plain struct so that a table test can build
// a fresh store for each case. The token and the id are read through lambdas, so resetting a field
// signs the user out in the middle of a test.
struct ProfileFixture {
    ProfileFixture()
    {
        h.connectReady();
        // Counts the change signals, so a test can also show that a call notified nobody.
        QObject::connect(&store, &ProfileStore::changed, &store, [this] { ++changes; });
    }
    // Scripts one answer and waits for the load to end. The version has to be no older than the
    // one held, or the store keeps its profile.
    void loadWith(WorkspaceUser profile)
    {
        api.onRead.succeed(std::move(profile));
        test::waitFor(store.load());
    }
    // The envelope's keys are laid down first, then the type and the data, so a test can add a
    // frame-level "version" without touching the rest. It only sends; the caller has to wait or
    // drain.
    void profileChanged(Json data, Json envelope = Json::object())
    {
        Json frame = envelope;
        frame["type"] = "workspace.user.profile_changed";
        frame["data"] = std::move(data);
        h.serverSends(toQString(writeCompact(frame)));
    }
    // Holds the arguments of the latest update call. At least one update must have been made,
    // since last() needs a list that is not empty.
    Json lastUpdate() const { return api.log.argsOf(QStringLiteral("update")).last(); }

    RealtimeHarness h;
    FakeProfileApi api;
    FakeAvatarUploader uploader;
    std::optional<QString> token = QStringLiteral("t1");
    std::optional<QString> me = QStringLiteral("me");
    int revalidations = 0;
    int changes = 0;
    // Declared last, so everything it refers to is built before it and destroyed after it.
    ProfileStore store{api,
                       uploader,
                       [this] { return me; },
                       h.rt(),
                       [this] { return token; },
                       [this] { ++revalidations; }};
};

} // namespace

TEST(ProfileStore, LoadReadsTheProfile)
{
    ProfileFixture f;
    f.api.onRead.succeed(profileOf(3));
    // Keeps the load running in the background, so the loading phase can be seen before the answer
    // is handled.
    Pending<> loading(f.store.load());
    EXPECT_EQ(f.store.phase(), ProfilePhase::loading);
    ASSERT_TRUE(loading.waitDone());
    EXPECT_EQ(f.store.phase(), ProfilePhase::ready);
    EXPECT_EQ(f.store.profile()->profileVersion, 3);
    EXPECT_EQ(f.api.log.argsOf("read").at(0), (Json{{"token", "t1"}}));

    // An older answer does not replace a newer profile.
    f.loadWith(profileOf(2));
    EXPECT_EQ(f.store.profile()->profileVersion, 3);
    EXPECT_EQ(f.store.phase(), ProfilePhase::ready);

    f.token.reset();
    test::waitFor(f.store.load());
    // Two reads, the first load and loadWith(); the load without a token sent nothing.
    EXPECT_EQ(f.api.log.count("read"), 2);
}

TEST(ProfileStore, LoadsWhileReadingLeadToExactlyOneMoreRead)
{
    ProfileFixture f;
    // The first read stays open while the answer scripted next waits for the second read.
    Completer<WorkspaceUser> first = f.api.onRead.hold();
    f.api.onRead.succeed(profileOf(5));
    Pending<> loading(f.store.load());
    // Both calls return while the first read is still open. They only note that another read is
    // wanted, and two notes still lead to one read.
    test::waitFor(f.store.load());
    test::waitFor(f.store.load());
    EXPECT_EQ(f.api.log.count("read"), 1);
    first.complete(profileOf(4));
    ASSERT_TRUE(loading.waitDone());
    ASSERT_TRUE(runUntil([&] { return f.store.profile() && f.store.profile()->profileVersion == 5; }));
    // Gives a third read the chance to show itself before the count is checked.
    drain();
    EXPECT_EQ(f.api.log.count("read"), 2);
    EXPECT_EQ(f.store.phase(), ProfilePhase::ready);
}

TEST(ProfileStore, FailedReads)
{
    const struct {
        const char *name;
        std::function<void(ScriptedCall<WorkspaceUser> &)> script;
        const char *error;
        int revalidations;
    } cases[] = {
        {"offline", [](auto &call) { call.fail(ProfileException("Нет связи с сервером")); }, "Нет связи с сервером", 0},
        {"malformed", [](auto &call) { call.fail(ProfileException("Не удалось прочитать ответ сервера")); },
         "Не удалось прочитать ответ сервера", 0},
        {"session", [](auto &call) { call.fail(ProfileSessionInvalidException()); }, "Сессия истекла. Войдите снова.", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ProfileFixture f;
        c.script(f.api.onRead);
        test::waitFor(f.store.load());
        EXPECT_EQ(f.store.phase(), ProfilePhase::failed);
        EXPECT_EQ(f.store.error(), QString::fromUtf8(c.error));
        // Only an invalid session asks for the session to be checked again; a lost connection or a
        // broken answer does not.
        EXPECT_EQ(f.revalidations, c.revalidations);
        // The next read clears the error.
        f.loadWith(profileOf(1));
        EXPECT_EQ(f.store.error(), std::nullopt);
    }
}

TEST(ProfileStore, SaveSendsTheChangesAgainstTheHeldVersion)
{
    ProfileFixture f;
    f.loadWith(profileOf(3));
    EXPECT_FALSE(f.store.saving());
    f.api.onUpdate.succeed(profileOf(4, Json{{"firstName", "Аня"}}));
    // Each optional field has three states: an edit set to no value is sent as null, an edit set
    // to a text sends the text, and {} leaves the field out. So the body has "lastName" as null
    // and no "jobTitle" at all.
    Pending<bool> saving(f.store.save(QStringLiteral("Аня"), ProfileEdit<QString>::set(std::nullopt), {},
                                      ProfileEdit<QString>::set(QStringLiteral("Пишу код"))));
    // The flag is up as soon as save() has been called, before any answer, which is what lets a
    // second save be refused.
    EXPECT_TRUE(f.store.saving());
    ASSERT_TRUE(saving.waitDone());
    EXPECT_TRUE(*saving.value());
    EXPECT_FALSE(f.store.saving());
    EXPECT_EQ(f.store.profile()->firstName, QStringLiteral("Аня"));
    EXPECT_EQ(f.lastUpdate(), (Json{{"token", "t1"}, {"expectedVersion", 3}, {"firstName", "Аня"},
                                    {"lastName", nullptr}, {"about", "Пишу код"}}));
}

TEST(ProfileStore, SaveFailuresAndTheirTexts)
{
    const struct {
        const char *name;
        std::function<void(ScriptedCall<WorkspaceUser> &)> script;
        const char *saveError;
        // The load that sets up the case counts as one, so 2 means the save led to a further read.
        // That happens only for the version conflict.
        int reads; // after the save
        int revalidations;
    } cases[] = {
        {"unchanged by the server", [](auto &call) { call.fail(ProfileUnchangedException()); },
         "Ничего не изменилось", 1, 0},
        {"nothing to send",
         [](auto &call) {
             // Carries the same meaning as the case above but as a plain exception, and its own
             // text is shown, with the full stop at the end.
             call.fail(ProfileException("Ничего не изменилось.", QStringLiteral("profile_unchanged"),
                                        QStringLiteral("update with no editable field")));
         },
         "Ничего не изменилось.", 1, 0},
        {"version conflict", [](auto &call) { call.fail(ProfileVersionConflictException()); },
         "Профиль изменился. Обновили — проверьте и сохраните ещё раз.", 2, 0},
        {"rejected",
         [](auto &call) { call.fail(ProfileRejectedException(QStringLiteral("invalid_name"), "PATCH /v1/profile answered 400")); },
         "Проверьте поля и попробуйте ещё раз.", 1, 0},
        {"server error",
         [](auto &call) { call.fail(ProfileException("Не получилось. Попробуйте ещё раз.", std::nullopt, QStringLiteral("PATCH /v1/profile answered HTTP 500"))); },
         "Не получилось. Попробуйте ещё раз.", 1, 0},
        {"offline", [](auto &call) { call.fail(ProfileException("Нет связи с сервером")); }, "Нет связи с сервером", 1, 0},
        {"session", [](auto &call) { call.fail(ProfileSessionInvalidException()); }, "Сессия истекла. Войдите снова.", 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ProfileFixture f;
        f.loadWith(profileOf(3));
        c.script(f.api.onUpdate);
        // Ready for the read that follows a conflict; the other cases leave it unused.
        f.api.onRead.succeed(profileOf(4));
        EXPECT_FALSE(test::waitFor(f.store.save(QStringLiteral("Аня"))));
        // The read after a conflict can still be running when save() returns, so it is let through
        // before the calls are counted.
        drain();
        EXPECT_FALSE(f.store.saving());
        EXPECT_EQ(f.store.saveError(), QString::fromUtf8(c.saveError));
        EXPECT_EQ(f.api.log.count("read"), c.reads);
        EXPECT_EQ(f.revalidations, c.revalidations);
        // None of these saves carried a photo, so a failure must not touch the avatar's phase.
        EXPECT_EQ(f.store.avatarPhase(), AvatarPhase::idle);
    }
}

TEST(ProfileStore, SaveNeedsATokenAProfileAndNoSaveRunning)
{
    ProfileFixture f;
    EXPECT_FALSE(test::waitFor(f.store.save(QStringLiteral("Аня")))); // no profile yet
    f.loadWith(profileOf(1));
    Completer<WorkspaceUser> held = f.api.onUpdate.hold();
    Pending<bool> first(f.store.save(QStringLiteral("Аня")));
    // Refused at once with false, not queued: the name "Оля" is never sent, and the first save
    // goes on undisturbed.
    EXPECT_FALSE(test::waitFor(f.store.save(QStringLiteral("Оля"))));
    held.complete(profileOf(2));
    ASSERT_TRUE(first.waitDone());
    EXPECT_TRUE(*first.value());
    f.token.reset();
    EXPECT_FALSE(test::waitFor(f.store.save(QStringLiteral("Оля"))));
    // Covers all four attempts: without a profile, during a save and without a token nothing was
    // sent, so only the first accepted save counts.
    EXPECT_EQ(f.api.log.count("update"), 1);
}

TEST(ProfileStore, AnAvatarIsUploadedStagedAndSavedAtOnce)
{
    ProfileFixture f;
    f.loadWith(profileOf(3));
    Completer<AvatarUpload> upload = f.uploader.onUpload.hold();
    Pending<> choosing(f.store.chooseAvatar(keepFramed));
    // The phase changes with the call itself, before the file has been framed, so a second choice
    // is blocked from the start.
    EXPECT_EQ(f.store.avatarPhase(), AvatarPhase::uploading);
    ASSERT_TRUE(runUntil([&] { return f.uploader.framed.size() == 1; }));
    EXPECT_EQ(f.uploader.framed.at(0).name, QStringLiteral("framed.png"));

    // Progress is clamped to 0..1.
    const struct {
        double reported;
        double shown;
    } progress[] = {{0.25, 0.25}, {1.7, 1.0}, {-0.5, 0.0}, {0.5, 0.5}};
    // 1.7 is shown as 1.0 and -0.5 as 0.0. The last step goes from 0.0 up to 0.5, so a clamped
    // value does not stick.
    for (const auto &p : progress) {
        f.uploader.progress(p.reported);
        EXPECT_DOUBLE_EQ(f.store.avatarProgress(), p.shown);
    }

    // Scripted before the upload completes, because chooseAvatar() goes straight on to save and
    // ends only after that save.
    f.api.onUpdate.succeed(profileOf(4, Json{{"avatarUrl", "/avatars/me.png"}}));
    upload.complete(AvatarUpload{QStringLiteral("att-1"), std::nullopt, f.uploader.framed.at(0)});
    ASSERT_TRUE(choosing.waitDone());
    EXPECT_EQ(f.lastUpdate(), (Json{{"token", "t1"}, {"expectedVersion", 3}, {"avatarAttachmentId", "att-1"}}));
    EXPECT_EQ(f.store.profile()->avatarUrl, QStringLiteral("/avatars/me.png"));
    // A saved avatar leaves no draft behind.
    EXPECT_EQ(f.store.avatarPhase(), AvatarPhase::idle);
    EXPECT_EQ(f.store.stagedAvatarId(), std::nullopt);
    EXPECT_EQ(f.store.avatarProgress(), 0);
}

TEST(ProfileStore, AStagedAvatarStaysWhenItsSaveFailsAndTravelsWithTheNextSave)
{
    ProfileFixture f;
    f.loadWith(profileOf(3));
    f.uploader.onUpload.succeed(uploaded("att-1"));
    f.api.onUpdate.fail(ProfileException("Нет связи с сервером"));
    test::waitFor(f.store.chooseAvatar(keepFramed));
    // The upload itself worked and only the save failed, so the attachment id is kept and the file
    // need not be uploaded again.
    EXPECT_EQ(f.store.avatarPhase(), AvatarPhase::staged);
    EXPECT_EQ(f.store.stagedAvatarId(), QStringLiteral("att-1"));
    EXPECT_EQ(f.store.avatarProgress(), 1);
    EXPECT_EQ(f.store.saveError(), QStringLiteral("Нет связи с сервером"));

    // Choosing again and cancelling keeps it staged.
    f.uploader.picks.reset();
    test::waitFor(f.store.chooseAvatar(keepFramed));
    EXPECT_EQ(f.store.avatarPhase(), AvatarPhase::staged);

    f.api.onUpdate.succeed(profileOf(4));
    // The caller passes only the job title; the store adds the staged attachment id by itself. The
    // expected version is still 3, because the failed save changed nothing.
    EXPECT_TRUE(test::waitFor(f.store.save(std::nullopt, {}, ProfileEdit<QString>::set(QStringLiteral("Инженер")))));
    EXPECT_EQ(f.lastUpdate(), (Json{{"token", "t1"}, {"expectedVersion", 3}, {"jobTitle", "Инженер"},
                                    {"avatarAttachmentId", "att-1"}}));
}

TEST(ProfileStore, AnAvatarTheServerCannotUseIsDropped)
{
    ProfileFixture f;
    f.loadWith(profileOf(3));
    f.uploader.onUpload.succeed(uploaded("att-1"));
    // Unlike a lost connection, this failure says the attachment itself cannot be used. Keeping
    // the id would make each later save fail in the same way, so it is dropped and a new upload is
    // needed.
    f.api.onUpdate.fail(ProfileAvatarUnavailableException());
    test::waitFor(f.store.chooseAvatar(keepFramed));
    const QString text = QStringLiteral("Не удалось применить фото. Попробуйте загрузить снова.");
    EXPECT_EQ(f.store.avatarPhase(), AvatarPhase::failed);
    EXPECT_EQ(f.store.avatarError(), text);
    // The same text is set for the photo and for the save, since one failure ended both.
    EXPECT_EQ(f.store.saveError(), text);
    EXPECT_EQ(f.store.stagedAvatarId(), std::nullopt);
}

TEST(ProfileStore, NothingPickedCancelledOrFailedUploads)
{
    ProfileFixture f;
    f.loadWith(profileOf(3));
    f.uploader.picks.reset();
    test::waitFor(f.store.chooseAvatar(keepFramed));
    EXPECT_EQ(f.store.avatarPhase(), AvatarPhase::idle);

    f.uploader.picks = PickedFile{QStringLiteral("me.png")};
    test::waitFor(f.store.chooseAvatar(cancelFraming));
    EXPECT_EQ(f.store.avatarPhase(), AvatarPhase::idle);
    // Neither the cancelled picker nor the cancelled framing got as far as handing over a framed
    // file.
    EXPECT_TRUE(f.uploader.framed.isEmpty());

    f.uploader.onUpload.succeed(AvatarUpload{std::nullopt, QStringLiteral("Файл больше 5 МБ"), PickedFile{}});
    test::waitFor(f.store.chooseAvatar(keepFramed));
    EXPECT_EQ(f.store.avatarPhase(), AvatarPhase::failed);
    EXPECT_EQ(f.store.avatarError(), QStringLiteral("Файл больше 5 МБ"));
    // A failed upload has no attachment id, so the save that normally follows is skipped.
    EXPECT_EQ(f.api.log.count("update"), 0);

    // One upload at a time.
    Completer<AvatarUpload> held = f.uploader.onUpload.hold();
    Pending<> running(f.store.chooseAvatar(keepFramed));
    test::waitFor(f.store.chooseAvatar(keepFramed));
    // Counts picker calls, also those that led nowhere: nothing picked, framing cancelled, upload
    // failed and the one now held. The choice made during the held upload is not among them.
    EXPECT_EQ(f.uploader.calls(), 4);
    held.complete(AvatarUpload{std::nullopt, QStringLiteral("Загрузка прервана"), PickedFile{}});
    ASSERT_TRUE(running.waitDone());
    EXPECT_EQ(f.store.avatarError(), QStringLiteral("Загрузка прервана"));
}

TEST(ProfileStore, RemovingTheAvatarIsSentWithTheNextSave)
{
    ProfileFixture f;
    f.loadWith(profileOf(3));
    // Removing is a no-op when there is neither a saved nor a staged photo, and it must not even
    // send a change signal.
    const int before = f.changes;
    f.store.removeAvatar(); // no photo and none staged
    EXPECT_FALSE(f.store.avatarRemoved());
    EXPECT_EQ(f.changes, before);

    f.loadWith(profileOf(4, Json{{"avatarUrl", "/a.png"}}));
    f.store.removeAvatar();
    EXPECT_TRUE(f.store.avatarRemoved());
    f.api.onUpdate.succeed(profileOf(5));
    // No field is passed, yet there is something to send: the pending removal goes out as a null
    // attachment id.
    EXPECT_TRUE(test::waitFor(f.store.save()));
    EXPECT_EQ(f.lastUpdate(), (Json{{"token", "t1"}, {"expectedVersion", 4}, {"avatarAttachmentId", nullptr}}));
    EXPECT_FALSE(f.store.avatarRemoved());
}

TEST(ProfileStore, AProfileChangedElsewhereIsReadAgain)
{
    ProfileFixture f;
    // Without a profile, the signed-in user's id decides.
    f.api.onRead.succeed(profileOf(2));
    // The store is still empty here, so there is no profile to compare the user with and the id
    // from the lambda is used.
    f.profileChanged(Json{{"userId", "me"}, {"version", 2}});
    ASSERT_TRUE(runUntil([&] { return f.store.phase() == ProfilePhase::ready; }));
    EXPECT_EQ(f.api.log.count("read"), 1);

    // The store holds version 2 of "me". Each frame breaks one rule: another user, a version that
    // is not newer, a version that is not a number, or an envelope version other than 1. The high
    // 9 makes sure the version is not what stops the other cases.
    const struct {
        const char *name;
        Json data;
        Json envelope;
    } ignored[] = {
        {"another user", Json{{"userId", "you"}, {"version", 9}}, Json::object()},
        {"the same version", Json{{"userId", "me"}, {"version", 2}}, Json::object()},
        {"version as text", Json{{"userId", "me"}, {"version", "9"}}, Json::object()},
        {"envelope version 2", Json{{"userId", "me"}, {"version", 9}}, Json{{"version", 2}}},
    };
    for (const auto &c : ignored) {
        SCOPED_TRACE(c.name);
        f.profileChanged(c.data, c.envelope);
        drain();
        EXPECT_EQ(f.api.log.count("read"), 1);
    }
    f.api.onRead.succeed(profileOf(3));
    // Version 3 is newer than the held 2. An envelope version of 1 is accepted, and so is none at
    // all, as the first frame showed.
    f.profileChanged(Json{{"userId", "me"}, {"version", 3}}, Json{{"version", 1}});
    ASSERT_TRUE(runUntil([&] { return f.store.profile()->profileVersion == 3; }));

    // With no profile and no signed-in id there is nobody the frame could belong to, so even
    // version 9 causes no read.
    f.me.reset();
    f.store.clear();
    f.profileChanged(Json{{"userId", "me"}, {"version", 9}});
    drain();
    EXPECT_EQ(f.api.log.count("read"), 2);
}

TEST(ProfileStore, AnswersAfterClearChangeNothing)
{
    ProfileFixture f;
    f.loadWith(profileOf(3));
    Completer<WorkspaceUser> save = f.api.onUpdate.hold();
    Pending<bool> saving(f.store.save(QStringLiteral("Аня")));
    // Now a save and a read are both open, so clear() has to cut off two answers and not just one.
    Completer<WorkspaceUser> read = f.api.onRead.hold();
    Pending<> loading(f.store.load());
    drain();
    f.store.clear();
    EXPECT_EQ(f.store.phase(), ProfilePhase::idle);
    EXPECT_FALSE(f.store.saving());
    EXPECT_EQ(f.store.profile(), std::nullopt);
    // Taken after clear(), so signals sent by clearing itself do not count.
    const int before = f.changes;

    save.complete(profileOf(4));
    read.complete(profileOf(4));
    ASSERT_TRUE(saving.waitDone());
    ASSERT_TRUE(loading.waitDone());
    // The server accepted the save, but it belongs to the session that was cleared, so the caller
    // gets false and version 4 is not stored.
    EXPECT_FALSE(*saving.value());
    EXPECT_EQ(f.store.profile(), std::nullopt);
    EXPECT_EQ(f.changes, before);

    // A new session reads again at once.
    f.loadWith(profileOf(7));
    // The reads of the old session leave nothing behind that would hold back or replace the new
    // one's profile.
    EXPECT_EQ(f.store.profile()->profileVersion, 7);
}

TEST(ProfileStore, NothingAfterDispose)
{
    ProfileFixture f;
    // From here each way into the store is tried: a load, a photo choice and a realtime frame.
    // None may reach the client or the uploader, or send a signal.
    f.store.dispose();
    const int before = f.changes;
    test::waitFor(f.store.load());
    test::waitFor(f.store.chooseAvatar(keepFramed));
    f.profileChanged(Json{{"userId", "me"}, {"version", 9}});
    drain();
    EXPECT_EQ(f.api.log.count("read"), 0);
    EXPECT_EQ(f.uploader.calls(), 0);
    EXPECT_EQ(f.changes, before);
}
