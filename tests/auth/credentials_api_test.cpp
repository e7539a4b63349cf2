/*
 * Sends account operations to a fake auth server and checks both ends of a call: the value or
 * CredentialsException the caller gets, and the request the server recorded. A test plants a
 * canned reply or a network fault first, then makes the call, then reads the recorded request,
 * because that lookup returns the latest one for a path. Waits such as the resend interval and the
 * request timeout pass by advancing the fixture's clock. The first two tests walk whole account
 * lifecycles, where a step uses ids, codes or tokens from the steps before it; the later ones use
 * tables and single faults to cover error texts, headers and incomplete replies.
 */
#include "auth_fixture.h"
#include "features/auth/data/credentials_api.h"
#include "features/auth/data/credentials_exception.h"

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

// GoogleTest builds a new fixture for each test, so accounts, clock and recorded requests start
// fresh. env has to stay declared above api, because members are initialised in declaration order
// and api is built from env's server address, client and clock.
struct CredentialsApiTest : ::testing::Test {
    AuthServer env;
    CredentialsApi api{env.server.baseUrl(), env.client, env.clock};

    // Call it after a request to the path has arrived, since the lookup result is dereferenced
    // straight away.
    Json lastBody(const QString &path) { return env.server.lastRequest(path)->jsonBody(); }
};

} // namespace

// Follows a new address from e-mail to account. The challenge id from the start serves the resend
// and the verification, and the token from the verification serves the completion, so the steps
// can't be reordered.
TEST_F(CredentialsApiTest, RegistersByEmailCode)
{
    env.auth.addWorkspace(QStringLiteral("w1"), QStringLiteral("One"));
    // Set before the account exists, so that completing the registration puts the newcomer into
    // w1. The context checks near the end rely on it.
    env.auth.workspaceForNewAccounts = QStringLiteral("w1");

    // Ordinary blanks and a no-break space surround the address. The request must carry it without
    // them but with its capitals kept, as the body check below shows.
    const EmailStart start = test::waitFor(api.startEmail(QStringLiteral("  New@Example.com\u00a0")));
    EXPECT_EQ(start.next, EmailNextStep::Otp);
    ASSERT_TRUE(start.challenge);
    EXPECT_EQ(start.challenge->retryAfter, 60s);
    // Comparing the serialised text, rather than single fields, also pins the field order and
    // catches an extra field.
    EXPECT_EQ(writeCompact(lastBody("/v1/auth/email/start")), R"({"email":"New@Example.com"})");
    const FakeRequest request = *env.server.lastRequest("/v1/auth/email/start");
    EXPECT_EQ(request.header("X-Quillora-Client-Contract"), "1");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("Accept"), "application/json");
    // There is no session at this point, so no token may be sent.
    EXPECT_FALSE(request.hasHeader("Authorization"));

    const QString challengeId = start.challenge->challengeId;
    // The clock has not moved since the code was sent, so the full 60 s are still to wait, and the
    // same number must appear in the text and in retryAfter.
    const auto tooSoon = failureOf<CredentialsException>(api.resendOtp(challengeId));
    EXPECT_EQ(tooSoon.code(), QStringLiteral("resend_too_soon"));
    EXPECT_EQ(tooSoon.message(), QStringLiteral("Новый код можно запросить через 60 с"));
    EXPECT_EQ(tooSoon.retryAfter(), std::optional<Duration>(60s));

    // Exactly 60 s is enough: the wait ends at the limit, not after it.
    env.clock.advance(60s);
    const OtpChallenge resent = test::waitFor(api.resendOtp(challengeId));
    // A resend keeps the challenge id, which is why the verification below can go on using the
    // first one.
    EXPECT_EQ(resent.challengeId, challengeId);

    // A wrong code does not use up the challenge: the right code is accepted for the same id just
    // below.
    const auto wrong = failureOf<CredentialsException>(api.verifyOtp(challengeId, QStringLiteral("000000")));
    EXPECT_EQ(wrong.message(), QStringLiteral("Код не подошёл. Проверьте цифры"));
    // Read after the resend, to get the latest code. The lookup uses the lower-case address
    // although the request carried capitals.
    const QString code = env.auth.lastCodeFor(QStringLiteral("new@example.com"));
    const RegistrationProof proof = test::waitFor(api.verifyOtp(challengeId, code));
    EXPECT_EQ(writeCompact(lastBody("/v1/auth/email/otp/verify")),
              QStringLiteral(R"({"challengeId":"%1","code":"%2"})").arg(challengeId, code).toStdString());

    // The display name is trimmed, so " Nina " goes out as "Nina", while the blank inside the
    // password stays.
    const SignedInSession signedIn = test::waitFor(api.completeRegistration(
        QStringLiteral(" Nina "), QStringLiteral("long enough"), proof.registrationToken));
    EXPECT_EQ(writeCompact(lastBody("/v1/auth/email/complete")),
              QStringLiteral(R"({"registrationToken":"%1","password":"long enough","displayName":"Nina"})")
                  .arg(proof.registrationToken)
                  .toStdString());
    EXPECT_TRUE(env.auth.isSessionValid(signedIn.session.token));
    // The fake clock has stood still since the 60 s step, so the issue time can be compared
    // exactly, without a tolerance.
    EXPECT_EQ(signedIn.session.issuedAt, env.clock.now());
    ASSERT_TRUE(signedIn.context);
    EXPECT_EQ(signedIn.context->workspace.id, QStringLiteral("w1"));
    EXPECT_EQ(signedIn.context->user.displayName, QStringLiteral("Nina"));

    // The first completion used up the registration token, so sending the same one again is
    // refused even though the other arguments are valid.
    const auto reused = failureOf<CredentialsException>(api.completeRegistration(
        QStringLiteral("Nina"), QStringLiteral("long enough"), proof.registrationToken));
    EXPECT_EQ(reused.message(), QStringLiteral("Подтверждение устарело. Начните регистрацию заново"));
}

