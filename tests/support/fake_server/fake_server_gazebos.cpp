// The gazebo routes of the fake workspace server.

#include "fake_server_gazebos.h"

#include "fake_media_token.h"
#include "fake_server_caller.h"

#include <QDateTime>

#include <algorithm>

namespace quillora::test {

namespace {

// Named apart from the other route files' markers: the server keys its typed state by type,
// and types of anonymous namespaces in different files can share one type name.
struct GazeboRoutesInstalled {
    // Set by installGazeboRoutes() on its first call for a server, so that later calls don't
    // register the handlers again.
    bool done = false;
};

using Response = FakeResponse;

QString iso(Instant instant)
{
    return formatIso8601(instant);
}

// The message key is left out when no message is given, so the body then holds the code alone.
Response gazeboError(int status, const char *code, const char *message = nullptr)
{
    Json object{{"code", code}};
    if (message)
        object["message"] = message;
    return Response::errorJson(status, object);
}

// Holds the HTTP handlers and nothing but a reference to the shared state. Objects of this class
// are short-lived: one registers the routes, and route() builds a fresh one for each request.
// Anything that must last between requests therefore belongs in FakeGazebosState, not in a member
// here.
class GazeboRoutes {
public:
    explicit GazeboRoutes(FakeGazebosState &state) : m_state(state) {}

    void install(FakeWorkspaceServer &server)
    {
        route(server, "GET", "/v1/gazebos", &GazeboRoutes::list);
        route(server, "GET", "/v1/gazebos/sync", &GazeboRoutes::sync);
        route(server, "GET", "/v1/gazebos/presence", &GazeboRoutes::presence);
        route(server, "POST", "/v1/gazebos/:gazeboId/ticket", &GazeboRoutes::ticket);
        route(server, "POST", "/v1/gazebo-invitations/:invitationId/ticket",
              &GazeboRoutes::invitationTicket);
        route(server, "POST", "/v1/gazebos/:gazeboId/leave", &GazeboRoutes::leave);
        route(server, "POST", "/v1/gazebos/:gazeboId/invitations", &GazeboRoutes::invite);
        route(server, "GET", "/v1/gazebos/:gazeboId/recording-sessions", &GazeboRoutes::sessions);
        route(server, "GET", "/v1/gazebos/:gazeboId/recording-sessions/:sessionId/summary",
              &GazeboRoutes::summary);
        route(server, "GET", "/v1/gazebos/:gazeboId/recording-sessions/:sessionId/transcript",
              &GazeboRoutes::transcript);
        route(server, "GET",
              "/v1/gazebos/:gazeboId/recording-sessions/:sessionId/replay/playback",
              &GazeboRoutes::playback);
        route(server, "POST", "/v1/gazebos", &GazeboRoutes::create);
        route(server, "PATCH", "/v1/gazebos/:gazeboId", &GazeboRoutes::update);
        route(server, "PUT", "/v1/chats/:chatId/gazebo", &GazeboRoutes::updateManagedGroup);
        route(server, "DELETE", "/v1/gazebos/:gazeboId", &GazeboRoutes::remove);
        // The lambda captures a pointer to the state and not `this`, because the GazeboRoutes
        // object that runs install() is a temporary and is gone when requests arrive.
        FakeGazebosState *state = &m_state;
        // Registered on the server directly and not through route(), so it answers without a
        // bearer token; each hit is counted for tests to check.
        server.on("GET", QStringLiteral("/live"), [state](const FakeRequest &) {
            ++state->prewarms;
            return Response::json(Json{{"status", "ok"}});
        });
    }

private:
    using Handler = Response (GazeboRoutes::*)(const FakeRequest &);

    // Wraps a member function in the shared session check, so the handlers themselves can rely on
    // a non-empty bearer token being there.
    void route(FakeWorkspaceServer &server, const QByteArray &method, const char *pattern,
               Handler handler)
    {
        FakeGazebosState *state = &m_state;
        server.on(method, QString::fromLatin1(pattern), [state, handler](const FakeRequest &request) {
            const QByteArray bearer = request.header("Authorization");
            // The prefix "Bearer " is 7 characters long, so "Bearer abc" gives "abc"; a header
            // with another scheme gives an empty token and ends in the 401 below.
            const QString token =
                bearer.startsWith("Bearer ") ? QString::fromUtf8(bearer.mid(7)) : QString();
            // An empty token set means that any non-empty token is accepted; once a test adds
            // tokens, only those pass.
            if (token.isEmpty() || (!state->tokens.isEmpty() && !state->tokens.contains(token)))
                return Response::error(401, QStringLiteral("invalid_session"));
            GazeboRoutes routes(*state);
            return (routes.*handler)(request);
        });
    }

