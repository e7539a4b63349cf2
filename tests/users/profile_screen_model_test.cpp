// The own profile screen's rules over the real profile client, the profile store and the fake
// workspace server's profile routes, with the scripted overlays: the checks, what a save sends,
// the baseline while the person types, the leave guard and the photo block.

#include "fake_overlays.h"
#include "fake_presence_sources.h"
#include "features/users/data/profile_store.h"
#include "features/users/presentation/profile_screen_model.h"
#include "realtime/realtime_harness.h"
#include "users_fixture.h"

using namespace quillora;
using namespace quillora::test;

namespace {

// Takes the framing step's place and hands the picked file back as it came, so the photo tests
// reach the uploader without a framing screen.
QCoro::Task<std::optional<PickedFile>> framedAsPicked(PickedFile picked)
{
    co_return picked;
}

// Puts the real store on the profile client of UsersFixture, so loads and saves travel to the fake
// server as requests; only the uploader and the overlays are scripted. A test usually edits the
// server's user through me(), shows the screen, types, saves, and then compares the PATCH body,
// the toast and the model. Seeding has to come before show(), because the first load fills the
// form.
class ProfileScreen : public UsersFixture {
protected:
    void SetUp() override
    {
        // The tests below rest on this user: "about" is null so that one field starts empty, and
        // the first and last names give the initials "АП".
        state.addUser(QStringLiteral("u1"), QStringLiteral("Анна Петрова"),
                      QStringLiteral("anna@example.com"),
                      Json{{"firstName", "Анна"}, {"lastName", "Петрова"},
                           {"jobTitle", "Дизайнер"}, {"about", nullptr}});
        h.connectReady();
    }
    void TearDown() override
    {
        // The pointer is empty when a test has already reset the model. One test disposes the
        // model itself, so dispose() also has to bear a second call.
        if (model)
            model->dispose();
        // Runs what is still queued while the store, the overlays and the harness exist; after
        // this the members are destroyed.
        drainEventLoop();
    }

    // A reference into the fake server's own data, so writing to it plays an edit made elsewhere.
    // The store learns of it only through a later load or save. The user must exist, since the
    // pointer is not checked.
    Json &me() { return *state.user(QStringLiteral("u1")); }
    // The screen shown and its first load ended.
    ProfileScreenModel &show()
    {
        model = std::make_unique<ProfileScreenModel>(store, overlays, framedAsPicked,
                                                     [this] { ++pops; });
        model->start();
        // Waits for the end of "loading" and not for "form", so the test with a failing first load
        // can use it too. EXPECT is used because ASSERT cannot stand in a function that returns a
        // value.
        EXPECT_TRUE(runUntil([&] { return model->body() != QStringLiteral("loading"); }));
        return *model;
    }
    void type(ProfileField field, const QString &text) { model->field(field).setText(text); }
    Json lastPatch() const
    {
        // Gives a null Json when no PATCH has arrived, so a body comparison fails instead of
        // reading an empty optional.
        const auto request = server.lastRequest(QStringLiteral("/v1/profile"), "PATCH");
        return request ? request->jsonBody() : Json();
    }
    void saveAndWait()
    {
        // Counted first, so that the wait below is for this save's request and not for one sent
        // earlier in the test.
        const int before = server.requestCount(QStringLiteral("/v1/profile"), "PATCH");
        model->save();
        // Both conditions are needed: "not saving" alone also holds before the save has begun, and
        // the request count alone rises before the answer is handled. A failed ASSERT leaves only
        // this helper, not the calling test.
        ASSERT_TRUE(runUntil([&] {
            return server.requestCount(QStringLiteral("/v1/profile"), "PATCH") > before
                   && !store.saving();
        }));
        drainEventLoop();
    }

    RealtimeHarness h;
    std::optional<QString> session = token;
    FakeAvatarUploader uploader;
    // The order of the members matters: the store is built from the uploader and the harness above
    // it, and the model below it is destroyed first. The session is read through the lambda at
    // each call, not copied at construction.
    ProfileStore store{profile,
                       uploader,
                       [] { return std::optional(QStringLiteral("u1")); },
                       h.rt(),
                       [this] { return session; }};
    FakeOverlays overlays;
    int pops = 0;
    std::unique_ptr<ProfileScreenModel> model;
};

} // namespace