// Takes one existing account through its life. The password moves from "correct horse" to "new
// password" to "newer password", and each change has to name the one before it, so an inserted
// step must keep that chain intact.
TEST_F(CredentialsApiTest, SignsInResetsChangesAndDeletes)
{
    const QString userId = env.seedAnn();
    // An address that already has an account leads to the password step; an unknown one, as in the
    // registration test, leads to a code.
    EXPECT_EQ(test::waitFor(api.startEmail(QStringLiteral("ann@example.com"))).next,
              EmailNextStep::Password);

    const auto refused = failureOf<CredentialsException>(
        api.signInWithPassword(QStringLiteral("ann@example.com"), QStringLiteral("wrong")));
    EXPECT_EQ(refused.message(), QStringLiteral("Неверная почта или пароль"));
    // The message is for the person, while detail is technical: path, status and the server's code
    // in brackets. toString() joins the code with the message instead.
    EXPECT_EQ(refused.detail(), QStringLiteral("/v1/auth/email/password failed with HTTP 401 (invalid_credentials)"));
    EXPECT_EQ(refused.toString(), QStringLiteral("CredentialsException(invalid_credentials): Неверная почта или пароль"));

    // The address is trimmed here as well; the body check compares the address and the password
    // exactly.
    const SignedInSession signedIn = test::waitFor(
        api.signInWithPassword(QStringLiteral(" ann@example.com "), QStringLiteral("correct horse")));
    EXPECT_EQ(writeCompact(lastBody("/v1/auth/email/password")),
              R"({"email":"ann@example.com","password":"correct horse"})");
    ASSERT_TRUE(signedIn.context);
    EXPECT_EQ(signedIn.context->user.id, userId);

    // Forgotten password: a code, a resend once allowed, the reset signs in.
    const OtpChallenge forgot = test::waitFor(api.forgotPassword(QStringLiteral("ann@example.com")));
    env.clock.advance(61s);
    const OtpChallenge again = test::waitFor(api.resendPasswordCode(forgot.challengeId));
    EXPECT_EQ(again.challengeId, forgot.challengeId);
    // Looked up after the resend, so this is the newest code for the address.
    const QString code = env.auth.lastCodeFor(QStringLiteral("ann@example.com"));
    // A reset returns a session of its own. Its token, not the one from the earlier sign-in,
    // authorises the change and the deletion below.
    const SignedInSession reset = test::waitFor(
        api.resetPassword(forgot.challengeId, code, QStringLiteral("new password")));
    EXPECT_EQ(writeCompact(lastBody("/v1/auth/password/reset")),
              QStringLiteral(R"({"challengeId":"%1","code":"%2","password":"new password"})")
                  .arg(forgot.challengeId, code)
                  .toStdString());
    EXPECT_TRUE(env.auth.isSessionValid(reset.session.token));

    // Change: signed in, 204 only.
    test::waitFor(api.changePassword(QStringLiteral("new password"), QStringLiteral("newer password"),
                                     reset.session.token));
    // Copied out before the second change request further down becomes the latest one for this
    // path.
    const FakeRequest change = *env.server.lastRequest("/v1/auth/password/change");
    EXPECT_EQ(change.header("Authorization"), "Bearer " + reset.session.token.toUtf8());
    EXPECT_EQ(change.header("Content-Type"), "application/json");
    EXPECT_EQ(writeCompact(change.jsonBody()),
              R"({"currentPassword":"new password","newPassword":"newer password"})");
    // A 200 with an empty object looks like success, but this operation accepts 204 alone, so the
    // caller gets the operation's fallback text.
    env.server.respondNext("/v1/auth/password/change", FakeResponse::json(Json::object(), 200));
    const auto okIsNotEnough = failureOf<CredentialsException>(api.changePassword(
        QStringLiteral("newer password"), QStringLiteral("newest password"), reset.session.token));
    EXPECT_EQ(okIsNotEnough.message(), QStringLiteral("Не удалось изменить пароль"));

    // Delete: DELETE without a body, the session headers.
    test::waitFor(api.deleteAccount(reset.session.token));
    const FakeRequest deletion = *env.server.lastRequest("/v1/account");
    EXPECT_EQ(deletion.method, "DELETE");
    // With no body there is no Content-Type either, but Accept is still sent.
    EXPECT_TRUE(deletion.body.isEmpty());
    EXPECT_FALSE(deletion.hasHeader("Content-Type"));
    EXPECT_EQ(deletion.header("Accept"), "application/json");
    EXPECT_EQ(env.auth.accountById(userId), nullptr);
    // This is the session from the password sign-in, not the one that authorised the deletion.
    EXPECT_FALSE(env.auth.isSessionValid(signedIn.session.token));
}