    Response list(const FakeRequest &)
    {
        Json gazebos = Json::array();
        for (const auto &entry : m_state.gazebos)
            gazebos.push_back(entry.second);
        return Response::json(Json{{"gazebos", gazebos}});
    }

    // Builds the body of a sync reply for both the normal and the reset case. The cursor and the
    // sequence field carry the same position: sequence 7 gives "gz:7" and 7. On a page that isn't
    // the last, that is the last event sent and not the head of the feed.
    Json page(bool reset, const QString &reason, const Json &events, qint64 sequence,
              bool hasMore) const
    {
        Json body = Json::object();
        body["schemaVersion"] = 1;
        body["resetRequired"] = reset;
        if (reset)
            body["resetReason"] = toStd(reason);
        body["events"] = events;
        body["nextCursor"] = toStd(QStringLiteral("gz:%1").arg(sequence));
        body["hasMore"] = hasMore;
        body["sequence"] = sequence;
        body["retentionWindowSeconds"] = 86400;
        return body;
    }

    // Replies with the feed events after the client's cursor, or with a reset page when the client
    // can't continue from there. Checks run in order: a reset asked for by the test, a bad cursor,
    // an expired cursor, and then the page itself.
    Response sync(const FakeRequest &request)
    {
        const qint64 head = m_state.headSequence();
        // A one-shot switch: the reason is copied before the optional is cleared, so only the next
        // sync is told to reset. The reply's cursor stands at the head, so the sync after it picks
        // up just the newer events.
        if (m_state.resetNext) {
            const QString reason = *m_state.resetNext;
            m_state.resetNext.reset();
            return Response::json(page(true, reason, Json::array(), head, false));
        }
        // Without a cursor the client reads from the start, as if it had sent position 0.
        qint64 from = 0;
        if (const auto cursor = request.queryValue(QStringLiteral("cursor"))) {
            // A cursor names the last event already seen, so it may equal the head, which gives an
            // empty page, but may not lie beyond it.
            const auto number = cursorNumber(*cursor, QLatin1StringView("gz:"));
            if (!number || *number > head)
                return gazeboError(400, "invalid_cursor", "Курсор недействителен");
            from = *number;
        }
        // A position before the retained range gets a reset page. This also covers a request
        // without a cursor once retainedFrom is above 0.
        if (from < m_state.retainedFrom)
            return Response::json(page(true, QStringLiteral("cursor_expired"), Json::array(),
                                       head, false));
        // pageSize caps whatever limit the request yields, so a test can force several pages with
        // few events.
        const qint64 limit = std::min(limitOf(request, 100), m_state.pageSize);
        // With from 2, limit 3 and head 7, `to` is 5: events 3, 4 and 5 are sent, the next cursor
        // is "gz:5" and hasMore is true.
        const qint64 to = std::min(head, from + limit);
        Json events = Json::array();
        // Sequences count from 1 and the list from 0, so event n sits at index n - 1. This holds
        // only while events are appended in order and none is dropped from the front of the feed.
        for (qint64 sequence = from + 1; sequence <= to; ++sequence)
            events.push_back(m_state.feed[sequence - 1]);
        return Response::json(page(false, {}, events, to, to < head));
    }

    // Gives a full snapshot of who is in which gazebo. Its revision is the same counter that
    // join() and leave() raise for their events, so a snapshot and the events can be put in order.
    Response presence(const FakeRequest &)
    {
        Json gazebos = Json::object();
        for (const auto &[id, participants] : m_state.presence) {
            Json list = Json::array();
            for (const Json &participant : participants)
                list.push_back(participant);
            gazebos[toStd(id)] = list;
        }
        Json body = Json::object();
        body["revision"] = m_state.presenceRevision;
        body["capturedAt"] = toStd(iso(m_state.clock->now()));
        body["gazebos"] = gazebos;
        return Response::json(body);
    }

