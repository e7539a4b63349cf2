// The user directory and the own profile over the real users and profile clients and the fake
// workspace server: what the person sees for each answer the server gives.

#include "fake_presence_sources.h"
#include "features/users/data/profile_store.h"
#include "features/users/data/user_directory_store.h"
#include "realtime/realtime_harness.h"
#include "users_fixture.h"

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

// Runs the user directory and the profile store over the network clients against a fake workspace
// server, and compares what they show with the server's data and injected faults. Three people are
// on the server and the realtime connection is ready before each test begins. Both stores get the
// session from the same member through callbacks and raise the same revalidation counter. The
// search pause runs on the harness clock while requests need the event loop, so a search test has
// to move the first and then wait on the second.
class PeopleOverTheServer : public UsersFixture {
protected:
    void SetUp() override
    {
        // The first and third names both contain a word starting with "Ан", so one search can
        // match two people and leave out the second.
        state.addUser(QStringLiteral("u1"), QStringLiteral("Анна Петрова"),
                      QStringLiteral("anna@example.com"));
        state.addUser(QStringLiteral("u2"), QStringLiteral("Борис"));
        state.addUser(QStringLiteral("u3"), QStringLiteral("Вера Анисимова"));
        h.connectReady();
    }

    QStringList shownIds() const
    {
        QStringList ids;
        for (const WorkspaceUser &person : directory.users())
            ids.append(person.id);
        return ids;
    }

    RealtimeHarness h;
    std::optional<QString> session = token;
    int revalidations = 0;
    // Needs the harness, which is declared above it and therefore also outlives it.
    UserDirectoryStore directory{users, [this] { ++revalidations; }, h.rt(),
                                 [this] { return session; }, h.clock};
    FakeAvatarUploader uploader;
    // The own user is always u1, the first person added in SetUp.
    ProfileStore profileStore{profile,
                              uploader,
                              [] { return std::optional(QStringLiteral("u1")); },
                              h.rt(),
                              [this] { return session; },
                              [this] { ++revalidations; }};
};

// Stands in for the framing step and changes nothing. The file is taken by value, so the coroutine
// holds its own copy.
QCoro::Task<std::optional<PickedFile>> keepAsPicked(PickedFile picked)
{
    co_return picked;
}

} // namespace

TEST_F(PeopleOverTheServer, DirectoryLoadsSearchesAfterThePauseAndResolves)
{
    test::waitFor(directory.load());
    EXPECT_EQ(directory.phase(), UserDirectoryPhase::ready);
    EXPECT_EQ(shownIds(), (QStringList{"u1", "u2", "u3"}));

    // Typing: one request, 300 ms after the last change, with the trimmed query.
    server.clearRequests();
    directory.setQuery(QStringLiteral("А"));
    h.clock.advance(200ms);
    directory.setQuery(QStringLiteral(" Ан "));
    // The second change restarted the pause: 499 ms have passed since the first one and still
    // nothing is sent. The store reports searching during the wait as well.
    h.clock.advance(299ms);
    drainEventLoop();
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/users")), 0);
    EXPECT_TRUE(directory.searching());
    h.clock.advance(1ms);
    ASSERT_TRUE(runUntil([&] { return !directory.searching(); }));
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/users")), 1);
    EXPECT_EQ(server.lastRequest()->query, (QueryList{{"limit", "50"}, {"q", "Ан"}}));
    EXPECT_EQ(shownIds(), (QStringList{"u1", "u3"}));

    // A person the server does not know is none; a known one is fetched once and kept.
    EXPECT_EQ(test::waitFor(directory.resolve(QStringLiteral("nobody"))), std::nullopt);
    // The roster loaded above included u2, so the store is emptied before that id is resolved.
    directory.setQuery(QString());
    directory.clear();
    EXPECT_EQ(test::waitFor(directory.resolve(QStringLiteral("u2")))->title(),
              QStringLiteral("Борис"));
    EXPECT_EQ(directory.user(QStringLiteral("u2"))->title(), QStringLiteral("Борис"));
}