// Maps a refusal's status, code and waiting time to the text and retryAfter the caller sees. The
// rows all go through startEmail, so where no specific text applies they expect that operation's
// fallback, "Не удалось начать вход".
TEST_F(CredentialsApiTest, RefusalsGetTheirTexts)
{
    // A row describes the planted reply first and the expected outcome after it. A waiting time
    // can come from the Retry-After header or from the body, and the row with the header "soon"
    // and 12 in the body shows that an unreadable header gives way to the body.
    struct Case {
        int status;
        const char *code; // nullptr: no error body
        const char *retryAfterHeader;
        std::optional<int> retryAfterSeconds; // in the body
        const char *text;
        std::optional<Duration> retryAfter;
    };
    // The waiting times follow from the rows: the header " 7 " is trimmed and gives 7 s. Without a
    // usable value a 429 gives 60 s, also when the header is "0", and so does resend_too_soon at
    // status 400, but rate_limited at 400 gives none. An unknown code with 429 carries the 60 s in
    // retryAfter while its text just says later. A 404 without a code means the feature is not
    // enabled, whereas a 404 with an unknown code gets the fallback.
    const Case cases[] = {
        {401, "invalid_credentials", nullptr, {}, "Неверная почта или пароль", {}},
        {400, "password_not_configured", nullptr, {},
         "У этого аккаунта ещё нет пароля. Задайте его через «Забыли пароль»", {}},
        {400, "invalid_otp", nullptr, {}, "Код не подошёл. Проверьте цифры", {}},
        {400, "invalid_challenge", nullptr, {}, "Срок действия кода истёк. Запросите новый", {}},
        {400, "invalid_registration_token", nullptr, {},
         "Подтверждение устарело. Начните регистрацию заново", {}},
        {409, "email_in_use", nullptr, {}, "Эта почта уже занята", {}},
        {400, "invalid_request", nullptr, {}, "Проверьте введённые данные", {}},
        {400, "resend_too_soon", nullptr, 45, "Новый код можно запросить через 45 с", 45s},
        {400, "resend_too_soon", nullptr, {}, "Новый код можно запросить через 60 с", 60s},
        {400, "resend_too_soon", " 7 ", {}, "Новый код можно запросить через 7 с", 7s},
        {429, "rate_limited", "30", {}, "Слишком много попыток. Повторите через 30 с", 30s},
        {429, "rate_limited", nullptr, {}, "Слишком много попыток. Повторите через 60 с", 60s},
        {429, "rate_limited", "soon", 12, "Слишком много попыток. Повторите через 12 с", 12s},
        {400, "rate_limited", nullptr, {}, "Слишком много попыток. Повторите позже", {}},
        {403, "invalid_provider_credential", nullptr, {}, "Вход через провайдера не удался", {}},
        {403, "reauthentication_required", nullptr, {}, "Подтвердите вход, чтобы продолжить", {}},
        {404, nullptr, nullptr, {}, "Эта возможность ещё не включена на сервере", {}},
        {404, "no_such_thing", nullptr, {}, "Не удалось начать вход", {}},
        {429, "whatever", nullptr, {}, "Слишком много попыток. Повторите позже", 60s},
        {429, nullptr, "0", {}, "Слишком много попыток. Повторите позже", 60s},
        {500, nullptr, nullptr, {}, "Не удалось начать вход", {}},
        {500, "boom", "15", {}, "Не удалось начать вход", 15s},
    };
    const QString path = QStringLiteral("/v1/auth/email/start");
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + (c.code ? c.code : "<none>"));
        // Starts as a reply without a code; a row that has one replaces the whole response below.
        FakeResponse response = FakeResponse::error(c.status, std::nullopt);
        if (c.code) {
            Json body = Json::object();
            // The code sits inside "error", but retryAfterSeconds belongs at the top level of the
            // body.
            body["error"]["code"] = c.code;
            if (c.retryAfterSeconds)
                body["retryAfterSeconds"] = *c.retryAfterSeconds;
            response = FakeResponse::json(body, c.status);
        }
        // Added last, because assigning the JSON response above would discard a header set
        // earlier.
        if (c.retryAfterHeader)
            response.withHeader("Retry-After", c.retryAfterHeader);
        env.server.respondNext(path, response);

        const auto error = failureOf<CredentialsException>(api.startEmail(QStringLiteral("a@b.c")));
        EXPECT_EQ(error.message(), QString::fromUtf8(c.text));
        // Codes without a text of their own, such as "boom", must still reach the caller
        // unchanged.
        EXPECT_EQ(error.code(), c.code ? std::optional(QString::fromUtf8(c.code)) : std::nullopt);
        EXPECT_EQ(error.retryAfter(), c.retryAfter);
        // The 401 row, for example, gives "/v1/auth/email/start failed with HTTP 401
        // (invalid_credentials)"; a row without a code has no brackets.
        EXPECT_EQ(error.detail(), QStringLiteral("%1 failed with HTTP %2").arg(path).arg(c.status)
                                      + (c.code ? QStringLiteral(" (%1)").arg(QString::fromUtf8(c.code))
                                                : QString()));
    }
}