TEST_F(ProfileScreen, LoadsAfterTheFrameOnlyWhenTheStoreIsIdleAndFillsTheForm)
{
    // Built by hand because show() waits until the loading state is over, and that state is what
    // this test looks at first.
    model = std::make_unique<ProfileScreenModel>(store, overlays, framedAsPicked, [] {});
    model->start();
    EXPECT_EQ(model->body(), QStringLiteral("loading"));
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/profile"), "GET"), 0) << "after the frame";
    ASSERT_TRUE(runUntil([&] { return model->body() == QStringLiteral("form"); }));
    EXPECT_EQ(model->firstName()->text(), QStringLiteral("Анна"));
    EXPECT_EQ(model->lastName()->text(), QStringLiteral("Петрова"));
    EXPECT_EQ(model->jobTitle()->text(), QStringLiteral("Дизайнер"));
    EXPECT_EQ(model->about()->text(), QString());
    EXPECT_EQ(model->email(), QStringLiteral("anna@example.com"));
    // These three flags differ. Dirty means the person has typed since the form was filled,
    // changed means the trimmed form differs from the baseline, and savable also needs every check
    // to pass and no save to be running.
    EXPECT_FALSE(model->isDirty());
    EXPECT_FALSE(model->isChanged());
    EXPECT_FALSE(model->isSavable());

    // A second screen over a store that is ready reads nothing again.
    ProfileScreenModel second(store, overlays, framedAsPicked, [] {});
    second.start();
    // Gives a queued read the chance to go out; without it the count below could still be 1 just
    // because nothing had run yet.
    drainEventLoop();
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/profile"), "GET"), 1);
    EXPECT_EQ(second.firstName()->text(), QStringLiteral("Анна"));
}

TEST_F(ProfileScreen, ALoadFailureShowsTheStoreTextAndRetries)
{
    // Fails one request only, so the retry below gets a normal answer from the same route.
    server.failNext(QStringLiteral("/v1/profile"), 500, QStringLiteral("internal"));
    show();
    EXPECT_EQ(model->body(), QStringLiteral("failed"));
    EXPECT_FALSE(model->loadError().isEmpty());
    model->retryLoad();
    ASSERT_TRUE(runUntil([&] { return model->body() == QStringLiteral("form"); }));
}

TEST_F(ProfileScreen, ChecksCountCodePointsOfTheTrimmedText)
{
    // One code point but two UTF-16 units. Eighty of them make a QString of size 160, so a check
    // by size() would refuse a text that the counter has to show as "80/80".
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    const struct {
        const char *name;
        ProfileField field;
        QString text;
        const char *counter;
        const char *refusal; // "" for none
    } cases[] = {
        {"blank first name", ProfileField::firstName, QStringLiteral("   "), "0/80",
         "Имя не может быть пустым"},
        {"80 code points", ProfileField::firstName, QString(80, u'я'), "80/80", ""},
        {"81 code points", ProfileField::firstName, QString(81, u'я'), "81/80",
         "Не больше 80 символов"},
        {"81 in the last name", ProfileField::lastName, QString(81, u'b'), "81/80",
         "Не больше 80 символов"},
        {"one emoji", ProfileField::lastName, emoji, "1/80", ""},
        {"80 emoji", ProfileField::lastName, emoji.repeated(80), "80/80", ""},
        {"blanks around", ProfileField::jobTitle, QStringLiteral("  абв  "), "3/120", ""},
        {"121 in the job title", ProfileField::jobTitle, QString(121, u'x'), "121/120",
         "Не больше 120 символов"},
        {"about of 280", ProfileField::about, QString(280, u'a'), "280/280", ""},
        {"about of 281", ProfileField::about, QString(281, u'a'), "281/280",
         "Не больше 280 символов"},
    };
    show();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        type(c.field, c.text);
        // The counter works on the trimmed text: "  абв  " has seven characters and shows "3/120",
        // and three blanks show "0/80".
        EXPECT_EQ(model->counter(c.field), QString::fromUtf8(c.counter));
        EXPECT_EQ(model->refusal(c.field).value_or(QString()), QString::fromUtf8(c.refusal));
        // Each accepted text also differs from the stored one, so here only a refusal can keep the
        // form from being savable. That is also why the field is put back afterwards: a refusal
        // left in one field would block the next case.
        EXPECT_EQ(model->isSavable(), *c.refusal == '\0');
        // Back to the stored text for the next case.
        type(c.field, storedProfileValue(*store.profile(), c.field));
    }
}