    // Shared end of both ticket routes. With a media secret set, the token is signed for the
    // caller's identity; without one, url and token are fixed placeholders, such as "lk-g1" for
    // gazebo "g1".
    Response ticketFor(const QString &gazeboId, const FakeRequest &request)
    {
        const Json *gazebo = m_state.find(gazeboId);
        if (!gazebo)
            return gazeboError(404, "gazebo_not_found");
        Json body = Json::object();
        if (!m_state.mediaSecret.isEmpty()) {
            // route() has already required the "Bearer " prefix, so cutting 7 characters leaves
            // the token.
            const QByteArray bearer = request.header("Authorization").mid(7);
            // Tokens without an identity of their own fall back to the state's account, whose id
            // also serves as the display name when no name is set.
            const auto who = m_state.mediaIdentities.value(
                QString::fromUtf8(bearer),
                {m_state.accountId,
                 m_state.accountName.isEmpty() ? m_state.accountId : m_state.accountName});
            // Real time: the media server checks the expiry against its own clock.
            const qint64 expires = QDateTime::currentSecsSinceEpoch()
                                   + m_state.mediaTokenLifetime.count();
            body["url"] = toStd(m_state.mediaUrl);
            body["token"] = toStd(signMediaToken(
                m_state.mediaSecret, MediaTokenClaims{who.first, who.second, gazeboId, expires}));
        } else {
            body["url"] = "wss://media.example.com";
            body["token"] = toStd(QStringLiteral("lk-") + gazeboId);
        }
        // Taken from the injected clock, unlike the expiry inside a signed token, so a test that
        // moves its clock moves this field only.
        body["expiresAt"] = toStd(iso(m_state.clock->now() + std::chrono::hours(1)));
        body["gazebo"] = *gazebo;
        return Response::json(body);
    }

    Response ticket(const FakeRequest &request)
    {
        return ticketFor(request.param(QStringLiteral("gazeboId")), request);
    }

    // Finds the invitation by id alone and hands its gazebo to ticketFor(), which still answers
    // 404 if that gazebo has been removed. An unknown id gives 409 here, not 404.
    Response invitationTicket(const FakeRequest &request)
    {
        const QString invitationId = request.param(QStringLiteral("invitationId"));
        for (const Json &invitation : std::as_const(m_state.invitations)) {
            if (lenientString(invitation, "id") == invitationId)
                return ticketFor(lenientString(invitation, "gazeboId").value_or(QString()),
                                 request);
        }
        return gazeboError(409, "gazebo_invitation_inactive");
    }

    // Only records the request, repeats included, for the test to inspect. Presence stays as it
    // was; a test changes that through FakeGazebosState::leave().
    Response leave(const FakeRequest &request)
    {
        m_state.leaves.append(request.param(QStringLiteral("gazeboId")));
        return Response::noContent();
    }

    // Creates an active invitation and stores it, so that invitationTicket() can find it by the id
    // returned here. An unknown gazebo is reported before a faulty body.
    Response invite(const FakeRequest &request)
    {
        const QString gazeboId = request.param(QStringLiteral("gazeboId"));
        if (!m_state.find(gazeboId))
            return gazeboError(404, "gazebo_not_found");
        const auto recipient = jsonBodyText(request, "recipientId");
        // The command id must be present but isn't passed to replayed(), so each accepted request
        // adds a new invitation.
        if (!recipient || !jsonBodyText(request, "commandId"))
            return gazeboError(400, "invalid_request");
        Json invitation = Json::object();
        invitation["id"] = toStd(m_state.newId());
        invitation["gazeboId"] = toStd(gazeboId);
        invitation["chatId"] = toStd(m_state.newId());
        invitation["messageId"] = toStd(m_state.newId());
        invitation["inviterId"] = toStd(m_state.accountId);
        invitation["recipientId"] = toStd(*recipient);
        invitation["version"] = 1;
        invitation["expiresAt"] = toStd(iso(m_state.clock->now() + std::chrono::minutes(10)));
        invitation["presentation"] = "message";
        invitation["state"] = "active";
        m_state.invitations.append(invitation);
        return Response::json(Json{{"invitation", invitation}}, 201);
    }