TEST_F(PeopleOverTheServer, DirectoryFailuresShowTheClientsTexts)
{
    const struct {
        const char *name;
        int status;
        const char *error;
        int revalidations;
    } cases[] = {
        {"server error", 500, "Не удалось загрузить коллег", 0},
        {"session", 401, "Сессия истекла", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one store and one counter, so the counter starts over for each of them.
        revalidations = 0;
        // The fault hits one request only, which is why the search further down can succeed and
        // leave results to keep.
        server.failNext(QStringLiteral("/v1/users"), c.status);
        test::waitFor(directory.load());
        EXPECT_EQ(directory.phase(), UserDirectoryPhase::failed);
        EXPECT_EQ(directory.error(), QString::fromUtf8(c.error));
        EXPECT_TRUE(directory.users().empty());
        // Checked before the row makes a second request fail, so it counts the load alone.
        EXPECT_EQ(revalidations, c.revalidations);

        // A search keeps its results and shows the same text.
        directory.setQuery(QStringLiteral("Вера"));
        h.clock.advance(UserDirectoryStore::kSearchPause);
        ASSERT_TRUE(runUntil([&] { return !directory.searching(); }));
        server.failNext(QStringLiteral("/v1/users"), c.status);
        // The retry repeats the current query without the typing pause: the clock is not moved
        // here.
        test::waitFor(directory.retrySearch());
        EXPECT_EQ(directory.searchError(), QString::fromUtf8(c.error));
        EXPECT_EQ(shownIds(), QStringList{"u3"});
        // The next row expects an empty list after its failed load, so the search results must not
        // stay.
        directory.clear();
    }
}

TEST_F(PeopleOverTheServer, ProfileSavesAndEveryRefusalHasItsText)
{
    test::waitFor(profileStore.load());
    ASSERT_EQ(profileStore.phase(), ProfilePhase::ready);
    EXPECT_EQ(profileStore.profile()->profileVersion, 1);

    // The arguments are the first name, last name and job title. Only the job title is set, and
    // the successful save raises the version from 1 to 2.
    EXPECT_TRUE(test::waitFor(profileStore.save(
        std::nullopt, {}, ProfileEdit<QString>::set(QStringLiteral("Инженер")))));
    EXPECT_EQ(profileStore.profile()->jobTitle, QStringLiteral("Инженер"));
    EXPECT_EQ(profileStore.profile()->profileVersion, 2);

    const struct {
        const char *name;
        // Runs just before the row's save and sets up the fault that this save meets, if it needs
        // one.
        std::function<void()> arrange;
        std::optional<QString> firstName;
        const char *saveError;
        int patches; // requests the save sent (at least, for a dropped connection)
    } cases[] = {
        {"no field to send", [] {}, std::nullopt, "Ничего не изменилось.", 0},
        {"nothing changed on the server", [] {}, QStringLiteral("Анна"), "Ничего не изменилось", 1},
        {"blank first name", [] {}, QStringLiteral(" "), "Проверьте поля и попробуйте ещё раз.", 1},
        {"server error", [&] { server.failNext(QStringLiteral("/v1/profile"), 503); },
         QStringLiteral("Аня"), "Не получилось. Попробуйте ещё раз.", 1},
        {"unknown 404", [&] { server.failNext(QStringLiteral("/v1/profile"), 404, QStringLiteral("gone")); },
         QStringLiteral("Аня"), "Проверьте поля и попробуйте ещё раз.", 1},
        // The HTTP stack sends a request again by itself when its connection drops.
        {"offline", [&] { server.dropAll(QStringLiteral("/v1/profile")); }, QStringLiteral("Аня"),
         "Нет связи с сервером", 2},
        {"session", [&] { server.failNext(QStringLiteral("/v1/profile"), 401); },
         QStringLiteral("Аня"), "Сессия истекла. Войдите снова.", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // The server's request log keeps growing over the rows, so the row's own requests are the
        // difference between two counts.
        const int before = server.requestCount(QStringLiteral("/v1/profile"), "PATCH");
        EXPECT_FALSE(test::waitFor(profileStore.save(c.firstName)));
        EXPECT_FALSE(profileStore.saving());
        EXPECT_EQ(profileStore.saveError(), QString::fromUtf8(c.saveError));
        const int sent = server.requestCount(QStringLiteral("/v1/profile"), "PATCH") - before;
        // The number of repeats after a dropped connection is not fixed, so that row gives a lower
        // bound and the others an exact count.
        if (c.patches > 1)
            EXPECT_GE(sent, c.patches);
        else
            EXPECT_EQ(sent, c.patches);
        // No refused save may change the profile held by the store, so it stays at version 2
        // through all the rows.
        EXPECT_EQ(profileStore.profile()->profileVersion, 2);
        // Dropping connections goes on until it is cleared. Without this the session row would
        // meet a dead connection instead of its 401.
        server.clearFaults();
    }
    // Of the seven rows, just the 401 one asks for the session to be checked again.
    EXPECT_EQ(revalidations, 1);
}

TEST_F(PeopleOverTheServer, AVersionConflictReadsTheNewerProfile)
{
    test::waitFor(profileStore.load());
    // Another device saves meanwhile.
    Json &mine = *state.user(QStringLiteral("u1"));
    // The store has loaded version 1, so its next save expects 1 while the server holds 5, and is
    // refused.
    mine["profileVersion"] = 5;
    mine["jobTitle"] = "Дизайнер";

    EXPECT_FALSE(test::waitFor(profileStore.save(QStringLiteral("Аня"))));
    EXPECT_EQ(profileStore.saveError(),
              QStringLiteral("Профиль изменился. Обновили — проверьте и сохраните ещё раз."));
    // The store fetched the newer profile by itself as part of the failed save. The test does not
    // load it again.
    EXPECT_EQ(profileStore.profile()->profileVersion, 5);
    EXPECT_EQ(profileStore.profile()->jobTitle, QStringLiteral("Дизайнер"));

    // Saving again against the version read now goes through.
    EXPECT_TRUE(test::waitFor(profileStore.save(QStringLiteral("Аня"))));
    EXPECT_EQ(profileStore.profile()->firstName, QStringLiteral("Аня"));
    EXPECT_EQ(profileStore.saveError(), std::nullopt);
}

TEST_F(PeopleOverTheServer, AvatarsAreSavedAtOnceOrDroppedWhenTheServerCannotUseThem)
{
    test::waitFor(profileStore.load());

    // An upload the server does not have: the photo is dropped with its text.
    uploader.onUpload.succeed(AvatarUpload{QStringLiteral("att-missing"), std::nullopt, PickedFile{}});
    // Waits for the whole chain: pick, frame, upload and the save that follows at once. The server
    // does not know this attachment id, so it is the save that fails.
    test::waitFor(profileStore.chooseAvatar(keepAsPicked));
    const QString unavailable = QStringLiteral("Не удалось применить фото. Попробуйте загрузить снова.");
    EXPECT_EQ(profileStore.avatarPhase(), AvatarPhase::failed);
    EXPECT_EQ(profileStore.avatarError(), unavailable);
    EXPECT_EQ(profileStore.saveError(), unavailable);
    // The refused id is forgotten, so a later save does not send it again.
    EXPECT_EQ(profileStore.stagedAvatarId(), std::nullopt);
    EXPECT_EQ(profileStore.profile()->avatarUrl, std::nullopt);

    // A stored upload is saved at once, alone.
    state.avatarAttachments.insert(QStringLiteral("att-1"));
    uploader.onUpload.succeed(AvatarUpload{QStringLiteral("att-1"), std::nullopt, PickedFile{}});
    test::waitFor(profileStore.chooseAvatar(keepAsPicked));
    // The version is still 1 because the refused save above did not raise it.
    EXPECT_EQ(parseJson(server.lastRequest()->body),
              (Json{{"expectedVersion", 1}, {"avatarAttachmentId", "att-1"}}));
    EXPECT_EQ(profileStore.avatarPhase(), AvatarPhase::idle);
    EXPECT_EQ(profileStore.profile()->avatarUrl,
              QStringLiteral("/v1/attachments/att-1/download"));

    // Removing it goes with the next save as null.
    profileStore.removeAvatar();
    // Removing the photo only marks the change, and this save without arguments sends it. The body
    // expects version 2 because saving the photo raised it from 1.
    EXPECT_TRUE(test::waitFor(profileStore.save()));
    EXPECT_EQ(parseJson(server.lastRequest()->body),
              (Json{{"expectedVersion", 2}, {"avatarAttachmentId", nullptr}}));
    EXPECT_EQ(profileStore.profile()->avatarUrl, std::nullopt);
}