TEST_F(ProfileScreen, EveryFieldShowsItsOwnMessageAndTheFirstOneGatesSaving)
{
    show();
    type(ProfileField::lastName, QString(81, u'b'));
    type(ProfileField::about, QString(281, u'a'));
    // The two limits differ, so the messages tell the fields apart. The form's refusal is the last
    // name's because that field is checked before the about.
    EXPECT_EQ(model->lastNameError(), QStringLiteral("Не больше 80 символов"));
    EXPECT_EQ(model->aboutError(), QStringLiteral("Не больше 280 символов"));
    EXPECT_EQ(model->formRefusal(), QStringLiteral("Не больше 80 символов"));
    // Shows that the form does have something to save, so the refusal is the reason it is not
    // savable.
    EXPECT_TRUE(model->isChanged());
    EXPECT_FALSE(model->isSavable());
    // Saving is checked again: nothing reaches the server.
    test::waitFor(model->saveNow());
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/profile"), "PATCH"), 0);
}

TEST_F(ProfileScreen, ABlankStoredFirstNameIsRefusedBeforeAnyEdit)
{
    // Written before show(), so the blank name arrives with the first load and not by typing. The
    // check therefore has to run on the filled form, not only on edits.
    me()["firstName"] = "  ";
    show();
    EXPECT_FALSE(model->isDirty());
    EXPECT_EQ(model->firstNameError(), QStringLiteral("Имя не может быть пустым"));
    EXPECT_FALSE(model->isSavable());
}

TEST_F(ProfileScreen, ASaveSendsOnlyWhatChanged)
{
    const struct {
        const char *name;
        std::vector<std::pair<ProfileField, QString>> typed;
        // An optional field that was emptied is sent as null, while an untouched field is missing
        // from the body. The comparison is exact, so an extra key fails the case.
        Json sent; // the body less "expectedVersion"
    } cases[] = {
        {"only the about", {{ProfileField::about, QStringLiteral("  Рисую  ")}},
         Json{{"about", "Рисую"}}},
        {"the job title cleared", {{ProfileField::jobTitle, QStringLiteral("  ")}},
         Json{{"jobTitle", nullptr}}},
        {"the first name changed", {{ProfileField::firstName, QStringLiteral("Аня ")}},
         Json{{"firstName", "Аня"}}},
        {"all four", {{ProfileField::firstName, QStringLiteral("Аня")},
                      {ProfileField::lastName, QString()},
                      {ProfileField::jobTitle, QStringLiteral("Арт-директор")},
                      {ProfileField::about, QStringLiteral("Рисую")}},
         Json{{"firstName", "Аня"}, {"lastName", nullptr}, {"jobTitle", "Арт-директор"},
              {"about", "Рисую"}}},
    };
    // A copy, not a reference: each save changes the server's user, and the copy brings back the
    // original texts and version for the next case.
    const Json original = me();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        me() = original;
        show();
        for (const auto &[field, text] : c.typed)
            type(field, text);
        ASSERT_TRUE(model->isSavable());
        saveAndWait();
        Json sent = lastPatch();
        // The fallback 0 is no valid match, so a body without the version fails here. The key is
        // then removed so that the table lists only the edited fields.
        EXPECT_EQ(sent.value("expectedVersion", 0), 1);
        sent.erase("expectedVersion");
        EXPECT_EQ(sent, c.sent);
        // Saved: the toast, a clean form refilled from the server's answer.
        ASSERT_NE(overlays.lastToast(), nullptr);
        EXPECT_EQ(overlays.lastToast()->message, QStringLiteral("Профиль сохранён"));
        EXPECT_EQ(overlays.lastToast()->tone, AppToastTone::Success);
        EXPECT_FALSE(model->isDirty());
        EXPECT_FALSE(model->isChanged());
        // The store holds the server's answer: the save was made against version 1 and the server
        // raised it to 2.
        EXPECT_EQ(store.profile()->profileVersion, 2);
        // Compares with the stored text and not with the typed one, because typing "  Рисую  "
        // leaves "Рисую" in the field after the refill.
        for (const auto &[field, text] : c.typed)
            EXPECT_EQ(model->field(field).text(), storedProfileValue(*store.profile(), field));
        // The model goes first, so it does not see the store being emptied. The store must be
        // cleared because a ready store is not read again, and the next case would otherwise keep
        // this one's profile.
        model->dispose();
        model.reset();
        store.clear();
    }
}