    // Pages through a gazebo's sessions by offset. With 45 sessions and a limit of 20, the replies
    // carry "rs:20", then "rs:40", then a null cursor. An unknown gazebo gives an empty list and
    // not a 404.
    Response sessions(const FakeRequest &request)
    {
        const QList<Json> all = m_state.recordingSessions.value(request.param("gazeboId"));
        qint64 offset = 0;
        if (const auto cursor = request.queryValue(QStringLiteral("cursor"))) {
            const auto number = cursorNumber(*cursor, QLatin1StringView("rs:"));
            if (!number)
                return gazeboError(400, "invalid_cursor");
            offset = *number;
        }
        const qint64 limit = limitOf(request, 20);
        // An offset past the end makes `end` smaller than `offset`; the loop then doesn't run and
        // hasMore is false.
        const qint64 end = std::min<qint64>(all.size(), offset + limit);
        Json list = Json::array();
        for (qint64 i = offset; i < end; ++i)
            list.push_back(all[i]);
        Json body = Json::object();
        body["sessions"] = list;
        body["hasMore"] = end < all.size();
        body["nextCursor"] = end < all.size() ? fakeString(QStringLiteral("rs:%1").arg(end)) : Json();
        return Response::json(body);
    }

    // A session without a summary gets a 200 with a null summary, whereas transcript() and
    // playback() answer 404 when they have nothing stored.
    Response summary(const FakeRequest &request)
    {
        const QString sessionId = request.param(QStringLiteral("sessionId"));
        const auto found = m_state.summaries.constFind(sessionId);
        return Response::json(
            Json{{"summary", found == m_state.summaries.cend() ? Json() : *found}});
    }

    // Looks up by session id only; the gazebo id in the path plays no part in the result.
    Response transcript(const FakeRequest &request)
    {
        const QString sessionId = request.param(QStringLiteral("sessionId"));
        const auto found = m_state.transcripts.constFind(sessionId);
        if (found == m_state.transcripts.cend())
            return gazeboError(404, "recording_not_found");
        return Response::json(Json{{"transcript", *found}});
    }

    // Works like transcript(): the stored value is passed through as the test set it, keyed by
    // session id alone.
    Response playback(const FakeRequest &request)
    {
        const QString sessionId = request.param(QStringLiteral("sessionId"));
        const auto found = m_state.playbacks.constFind(sessionId);
        if (found == m_state.playbacks.cend())
            return gazeboError(404, "recording_not_found");
        return Response::json(Json{{"playback", *found}});
    }

    // The command's answer when its id came before with the same data; a conflict when with
    // other data; none for a new command (which is then remembered).
    std::optional<Response> replayed(const FakeRequest &request, const QString &scope,
                                     const std::function<Response()> &again)
    {
        // Without a command id nothing can be recognised as a repeat, so the request runs as new
        // and isn't remembered.
        const auto commandId = jsonBodyText(request, "commandId");
        if (!commandId)
            return std::nullopt;
        // The scope names the operation and its target, so reusing an id with the same body on
        // another gazebo or route counts as a conflict. An update of "g1" is kept as "update g1 "
        // followed by the compact body.
        const QByteArray data = scope.toUtf8() + ' ' + writeCompactBytes(request.jsonBody());
        const auto known = m_state.commands.constFind(*commandId);
        if (known == m_state.commands.cend()) {
            m_state.commands.insert(*commandId, data);
            return std::nullopt;
        }
        if (*known != data)
            return gazeboError(409, "gazebo_command_conflict");
        // The answer is built afresh and not stored, so a repeat shows the gazebo as it is now,
        // including changes made since the first run.
        return again();
    }

    // Reads the gazebo back from the state, so replies show what was really stored; an id that is
    // no longer there turns into a 404.
    Response gazeboReply(const QString &id, int status = 200)
    {
        const Json *gazebo = m_state.find(id);
        if (!gazebo)
            return gazeboError(404, "gazebo_not_found");
        return Response::json(Json{{"gazebo", *gazebo}}, status);
    }