// Runs each operation in the table twice, first against a bare 500 to see its request and fallback
// text, then against a dropped connection. The arguments can be nonsense such as "c1", because the
// planted faults decide the outcome.
TEST_F(CredentialsApiTest, EachOperationHasItsRequestAndFallbackText)
{
    const QString userToken = env.auth.issueSession(env.seedAnn());
    const QString bearer = QStringLiteral("Authorization: Bearer ") + userToken;
    // List comparison makes both the order and the number of headers count, so a new client header
    // has to be added here and in the lists below.
    const QStringList anonymous{QStringLiteral("X-Quillora-Client-Contract: 1"),
                                QStringLiteral("Content-Type: application/json"),
                                QStringLiteral("Accept: application/json")};
    const QStringList signedInWithBody = anonymous + QStringList{bearer};
    // The order differs from the signed-in request with a body: here the token comes before
    // Accept, there it comes last.
    const QStringList session{QStringLiteral("X-Quillora-Client-Contract: 1"), bearer,
                              QStringLiteral("Accept: application/json")};
    struct Case {
        const char *method;
        const char *path;
        // A function rather than a ready task, because a row is called twice and needs a new
        // request each time.
        std::function<QCoro::Task<>()> call;
        QStringList headers; // the client's own, in the order sent
        const char *fallback;
    };
    CredentialsApi &api = this->api;
    const QString id = QStringLiteral("c1");
    // The lambdas are coroutines, and captures live in the closure object, not in the coroutine's
    // frame. Keeping the closures in this array for the whole loop keeps the captures valid while
    // a task is suspended.
    const Case cases[] = {
        {"POST", "/v1/auth/email/start", [&]() -> QCoro::Task<> { co_await api.startEmail(id); }, anonymous, "Не удалось начать вход"},
        {"POST", "/v1/auth/email/password", [&]() -> QCoro::Task<> { co_await api.signInWithPassword(id, id); }, anonymous, "Не удалось войти"},
        {"POST", "/v1/auth/email/otp/verify", [&]() -> QCoro::Task<> { co_await api.verifyOtp(id, id); }, anonymous, "Не удалось проверить код"},
        {"POST", "/v1/auth/email/otp/resend", [&]() -> QCoro::Task<> { co_await api.resendOtp(id); }, anonymous, "Не удалось отправить код"},
        {"POST", "/v1/auth/email/complete", [&]() -> QCoro::Task<> { co_await api.completeRegistration(id, id, id); }, anonymous, "Не удалось завершить регистрацию"},
        {"POST", "/v1/auth/password/forgot", [&]() -> QCoro::Task<> { co_await api.forgotPassword(id); }, anonymous, "Не удалось отправить код"},
        {"POST", "/v1/auth/password/resend", [&]() -> QCoro::Task<> { co_await api.resendPasswordCode(id); }, anonymous, "Не удалось отправить код"},
        {"POST", "/v1/auth/password/reset", [&]() -> QCoro::Task<> { co_await api.resetPassword(id, id, id); }, anonymous, "Не удалось изменить пароль"},
        {"POST", "/v1/auth/password/change", [&]() -> QCoro::Task<> { co_await api.changePassword(id, id, userToken); }, signedInWithBody, "Не удалось изменить пароль"},
        {"DELETE", "/v1/account", [&]() -> QCoro::Task<> { co_await api.deleteAccount(userToken); }, session, "Не удалось удалить аккаунт"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        env.server.failNext(QString::fromUtf8(c.path), 500);
        const auto refused = failureOf<CredentialsException>(c.call());
        EXPECT_EQ(refused.message(), QString::fromUtf8(c.fallback));
        EXPECT_EQ(refused.detail(), QString::fromUtf8(c.path) + QStringLiteral(" failed with HTTP 500"));
        const auto sent = env.server.lastRequest(QString::fromUtf8(c.path));
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->method, c.method);
        EXPECT_EQ(clientHeaders(*sent), c.headers);

        // This fault stays until clearFaults(), unlike the single failure planted above, so it is
        // lifted before the next row.
        env.server.dropAll(QString::fromUtf8(c.path));
        const auto offline = failureOf<CredentialsException>(c.call());
        env.server.clearFaults();
        // With no reply at all, the operations share one text instead of their fallbacks, and
        // there is no server code to report.
        EXPECT_EQ(offline.message(), QStringLiteral("Нет соединения"));
        EXPECT_EQ(offline.detail(), QString::fromUtf8(c.path) + QStringLiteral(": network request failed"));
        EXPECT_EQ(offline.code(), std::nullopt);
    }
}