TEST_F(ProfileScreen, ASaveFailureIsAToastAndTheFormStaysSavable)
{
    show();
    type(ProfileField::about, QStringLiteral("Рисую"));
    // Only the next request is refused, and the typed text must outlive that, so the person can
    // press save again without typing anything anew.
    server.failNext(QStringLiteral("/v1/profile"), 400, QStringLiteral("invalid_request"));
    saveAndWait();
    ASSERT_NE(overlays.lastToast(), nullptr);
    EXPECT_EQ(overlays.lastToast()->message, store.saveError().value_or(QString()));
    EXPECT_EQ(overlays.lastToast()->tone, AppToastTone::Failure);
    EXPECT_TRUE(model->isDirty());
    EXPECT_TRUE(model->isSavable());
    EXPECT_EQ(model->about()->text(), QStringLiteral("Рисую"));
}

TEST_F(ProfileScreen, AStoreUpdateWhileDirtyMovesOnlyTheBaseline)
{
    show();
    type(ProfileField::jobTitle, QStringLiteral("Арт-директор"));
    // Another device saved a newer version.
    me()["about"] = "С другого устройства";
    // Raised together with the text, because the store keeps the profile it holds when an older
    // version arrives, and the baseline is checked by this number.
    me()["profileVersion"] = 2;
    test::waitFor(store.load());
    drainEventLoop();
    EXPECT_EQ(model->baseline()->profileVersion, 2);
    EXPECT_EQ(model->jobTitle()->text(), QStringLiteral("Арт-директор"));
    EXPECT_EQ(model->about()->text(), QString()) << "the typed form keeps its text";
    // Judged against the newest version: the about differs from it now.
    EXPECT_TRUE(model->isChanged());

    // A clean form follows the store.
    ProfileScreenModel clean(store, overlays, framedAsPicked, [] {});
    // Starts on the store's version 2 without any typing, so when version 3 arrives its fields are
    // refilled, unlike those of the dirty model above.
    clean.start();
    me()["jobTitle"] = "Иллюстратор";
    me()["profileVersion"] = 3;
    test::waitFor(store.load());
    drainEventLoop();
    EXPECT_EQ(clean.jobTitle()->text(), QStringLiteral("Иллюстратор"));
    EXPECT_FALSE(clean.isDirty());
}

TEST_F(ProfileScreen, TypingTheOriginalBackMakesTheFormCleanAndLeavingAsksNothing)
{
    show();
    type(ProfileField::jobTitle, QStringLiteral("Арт-директор"));
    EXPECT_TRUE(model->isSavable());
    type(ProfileField::jobTitle, QStringLiteral("Дизайнер"));
    // Typing marks the form dirty even when the text ends up as it was. Saving and the leave guard
    // go by isChanged(), so neither is offered here.
    EXPECT_TRUE(model->isDirty());
    EXPECT_FALSE(model->isChanged());
    EXPECT_FALSE(model->isSavable());
    EXPECT_FALSE(model->holdPop());
    // With nothing changed, back() leaves straight away: no confirm is recorded and the pop
    // callback runs once.
    model->back();
    drainEventLoop();
    EXPECT_TRUE(overlays.confirms().isEmpty());
    EXPECT_EQ(pops, 1);
}

TEST_F(ProfileScreen, AStoredValueWithBlanksCountsAsChangedAtOnceAndIsSentTrimmed)
{
    // The baseline keeps the trailing blank while the form is compared trimmed, so "Петрова"
    // differs from "Петрова " before anyone types. Only that field is sent.
    me()["lastName"] = "Петрова ";
    show();
    EXPECT_FALSE(model->isDirty());
    EXPECT_TRUE(model->isChanged());
    EXPECT_TRUE(model->isSavable());
    saveAndWait();
    Json sent = lastPatch();
    sent.erase("expectedVersion");
    EXPECT_EQ(sent, (Json{{"lastName", "Петрова"}}));
}