    // Creates a gazebo from defaults plus the accepted body fields, stores it and appends a feed
    // event. A repeated command makes no second gazebo: it finds the first one through createdBy
    // and answers 201 again.
    Response create(const FakeRequest &request)
    {
        const QString commandId = jsonBodyText(request, "commandId").value_or(QString());
        if (auto again = replayed(request, QStringLiteral("create"), [&] {
                return gazeboReply(m_state.createdBy.value(commandId), 201);
            }))
            return *again;
        const auto title = jsonBodyText(request, "title");
        // A title of nothing but spaces is refused, yet an accepted title is stored untrimmed.
        if (!title || title->trimmed().isEmpty())
            return gazeboError(400, "invalid_request", "title is required");
        Json gazebo = FakeGazebosState::gazebo(m_state.newId(), *title,
                                               request.jsonBody().value("position", 0));
        // Only these keys are copied from the body; others are ignored, and an absent key keeps
        // the default set by FakeGazebosState::gazebo().
        for (const char *key : {"description", "maxParticipants", "screenSharingEnabled",
                                "accessType", "chatId", "videoEnabled"}) {
            if (const Json *value = findMember(request.jsonBody(), key))
                gazebo[key] = *value;
        }
        const QString id = toQString(gazebo["id"].get<std::string>());
        // Links the command to the new id for the replay lambda above; without this entry a repeat
        // couldn't name the gazebo it created.
        if (!commandId.isEmpty())
            m_state.createdBy.insert(commandId, id);
        m_state.upsert(gazebo);
        return gazeboReply(id, 201);
    }

    // Applies the changes to a copy, then stores it through upsert() so that sync clients see an
    // event too. The gazebo must exist, since the result of find() is dereferenced unchecked; both
    // callers make sure of it first.
    Response patched(const QString &id, const Json &body)
    {
        Json gazebo = *m_state.find(id);
        // The list differs from the one in create(): title, status and recordingEnabled can change
        // here, while accessType, chatId and videoEnabled can't.
        for (const char *key : {"title", "description", "position", "maxParticipants",
                                "screenSharingEnabled", "status", "recordingEnabled"}) {
            if (const Json *value = findMember(body, key))
                gazebo[key] = *value;
        }
        gazebo["updatedAt"] = toStd(iso(m_state.clock->now()));
        m_state.upsert(gazebo);
        return gazeboReply(id);
    }

    // Existence is checked before replayed(), so a request for an unknown gazebo doesn't use up
    // its command id, and a repeat after deletion gives 404.
    Response update(const FakeRequest &request)
    {
        const QString id = request.param(QStringLiteral("gazeboId"));
        if (!m_state.find(id))
            return gazeboError(404, "gazebo_not_found");
        if (auto again = replayed(request, QStringLiteral("update ") + id,
                                  [&] { return gazeboReply(id); }))
            return *again;
        return patched(id, request.jsonBody());
    }

    // Updates the gazebo tied to a chat, found by scanning for its chatId; if several match, the
    // last one in iteration order is taken. From there it follows update(), but with a scope of
    // its own.
    Response updateManagedGroup(const FakeRequest &request)
    {
        const QString chatId = request.param(QStringLiteral("chatId"));
        QString id;
        for (const auto &entry : m_state.gazebos) {
            if (lenientString(entry.second, "chatId") == chatId)
                id = entry.first;
        }
        if (id.isEmpty())
            return gazeboError(404, "gazebo_not_found");
        if (auto again = replayed(request, QStringLiteral("group ") + chatId,
                                  [&] { return gazeboReply(id); }))
            return *again;
        return patched(id, request.jsonBody());
    }

    // Here replayed() has to come before the existence check: after a successful delete the gazebo
    // is gone, and a repeat of the same command must still get 204 and not 404.
    Response remove(const FakeRequest &request)
    {
        const QString id = request.param(QStringLiteral("gazeboId"));
        if (auto again = replayed(request, QStringLiteral("delete ") + id,
                                  [] { return Response::noContent(); }))
            return *again;
        if (!m_state.find(id))
            return gazeboError(404, "gazebo_not_found");
        m_state.remove(id);
        return Response::noContent();
    }

