#pragma once
// The small HTTP layer every invite request travels through: headers, the 20 s transport
// limit, decoding, and the failure rules with their shared texts. Each invite client derives
// from it and names its own texts (`messageFor`) and, where links are checked, the codes that
// mean an invalid link.
//
// Copies share one state, and a request keeps its own copy, so a client object may go away
// while its requests are on their way. Failure details name the path, the status and the code,
// never the reply body.

#include "core/json/json.h"
#include "core/net/api_conventions.h"
#include "core/net/http_client.h"
#include "core/time/clock.h"
#include "features/workspace/data/workspace_invites_exception.h"
#include "features/workspace/domain/workspace_invite.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace quillora {

class InviteEndpoints {
public:
    // A client's own text for a server error code, or none.
    using MessageFor = std::optional<QString> (*)(const QString &code);
    // Raises the client's invalid-link failure when `code` means one; otherwise returns.
    using LinkCheck = void (*)(const QString &code);

    InviteEndpoints(QUrl baseUrl, HttpClient &client, Clock &clock, MessageFor messageFor,
                    LinkCheck linkCheck = nullptr);

    const QUrl &baseUrl() const { return m_state->baseUrl; }
    HttpClient &client() const { return *m_state->client; }
    Clock &clock() const { return *m_state->clock; }

    // Sends GET (without a body) or, for any other method, POST with the JSON payload, to the
    // base URL + `path` (already encoded) + `query` (encoded as components). Headers: the
    // contract header and "Accept: application/json" always, the bearer token when given,
    // "Content-Type: application/json" with a payload. A 2xx reply gives its body as one JSON object (an
    // empty body is an empty object); everything else raises a WorkspaceInvitesException:
    // "Нет соединения" for a transport failure, InvitesSessionInvalidException for 401, the
    // client's invalid-link failure by code, "Сервер вернул неполный ответ" for a 2xx body that
    // is no JSON object, and otherwise the client's text for the code, the shared text, or
    // `fallbackText`, with the code, the Retry-After wait and the detail
    // "<path> failed with HTTP <status>[ (<code>)]".
    QCoro::Task<Json> send(QString fallbackText, QByteArray method, QString path,
                           std::optional<Json> payload = std::nullopt,
                           std::optional<QString> sessionToken = std::nullopt,
                           QueryItems query = {}) const;

    // Runs a reply reader; a format failure (or a member of the wrong type) becomes "Сервер
    // вернул неполный ответ" with the reader's complaint as detail.
    template<typename Read>
    static auto parse(Read &&read) -> decltype(read())
    {
        try {
            return typeErrorsAsFormat(read);
        } catch (const FormatException &error) {
            throw incompleteReply(error.message());
        }
    }

    // "Сервер вернул неполный ответ" with `detail`, no code.
    static WorkspaceInvitesException incompleteReply(const QString &detail);

    // --- what the invite clients share

    // `pattern` with each "{}" filled by the next identifier as one encoded path segment. An
    // identifier that cannot be one ("", "." or "..") fails with `fallbackText` and no code,
    // the detail naming the pattern, not the identifier.
    static QString endpointPath(const QString &fallbackText, QStringView pattern,
                                std::initializer_list<QString> identifiers);
    // The "invites" array of a list reply ("invite list without invites" when it is none);
    // elements that are not objects are skipped, a malformed invite fails the whole reply.
    static std::vector<WorkspaceInvite> readInvites(const Json &reply);
    // The "invite" object of a revoke reply ("revoke without an invite" when it is none).
    static WorkspaceInvite readRevokedInvite(const Json &reply);
    // {"commandId": <id>}.
    static Json commandBody(const QString &commandId);
    // Sets `key` to the trimmed text when there is one that is not blank.
    static void addTrimmed(Json &body, const char *key, const std::optional<QString> &text);

    // The shared texts: "invite_command_conflict", "invite_rate_limited" (with the wait in
    // whole seconds when there is one), "app_links_not_configured", "service_unavailable".
    static std::optional<QString> sharedMessage(const QString &code,
                                                const std::optional<Duration> &retryAfter);

private:
    struct State {
        QUrl baseUrl;
        HttpClient *client;
        Clock *clock;
        MessageFor messageFor;
        LinkCheck linkCheck;
    };

    static QCoro::Task<Json> sendWith(std::shared_ptr<const State> state, QString fallbackText,
                                      QByteArray method, QString path,
                                      std::optional<Json> payload,
                                      std::optional<QString> sessionToken, QueryItems query);

    std::shared_ptr<const State> m_state;
};

} // namespace quillora