TEST_F(ProfileScreen, AVersionConflictKeepsTheTypedTextWithTheNewBaseline)
{
    show();
    type(ProfileField::about, QStringLiteral("Рисую"));
    // Another device saved first.
    me()["jobTitle"] = "Иллюстратор";
    me()["profileVersion"] = 2;
    saveAndWait();
    // A conflict makes the store read the profile again, and that read can outlast the save, so
    // saveAndWait() alone is not enough to see version 2.
    ASSERT_TRUE(runUntil([&] { return store.profile()->profileVersion == 2; }));
    drainEventLoop();
    ASSERT_NE(overlays.lastToast(), nullptr);
    EXPECT_EQ(overlays.lastToast()->tone, AppToastTone::Failure);
    EXPECT_EQ(model->about()->text(), QStringLiteral("Рисую"));
    EXPECT_EQ(model->jobTitle()->text(), QStringLiteral("Дизайнер")) << "typed form kept";
    EXPECT_EQ(model->baseline()->profileVersion, 2);
    // The next save sends the new version.
    type(ProfileField::jobTitle, QStringLiteral("Иллюстратор"));
    // The job title typed above now equals the new baseline, so only the about is left to send.
    // Had the form kept "Дизайнер", this save would have written it over the other device's value.
    saveAndWait();
    EXPECT_EQ(lastPatch().value("expectedVersion", 0), 2);
    EXPECT_EQ(overlays.lastToast()->message, QStringLiteral("Профиль сохранён"));
}

TEST_F(ProfileScreen, TheLeaveGuardAsksWhileChanged)
{
    const struct {
        const char *name;
        std::optional<bool> answer; // none: dismissed
        int pops;
    } cases[] = {
        {"Остаться", false, 0},
        {"Уйти", true, 1},
        {"dismissed", std::nullopt, 0},
    };
    show();
    type(ProfileField::jobTitle, QStringLiteral("Арт-директор"));
    // Keeps the dialog open until the test answers it, which makes room for the second press of
    // back.
    overlays.holdAnswers(true);
    // One model serves all three cases. The pop callback only counts, so the screen is still there
    // after the "Уйти" case and can ask again, and the counter has to be reset each time.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        pops = 0;
        // Returns true to hold the pop and also opens the question; the pop itself comes later,
        // from the answer.
        EXPECT_TRUE(model->holdPop());
        drainEventLoop();
        ASSERT_EQ(overlays.openCount(), 1);
        const ConfirmRequest &asked = overlays.confirms().last();
        EXPECT_EQ(asked.title, QStringLiteral("Уйти без сохранения?"));
        EXPECT_EQ(asked.message, QStringLiteral("Изменения в профиле не сохранятся."));
        EXPECT_EQ(asked.confirmLabel, QStringLiteral("Уйти"));
        EXPECT_EQ(asked.cancelLabel, QStringLiteral("Остаться"));
        // Asked once however often back is pressed meanwhile.
        model->back();
        drainEventLoop();
        EXPECT_EQ(overlays.openCount(), 1);
        // A dismissed dialog gives no answer at all, which must count as staying, just like false.
        if (c.answer)
            overlays.answerConfirm(*c.answer);
        else
            overlays.answerModal(std::nullopt);
        drainEventLoop();
        EXPECT_EQ(pops, c.pops);
        EXPECT_EQ(model->jobTitle()->text(), QStringLiteral("Арт-директор"));
    }
}

TEST_F(ProfileScreen, TheAnswerOfAScreenThatWentAwayPopsNothing)
{
    show();
    type(ProfileField::jobTitle, QStringLiteral("Арт-директор"));
    overlays.holdAnswers(true);
    model->back();
    drainEventLoop();
    // Disposed while the question is still open, so the "leave" answer below reaches a screen that
    // is gone and must not run its callback.
    model->dispose();
    overlays.answerConfirm(true);
    drainEventLoop();
    EXPECT_EQ(pops, 0);
}