// Covers replies that arrive but can't be used, and one that does not arrive in time.
TEST_F(CredentialsApiTest, IncompleteRepliesAndTimeouts)
{
    // One missing field is enough to reject the proof: expiresAt is present here, yet the detail
    // names both required fields.
    env.server.respondNext("/v1/auth/email/otp/verify",
                           FakeResponse::json(parseJson(R"({"expiresAt":"2026-01-01T00:00:00Z"})")));
    const auto incomplete = failureOf<CredentialsException>(api.verifyOtp(QStringLiteral("c"), QStringLiteral("1")));
    EXPECT_EQ(incomplete.message(), QStringLiteral("Сервер вернул неполный ответ"));
    EXPECT_EQ(incomplete.detail(), QStringLiteral("proof without registrationToken/expiresAt"));

    // A body that is not JSON reads as an empty object, so the parser names what is missing.
    env.server.respondNext("/v1/auth/password/forgot", FakeResponse::text("<html>", 200));
    EXPECT_EQ(failureOf<CredentialsException>(api.forgotPassword(QStringLiteral("a@b.c"))).detail(),
              QStringLiteral("challenge without challengeId/expiresAt"));

    // The order matters: hold the route, start the call without blocking on it, wait until the
    // server has the request, and only then move the clock. Advancing earlier could pass the 20 s
    // before the request's timeout is running.
    env.server.hold("/v1/auth/email/start");
    Pending<EmailStart> pending(api.startEmail(QStringLiteral("a@b.c")));
    ASSERT_TRUE(env.server.waitForHeld(1));
    env.clock.advance(20s);
    ASSERT_TRUE(pending.waitDone());
    const auto timedOut = pending.errorAs<CredentialsException>();
    ASSERT_TRUE(timedOut);
    // The person reads the same text as for a dropped connection; only the detail tells a timeout
    // apart.
    EXPECT_EQ(timedOut->message(), QStringLiteral("Нет соединения"));
    EXPECT_EQ(timedOut->detail(), QStringLiteral("/v1/auth/email/start: request timed out after 20s"));
    env.server.clearFaults();
}

TEST_F(CredentialsApiTest, AServerConfiguredOverPlainHttpIsNamedAndNeverSentTheSecret)
{
    // The same server, named as another computer: the password must not leave in the clear.
    QUrl elsewhere = env.server.baseUrl();
    // Only the host changes. The other tests reach the original host over the same unencrypted
    // scheme without being refused, so it is the host that triggers the refusal here.
    elsewhere.setHost(QStringLiteral("workspace.example"));
    CredentialsApi plain{elsewhere, env.client, env.clock};
    const auto refused = failureOf<CredentialsException>(
        plain.signInWithPassword(QStringLiteral("a@b.c"), QStringLiteral("secret-password")));
    EXPECT_EQ(refused.message(),
              QStringLiteral("Сервер указан без шифрования (http). Укажите адрес https://"));
    // The error alone would not prove that the password stayed here; the empty request list shows
    // that the refusal came before anything reached this server.
    EXPECT_TRUE(env.server.requests().isEmpty());
}
