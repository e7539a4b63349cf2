/*
 * Resolves a bearer token to a user id and gives route handlers shared ways to read bodies, form
 * errors and cut lists into pages. fakeCallerOf asks up to three session stores of the same server
 * in turn, and the first that knows the token decides. The body readers turn missing or mistyped
 * members into none or an empty list, so the handler chooses its own refusal.
 */
#include "fake_server_caller.h"

#include "fake_server_auth.h"
#include "fake_server_messages.h"

#include <algorithm>

namespace quillora::test {

QString FakeSessions::issue(const QString &userId)
{
    // The number only rises, so a revoked token is not handed out again: the first two are
    // session-token-1 and session-token-2.
    const QString token = QStringLiteral("session-token-%1").arg(nextId++);
    tokens.insert(token, userId);
    return token;
}

FakeSessions &fakeSessions(FakeWorkspaceServer &server)
{
    return server.stateOf<FakeSessions>();
}

std::optional<QString> fakeCallerOf(FakeWorkspaceServer &server, const FakeRequest &request)
{
    const QByteArray header = request.header("Authorization");
    if (!header.startsWith("Bearer "))
        return std::nullopt;
    const QString token = QString::fromUtf8(header.mid(7));
    if (token.isEmpty())
        return std::nullopt;
    if (const auto user = fakeSessions(server).tokens.constFind(token);
        user != fakeSessions(server).tokens.cend())
        return *user;
    const FakeMessagesState &messages = server.stateOf<FakeMessagesState>();
    if (const auto user = messages.sessions.constFind(token); user != messages.sessions.cend())
        return *user;
    // The sign-in sessions are asked last, and only when their state has a clock; without one the
    // token counts as unknown.
    FakeAuthState &auth = server.stateOf<FakeAuthState>();
    if (auth.clock) {
        if (const FakeSession *session = auth.validSession(token))
            return session->userId;
    }
    return std::nullopt;
}

FakeResponse fakeInvalidSession()
{
    return FakeResponse::error(401, QStringLiteral("invalid_session"));
}

FakeResponse fakeError(int status, const char *code)
{
    return FakeResponse::error(status, QString::fromLatin1(code));
}

std::optional<QString> fakeBodyText(const FakeRequest &request, const char *key)
{
    return lenientString(request.jsonBody(), key);
}

QStringList fakeBodyTexts(const FakeRequest &request, const char *key)
{
    QStringList texts;
    if (const Json *list = lenientArray(request.jsonBody(), key)) {
        for (const Json &element : *list) {
            // A mixed list such as ["a", 5, "b"] yields a and b rather than a refusal.
            if (element.is_string())
                texts.append(toQString(element.get<std::string>()));
        }
    }
    return texts;
}

Json fakeText(const std::optional<QString> &text)
{
    return text ? Json(toStd(*text)) : Json(nullptr);
}

Json fakeString(const QString &text)
{
    return Json(toStd(text));
}

QString fakeTextOf(const Json &object, const char *key)
{
    return lenientString(object, key).value_or(QString());
}

bool fakeMatchesPerson(const Json &person, const QString &query)
{
    return fakeTextOf(person, "displayName").contains(query, Qt::CaseInsensitive)
           || fakeTextOf(person, "email").contains(query, Qt::CaseInsensitive);
}

int fakeLimitOf(const FakeRequest &request, int fallback)
{
    bool ok = false;
    const int limit = request.queryValue(QStringLiteral("limit")).value_or(QString()).toInt(&ok);
    return ok && limit > 0 ? limit : fallback;
}

std::optional<FakePageRange> fakePageOf(const FakeRequest &request, qsizetype count,
                                        const QString &prefix, int defaultLimit)
{
    // Without a cursor the page starts at 0. With 45 items, prefix "c:" and a limit of 30, the
    // first page is 0 to 30 with next cursor "c:30", and the second is 30 to 45 with none. An
    // offset equal to count is accepted and gives an empty page.
    qsizetype begin = 0;
    if (const auto cursor = request.queryValue(QStringLiteral("cursor"))) {
        if (!cursor->startsWith(prefix))
            return std::nullopt;
        bool ok = false;
        begin = cursor->mid(prefix.size()).toLongLong(&ok);
        if (!ok || begin < 0 || begin > count)
            return std::nullopt;
    }
    FakePageRange range;
    range.begin = begin;
    range.end = std::min(count, begin + fakeLimitOf(request, defaultLimit));
    if (range.end < count)
        range.nextCursor = prefix + QString::number(range.end);
    return range;
}

} // namespace quillora::test