TEST_F(ProfileScreen, ThePhotoBlockFollowsTheUpload)
{
    // The scripted uploader sends nothing to the server, so the attachment is registered by hand
    // for the save that names it.
    state.avatarAttachments.insert(QStringLiteral("att-1"));
    show();
    EXPECT_EQ(model->chooseLabel(), QStringLiteral("Добавить фото"));
    EXPECT_FALSE(model->isRemovable());
    EXPECT_EQ(model->initials(), QStringLiteral("АП"));

    Completer<AvatarUpload> upload = uploader.onUpload.hold();
    model->choosePhoto();
    // The upload starts only after picking and framing, so the test waits until the framed file
    // has reached the uploader before it reports progress.
    ASSERT_TRUE(runUntil([&] { return uploader.framed.size() == 1; }));
    EXPECT_TRUE(model->isUploading());
    EXPECT_EQ(model->uploadProgress(), 0) << "indeterminate at 0";
    uploader.progress(0.4);
    EXPECT_DOUBLE_EQ(model->uploadProgress(), 0.4);
    // A second choice while one uploads does nothing.
    model->choosePhoto();
    drainEventLoop();
    EXPECT_EQ(uploader.calls(), 1);

    // Uploaded: staged, then saved at once; held on the server to see the staged state.
    server.hold(QStringLiteral("/v1/profile"));
    upload.complete(AvatarUpload{QStringLiteral("att-1"), std::nullopt, *uploader.picks});
    ASSERT_TRUE(server.waitForHeld(1, QStringLiteral("/v1/profile")));
    EXPECT_FALSE(model->isUploading());
    EXPECT_TRUE(model->isStaged());
    EXPECT_TRUE(model->isSaving());
    // The server has not answered yet, so the preview comes from the picked file that travels with
    // the upload result.
    EXPECT_EQ(model->previewPath(), QStringLiteral("/tmp/me.png"));
    EXPECT_EQ(model->chooseLabel(), QStringLiteral("Заменить фото"));
    EXPECT_TRUE(model->isRemovable());
    EXPECT_EQ(model->pendingNote(), QStringLiteral("Фото применится после сохранения"));
    EXPECT_TRUE(model->isChanged());
    EXPECT_FALSE(model->isSavable()) << "the store saves";
    server.release();
    ASSERT_TRUE(runUntil([&] { return !store.saving(); }));
    // Once the save has ended the draft is gone, and the photo shown comes from the server's
    // address, not from the local file.
    EXPECT_FALSE(model->isStaged());
    EXPECT_EQ(model->pendingNote(), QString());
    EXPECT_TRUE(model->hasPhoto());
    EXPECT_EQ(model->avatarUrl(), QStringLiteral("/v1/attachments/att-1/download"));
}

TEST_F(ProfileScreen, RemovingThePhotoWaitsForTheSave)
{
    me()["avatarUrl"] = "/v1/attachments/old/download";
    show();
    EXPECT_TRUE(model->hasPhoto());
    EXPECT_EQ(model->chooseLabel(), QStringLiteral("Заменить фото"));
    // Removal is only a draft: the screen hides the photo at once, but the server's value becomes
    // null with the next save. Choosing a photo, by contrast, saves by itself.
    model->removePhoto();
    EXPECT_FALSE(model->hasPhoto());
    EXPECT_EQ(model->avatarUrl(), QString());
    EXPECT_EQ(model->pendingNote(), QStringLiteral("Фото удалится после сохранения"));
    EXPECT_EQ(model->chooseLabel(), QStringLiteral("Добавить фото"));
    EXPECT_TRUE(model->isSavable());
    saveAndWait();
    EXPECT_TRUE(me()["avatarUrl"].is_null());
    EXPECT_EQ(model->pendingNote(), QString());
}

TEST_F(ProfileScreen, APhotoErrorShowsInsteadOfTheNote)
{
    show();
    // A result with an error and no attachment id stages nothing, so no note appears and the form
    // stays unchanged.
    uploader.onUpload.succeed(
        AvatarUpload{std::nullopt, QStringLiteral("Файл больше 5 МБ"), *uploader.picks});
    model->choosePhoto();
    // The call count is needed as well, since "not uploading" is already true before the choice
    // has started.
    ASSERT_TRUE(runUntil([&] { return !model->isUploading() && uploader.calls() == 1; }));
    drainEventLoop();
    EXPECT_EQ(model->photoError(), QStringLiteral("Файл больше 5 МБ"));
    EXPECT_EQ(model->pendingNote(), QString());
    EXPECT_FALSE(model->isChanged());
    // Cancelling the picker changes nothing and clears nothing staged.
    uploader.picks.reset();
    model->choosePhoto();
    ASSERT_TRUE(runUntil([&] { return !model->isUploading(); }));
    EXPECT_FALSE(model->isStaged());
    EXPECT_FALSE(model->isChanged());
}
