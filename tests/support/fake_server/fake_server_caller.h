#pragma once
// Who is calling: the bearer sessions that the chats, users and bots routes of the fake
// workspace server accept. A token works when it was issued here, by the message routes, or
// is a valid session of the sign-in routes on the same server.
//
//     const QString token = fakeSessions(server).issue("u1");

#include "core/json/json.h"
#include "fake_server.h"

#include <QHash>
#include <QString>

#include <optional>

namespace quillora::test {

struct FakeSessions {
    QHash<QString, QString> tokens; // token -> user id
    int nextId = 1;

    QString issue(const QString &userId);
    void revoke(const QString &token) { tokens.remove(token); }
};

// The sessions of the server (kept in its typed state).
FakeSessions &fakeSessions(FakeWorkspaceServer &server);

// The user behind the request's "Authorization: Bearer <token>"; none without a known token.
std::optional<QString> fakeCallerOf(FakeWorkspaceServer &server, const FakeRequest &request);

// 401 {"error":{"code":"invalid_session"}}.
FakeResponse fakeInvalidSession();
// {"error":{"code":<code>}} with the status.
FakeResponse fakeError(int status, const char *code);

// Leniently read members of a request's JSON body.
std::optional<QString> fakeBodyText(const FakeRequest &request, const char *key);
QStringList fakeBodyTexts(const FakeRequest &request, const char *key);

// A text as JSON; none as null.
Json fakeText(const std::optional<QString> &text);
// A text as a JSON string.
Json fakeString(const QString &text);
// The string member `key` of a JSON object; empty when it is missing or not a string.
QString fakeTextOf(const Json &object, const char *key);
// Whether a person's record (a user, a workspace member) has the query in its display name or
// e-mail, ignoring case: the people searches of the server.
bool fakeMatchesPerson(const Json &person, const QString &query);

// "limit" of the query when it is a positive integer, else `fallback`.
int fakeLimitOf(const FakeRequest &request, int fallback);

// Offset paging over `count` items with cursors "<prefix><offset>": the range of the page
// asked for, and the next cursor when more remain. A cursor of another form is refused (none).
struct FakePageRange {
    qsizetype begin = 0;
    qsizetype end = 0;
    std::optional<QString> nextCursor;
};
std::optional<FakePageRange> fakePageOf(const FakeRequest &request, qsizetype count,
                                        const QString &prefix, int defaultLimit);

} // namespace quillora::test
