// The profile client against the fake workspace server: its two requests, the changes it
// sends, its failure family and its long time limit.

#include "users_fixture.h"

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

using Edit = ProfileEdit<QString>;

// Sends profile reads and updates through the client to a fake workspace server, and checks the
// exact requests as well as the exception that each bad answer becomes. The server knows one
// person, u1 at version 1, and one usable attachment, att-1. Faults and canned replies are placed
// on the server before the request that meets them. Expected failures are caught by their base
// type, and caughtType then tells the exact type of the latest one.
class ProfileApiTest : public UsersFixture {
protected:
    void SetUp() override
    {
        state.addUser(QStringLiteral("u1"), QStringLiteral("Анна Петрова"),
                      QStringLiteral("anna@example.com"));
        state.avatarAttachments.insert(QStringLiteral("att-1"));
    }

    // Passes the fixture's token along. Edits a test leaves out stay unset, so they add nothing to
    // the request body.
    QCoro::Task<WorkspaceUser> update(qint64 version, std::optional<QString> first,
                                      Edit last = {}, Edit job = {}, Edit about = {},
                                      Edit avatar = {})
    {
        return profile.update(token, version, std::move(first), std::move(last), std::move(job),
                              std::move(about), std::move(avatar));
    }
};

} // namespace

TEST_F(ProfileApiTest, ReadSendsOnlyTheBearerAndTheWorkspace)
{
    const WorkspaceUser own = test::waitFor(profile.read(token));
    EXPECT_EQ(own.id, "u1");
    EXPECT_EQ(own.profileVersion, 1);
    const auto request = server.lastRequest(QStringLiteral("/v1/profile"));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "GET");
    // Five header names are asked about and two come back, so a read carries no Accept, no
    // Content-Type and no contract header.
    EXPECT_EQ(headerOrder(*request, {"X-Quillora-Client-Contract", "Authorization", "Accept",
                                     "Content-Type", "X-Workspace-Id"}),
              (QList<QByteArray>{"Authorization", "X-Workspace-Id"}));
}