    FakeGazebosState &m_state;
};

} // namespace

// Builds a complete gazebo with default values but doesn't store it; pass it to seed() or upsert()
// for that. The fixed timestamps keep the result the same in every run.
Json FakeGazebosState::gazebo(const QString &id, const QString &title, qint64 position,
                              const QString &kind)
{
    Json gazebo = Json::object();
    gazebo["id"] = toStd(id);
    gazebo["chatId"] = nullptr;
    gazebo["title"] = toStd(title);
    gazebo["description"] = nullptr;
    gazebo["position"] = position;
    gazebo["maxParticipants"] = 10;
    gazebo["videoEnabled"] = true;
    gazebo["recordingEnabled"] = false;
    gazebo["recordingStateRevision"] = "0";
    gazebo["accessType"] = "public";
    gazebo["kind"] = toStd(kind);
    gazebo["status"] = "active";
    gazebo["expiresAt"] = nullptr;
    gazebo["createdAt"] = "2026-01-01T00:00:00.000Z";
    gazebo["updatedAt"] = "2026-01-01T00:00:00.000Z";
    return gazebo;
}

// Builds the participant only; join() puts it into presence. The participantSid is derived from
// the user id, so "u1" gives "PA_u1" each time.
Json FakeGazebosState::participant(const QString &userId, const QString &displayName,
                                   Instant joinedAt, const QStringList &published,
                                   const QStringList &muted)
{
    Json participant = Json::object();
    participant["userId"] = toStd(userId);
    participant["displayName"] = toStd(displayName);
    participant["joinedAt"] = toStd(formatIso8601(joinedAt));
    Json publishedJson = Json::array();
    for (const QString &source : published)
        publishedJson.push_back(toStd(source));
    Json mutedJson = Json::array();
    for (const QString &source : muted)
        mutedJson.push_back(toStd(source));
    participant["publishedSources"] = publishedJson;
    participant["mutedSources"] = mutedJson;
    participant["participantSid"] = toStd(QStringLiteral("PA_") + userId);
    return participant;
}

// Stores the gazebo under its own id without a feed event, so list() shows it but sync() doesn't
// report it. That suits starting data; use upsert() for a change that clients should notice. The
// gazebo must have a string id, as at() and get() throw otherwise.
const Json &FakeGazebosState::seed(const Json &gazebo)
{
    const QString id = toQString(gazebo.at("id").get<std::string>());
    gazebos.insert(id, gazebo);
    return *gazebos.find(id);
}

// Builds an event without touching the feed. The caller picks sequence and id, so a test can also
// make one that doesn't follow on from the feed.
Json FakeGazebosState::listEvent(const QString &type, const Json &data, qint64 sequence,
                                 const QString &eventId) const
{
    Json event = Json::object();
    event["type"] = toStd(type);
    event["id"] = toStd(eventId);
    event["sequence"] = sequence;
    event["version"] = 1;
    event["occurredAt"] = toStd(iso(clock->now()));
    event["scope"] = Json{{"type", "account"},
                          {"id", toStd(accountId)},
                          {"workspaceId", toStd(workspaceId)}};
    event["data"] = data;
    return event;
}

// Gives the event the next sequence number and keeps it for sync(). With the head at 4 it becomes
// sequence 5 with id "gze-5". Nothing goes out to connections; pass the returned event to
// publish() for that.
Json FakeGazebosState::appendEvent(const QString &type, const Json &data)
{
    const qint64 sequence = headSequence() + 1;
    Json event = listEvent(type, data, sequence, QStringLiteral("gze-%1").arg(sequence));
    feed.append(event);
    return event;
}

// Stores the gazebo as seed() does and records the change in the feed; the event holds the whole
// gazebo, not just the changed fields.
Json FakeGazebosState::upsert(const Json &gazebo)
{
    const Json &stored = seed(gazebo);
    Json data = Json::object();
    data["gazebo"] = stored;
    return appendEvent(QStringLiteral("gazebo.list_item.upserted"), data);
}

// Drops the gazebo together with its presence and records the removal. The id isn't checked, so an
// unknown one still yields an event; the remove route checks before it calls this. Recording
// sessions, summaries and transcripts stay.
Json FakeGazebosState::remove(const QString &gazeboId)
{
    gazebos.remove(gazeboId);
    presence.remove(gazeboId);
    Json data = Json::object();
    data["gazeboId"] = toStd(gazeboId);
    data["removedAt"] = toStd(iso(clock->now()));
    return appendEvent(QStringLiteral("gazebo.list_item.removed"), data);
}

// Builds a presence event, which has no sequence and isn't part of the sync feed. User "u1" at
// revision 7 gives the id "gzp-u1-7"; without a revision the id ends in "-1" and the revision
// field is left out. It doesn't raise the counter itself.
Json FakeGazebosState::participantEvent(const QString &type, const QString &gazeboId,
                                        const QString &userId, std::optional<qint64> revision,
                                        const std::optional<Json> &participant) const
{
    Json event = Json::object();
    event["type"] = toStd(type);
    event["id"] = toStd(QStringLiteral("gzp-%1-%2").arg(userId).arg(revision.value_or(-1)));
    event["version"] = 1;
    if (revision)
        event["revision"] = *revision;
    event["occurredAt"] = toStd(iso(clock->now()));
    event["scope"] = Json{{"type", "gazebo"}, {"id", toStd(gazeboId)}};
    Json data = Json::object();
    data["gazeboId"] = toStd(gazeboId);
    data["userId"] = toStd(userId);
    if (participant)
        data["participant"] = *participant;
    event["data"] = data;
    return event;
}

// Puts the participant into presence and returns the event for the test to publish.
Json FakeGazebosState::join(const QString &gazeboId, const Json &participant)
{
    const QString userId = toQString(participant.at("userId").get<std::string>());
    QList<Json> &participants = presence[gazeboId];
    // An earlier entry for the same user is taken out first, so a second join replaces it and
    // moves the user to the end instead of listing them twice.
    participants.removeIf([&](const Json &p) { return lenientString(p, "userId") == userId; });
    participants.append(participant);
    return participantEvent(QStringLiteral("gazebo.participant.joined"), gazeboId, userId,
                            ++presenceRevision, participant);
}

// Takes the user out of presence and returns the event. The revision rises and an event is made
// even if the user wasn't there.
Json FakeGazebosState::leave(const QString &gazeboId, const QString &userId)
{
    if (QList<Json> *participants = presence.find(gazeboId)) {
        participants->removeIf([&](const Json &p) { return lenientString(p, "userId") == userId; });
        // An emptied list is removed, so presence() leaves the gazebo out instead of showing it
        // with no participants. The pointer must not be used after this.
        if (participants->isEmpty())
            presence.remove(gazeboId);
    }
    return participantEvent(QStringLiteral("gazebo.participant.left"), gazeboId, userId,
                            ++presenceRevision);
}

// Appends a session, so sessions() pages through them in the order they were added. No feed event
// is made, and summary, transcript and playback have to be set separately under the same session
// id.
Json FakeGazebosState::addRecordingSession(const QString &gazeboId, const QString &sessionId,
                                           const QString &status, const QString &availability,
                                           Instant startedAt)
{
    Json session = Json::object();
    session["id"] = toStd(sessionId);
    session["status"] = toStd(status);
    session["availability"] = toStd(availability);
    session["startedAt"] = toStd(iso(startedAt));
    session["endedAt"] = nullptr;
    recordingSessions[gazeboId].append(session);
    return session;
}

// Sends the event to every open connection, whichever account or gazebo its scope names. It
// doesn't add to the feed, so a list event that sync() should also return must come from
// appendEvent(), upsert() or remove().
void FakeGazebosState::publish(const Json &event)
{
    for (const auto &connection : server->connections()) {
        if (connection.open)
            server->sendJson(connection.id, event);
    }
}

// Returns the gazebo state kept by the server and registers the routes on the first call. Calling
// it again is allowed and gives the same state with its data intact. Only a pointer to the clock
// is kept, so the clock must live as long as requests are served.
FakeGazebosState &installGazeboRoutes(FakeWorkspaceServer &server, Clock &clock)
{
    FakeGazebosState &state = server.stateOf<FakeGazebosState>();
    // Both pointers are set before the early return, so a repeated call can switch to another
    // clock without registering the routes again.
    state.server = &server;
    state.clock = &clock;
    GazeboRoutesInstalled &installed = server.stateOf<GazeboRoutesInstalled>();
    if (installed.done)
        return state;
    installed.done = true;
    // The temporary object dies at the end of this statement; the registered handlers hold only a
    // pointer to the state.
    GazeboRoutes(state).install(server);
    return state;
}

} // namespace quillora::test