TEST_F(ProfileApiTest, UpdateBodiesInOrder)
{
    struct Case {
        const char *name;
        std::optional<QString> first;
        // An edit has three forms: {} leaves the field out of the body, set(std::nullopt) writes
        // null, and set(text) writes the text.
        Edit last, job, about, avatar;
        const char *body;
    };
    // The bodies contain the versions 1, 2 and 3, so the rows depend on their order and on each
    // update succeeding.
    const Case cases[] = {
        {"first name only", QStringLiteral("Аня"), {}, {}, {}, {},
         R"({"expectedVersion":1,"firstName":"Аня"})"},
        {"every field", QStringLiteral("Аня"), Edit::set(QStringLiteral("Иванова")),
         Edit::set(QStringLiteral("Дизайнер")), Edit::set(QStringLiteral("О себе")),
         Edit::set(QStringLiteral("att-1")),
         R"({"expectedVersion":2,"firstName":"Аня","lastName":"Иванова","jobTitle":"Дизайнер",)"
         R"("about":"О себе","avatarAttachmentId":"att-1"})"},
        {"cleared fields", std::nullopt, Edit::set(std::nullopt), {}, Edit::set(std::nullopt),
         Edit::set(std::nullopt),
         R"({"expectedVersion":3,"lastName":null,"about":null,"avatarAttachmentId":null})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Takes the version the server holds right now, since the row before has raised it by one.
        const qint64 version = lenientInt(*state.user(QStringLiteral("u1")), "profileVersion").value();
        const WorkspaceUser saved =
            test::waitFor(update(version, c.first, c.last, c.job, c.about, c.avatar));
        EXPECT_EQ(saved.profileVersion, version + 1);
        const auto request = server.lastRequest(QStringLiteral("/v1/profile"), "PATCH");
        ASSERT_TRUE(request);
        // Compared byte by byte, so the order of the members counts too: the version first, then
        // the names, job title, about and avatar.
        EXPECT_EQ(request->body, QByteArray(c.body));
        EXPECT_EQ(headerOrder(*request, {"X-Quillora-Client-Contract", "Authorization", "Accept",
                                         "Content-Type"}),
                  (QList<QByteArray>{"Authorization", "Content-Type"}));
        EXPECT_EQ(request->header("Content-Type"), "application/json");
    }
}

TEST_F(ProfileApiTest, NothingToChangeSendsNothing)
{
    server.clearRequests();
    // The client refuses this update itself. The error has a code and a detail although no request
    // reached the server.
    const auto failure = failureOf<ProfileException>(update(1, std::nullopt));
    ASSERT_TRUE(failure);
    EXPECT_EQ(caughtType, typeid(ProfileException)); // the plain type, not the 409 subclass
    EXPECT_EQ(failure->message(), "Ничего не изменилось.");
    EXPECT_EQ(failure->code(), "profile_unchanged");
    EXPECT_EQ(failure->detail(), "update with no editable field");
    EXPECT_EQ(failure->toString(), "ProfileException(Ничего не изменилось.)");
    EXPECT_EQ(server.requestCount(QStringLiteral("/*")), 0);
}

TEST_F(ProfileApiTest, FailuresByStatusAndCode)
{
    struct Case {
        const char *name;
        FakeResponse response;
        // Holds the exact class expected. Catching by the base type alone would not tell a version
        // conflict from an unchanged profile.
        std::type_index type;
        const char *message;
        std::optional<QString> code;
        std::optional<QString> detail;
    };
    // A 401 gets its own code whatever the body says. A 409 is a version conflict unless its code
    // is profile_unchanged, even with no body at all. Other 400 and 404 answers keep the server's
    // code, if there is one, and name the request in the detail. Success is judged by the exact
    // status, so a 201 with a readable user still fails.
    const Case cases[] = {
        {"401", FakeResponse::error(401, QStringLiteral("profile_unchanged")),
         typeid(ProfileSessionInvalidException), "Сессия истекла. Войдите снова.",
         QStringLiteral("invalid_session"), std::nullopt},
        {"409 unchanged", FakeResponse::error(409, QStringLiteral("profile_unchanged")),
         typeid(ProfileUnchangedException), "Ничего не изменилось.",
         QStringLiteral("profile_unchanged"), std::nullopt},
        {"409 other", FakeResponse::error(409, QStringLiteral("stale")),
         typeid(ProfileVersionConflictException),
         "Профиль изменился. Обновили — проверьте и сохраните ещё раз.",
         QStringLiteral("profile_version_conflict"), std::nullopt},
        {"409 without a body", FakeResponse::error(409, std::nullopt),
         typeid(ProfileVersionConflictException),
         "Профиль изменился. Обновили — проверьте и сохраните ещё раз.",
         QStringLiteral("profile_version_conflict"), std::nullopt},
        {"404 avatar", FakeResponse::error(404, QStringLiteral("profile_avatar_unavailable")),
         typeid(ProfileAvatarUnavailableException),
         "Не удалось применить фото. Попробуйте загрузить снова.",
         QStringLiteral("profile_avatar_unavailable"), std::nullopt},
        {"404 other", FakeResponse::error(404, QStringLiteral("user_not_found")),
         typeid(ProfileRejectedException), "Проверьте поля и попробуйте ещё раз.",
         QStringLiteral("user_not_found"), QStringLiteral("PATCH /v1/profile answered 404")},
        {"400", FakeResponse::error(400, QStringLiteral("invalid_request")),
         typeid(ProfileRejectedException), "Проверьте поля и попробуйте ещё раз.",
         QStringLiteral("invalid_request"), QStringLiteral("PATCH /v1/profile answered 400")},
        {"400 with an HTML body", FakeResponse::text("<b>bad</b>", 400),
         typeid(ProfileRejectedException), "Проверьте поля и попробуйте ещё раз.", std::nullopt,
         QStringLiteral("PATCH /v1/profile answered 400")},
        {"500", FakeResponse::error(500, QStringLiteral("boom")), typeid(ProfileException),
         "Не получилось. Попробуйте ещё раз.", QStringLiteral("boom"),
         QStringLiteral("PATCH /v1/profile answered HTTP 500")},
        {"201 is no success", FakeResponse::json({{"id", "u1"}}, 201), typeid(ProfileException),
         "Не получилось. Попробуйте ещё раз.", std::nullopt,
         QStringLiteral("PATCH /v1/profile answered HTTP 201")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.respondNext(QStringLiteral("/v1/profile"), c.response);
        // The update is a valid one, so the failure comes from the canned reply alone.
        const auto failure = failureOf<ProfileException>(update(1, QStringLiteral("Аня")));
        ASSERT_TRUE(failure);
        EXPECT_EQ(caughtType, c.type);
        EXPECT_EQ(failure->message(), QString::fromUtf8(c.message));
        EXPECT_EQ(failure->code(), c.code);
        EXPECT_EQ(failure->detail(), c.detail);
    }
}

TEST_F(ProfileApiTest, TheFakeServerRefusesLikeTheServer)
{
    // No canned replies here: the fake server applies its own rules. It holds version 1, so an
    // update that expects 7 is a conflict.
    EXPECT_EQ(failureOf<ProfileException>(update(7, QStringLiteral("Аня"))).value().code(),
              "profile_version_conflict");
    // "Анна" is already the first name of u1, so the version matches but nothing would change.
    EXPECT_EQ(failureOf<ProfileException>(update(1, QStringLiteral("Анна"))).value().code(),
              "profile_unchanged");
    EXPECT_EQ(caughtType, typeid(ProfileUnchangedException));
    // Only att-1 was registered in SetUp. The refusals before this one left the version at 1, so
    // the attachment is the sole reason to refuse.
    EXPECT_EQ(failureOf<ProfileException>(
                  update(1, std::nullopt, {}, {}, {}, Edit::set(QStringLiteral("att-9"))))
                  .value()
                  .code(),
              "profile_avatar_unavailable");
}

TEST_F(ProfileApiTest, MalformedRepliesAndTransport)
{
    struct Case {
        QByteArray body;
        const char *detail;
    };
    // All three bodies arrive with status 200, so the failure comes from reading them: an array
    // instead of an object, a user without an id, and a number where a text belongs.
    const Case cases[] = {
        {"[1]", "malformed GET /v1/profile response: profile response was not an object"},
        {R"({"displayName":"x"})", "malformed GET /v1/profile response: user without an id"},
        {R"({"id":"u1","firstName":7})", "malformed GET /v1/profile response: firstName must be a string, not number"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        server.respondNext(QStringLiteral("/v1/profile"), FakeResponse::text(c.body, 200));
        const auto failure = failureOf<ProfileException>(profile.read(token));
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->message(), "Не удалось прочитать ответ сервера");
        // There is no code, because the server reported no error of its own.
        EXPECT_FALSE(failure->code());
        EXPECT_EQ(failure->detail(), QString::fromUtf8(c.detail));
    }
    server.respondNext(QStringLiteral("/v1/profile"), FakeResponse::text("secret-ish text", 200));
    const auto garbage = failureOf<ProfileException>(profile.read(token));
    ASSERT_TRUE(garbage);
    EXPECT_TRUE(garbage->detail()->startsWith(u"malformed GET /v1/profile response: "));
    // The detail may say where parsing failed but must not quote the body, which could hold
    // personal data.
    EXPECT_FALSE(garbage->detail()->contains(u"secret"));

    server.dropAll(QStringLiteral("/v1/profile"));
    const auto dropped = failureOf<ProfileException>(profile.read(token));
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->message(), "Нет связи с сервером");
    EXPECT_EQ(dropped->detail(), "GET /v1/profile did not reach the server: network request failed");
}

TEST_F(ProfileApiTest, OutsideTheUsualLimitButNotForEver)
{
    server.hold(QStringLiteral("/v1/profile"));
    Pending<WorkspaceUser> slow(update(1, QStringLiteral("Аня")));
    // Makes sure the request has reached the server before the clock moves, so the time limit is
    // tested on a request that is under way.
    ASSERT_TRUE(server.waitForHeld(1));
    clock.advance(20s);
    drain();
    EXPECT_FALSE(slow.isDone()); // not under the transport's 20 s
    // Together with the 20 s above this makes 120 s, the limit named in the detail below.
    clock.advance(100s);
    ASSERT_TRUE(slow.waitDone());
    const auto failure = slow.errorAs<ProfileException>();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message(), "Нет связи с сервером");
    EXPECT_EQ(failure->detail(),
              "PATCH /v1/profile did not reach the server: request timed out after 120s");
    // Lifts the hold before the fixture is torn down.
    server.clearFaults();
}
