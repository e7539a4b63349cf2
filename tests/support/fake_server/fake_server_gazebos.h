#pragma once
// Gazebo endpoints of the fake workspace server, with their state: the account's gazebo list,
// its change feed (events with a per-account sequence, behind "gz:<sequence>" cursors),
// presence with its revision, join tickets, invitations, recordings and the gazebo commands.
//
//     FakeWorkspaceServer server;
//     FakeClock clock;
//     FakeGazebosState &gazebos = installGazeboRoutes(server, clock);
//     gazebos.tokens << "t1";
//     const Json room = gazebos.seed(FakeGazebosState::gazebo(gazebos.newId(), "Планёрка", 1));
//     const Json event = gazebos.upsert(room);      // in the feed; deliver it live if wanted
//
// Sessions: a request whose bearer token is not in `tokens` (any non-empty token when the list
// is empty) gets 401 "invalid_session". Feed events carry the account scope of `accountId` and
// `workspaceId`; the feed answers a cursor before `retainedFrom` with a reset page
// ("cursor_expired"), a cursor it cannot read with 400 "invalid_cursor", and `resetNext` makes
// the next sync answer a reset page with that reason. `pageSize` caps the events of one page
// below the client's limit. Commands remember their command ids: the same id with other data is
// 409 "gazebo_command_conflict". Faults the state cannot produce come from the server's
// failNext and respondNext switches.

#include "core/json/json.h"
#include "core/time/clock.h"
#include "core/util/ordered_map.h"
#include "fake_server.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <utility>

namespace quillora::test {

struct FakeGazebosState {
    FakeWorkspaceServer *server = nullptr;
    Clock *clock = nullptr;

    // --- settings
    QString accountId = QStringLiteral("u1");
    QString accountName; // the name media tokens give the account (empty: its id)
    QString workspaceId = QStringLiteral("w1");
    QStringList tokens;
    int pageSize = 100;
    // Join tickets: with a media secret, a ticket names `mediaUrl` and carries a token signed
    // with it for the caller (`mediaIdentities`: session token -> identity and name; otherwise
    // `accountId`), valid for `mediaTokenLifetime` (negative: already expired). Without one,
    // a ticket is a placeholder of a remote server.
    QString mediaUrl;
    QByteArray mediaSecret;
    QHash<QString, std::pair<QString, QString>> mediaIdentities;
    std::chrono::seconds mediaTokenLifetime{3600};
    qint64 retainedFrom = 0;           // feed cursors before this sequence need a reset
    std::optional<QString> resetNext;  // the next sync answers a reset page with this reason

    // --- state
    OrderedMap<QString, Json> gazebos; // the server's list, by id, in list order
    QList<Json> feed;                  // event i carries the sequence i + 1
    qint64 presenceRevision = 0;
    OrderedMap<QString, QList<Json>> presence; // gazebo id -> participant objects
    QHash<QString, QList<Json>> recordingSessions; // gazebo id -> session objects, newest first
    QHash<QString, Json> summaries;    // session id -> summary object
    QHash<QString, Json> transcripts;  // session id -> transcript object
    QHash<QString, Json> playbacks;    // session id -> playback object
    QList<Json> invitations;           // created invitations
    QHash<QString, QByteArray> commands; // command id -> the data it came with
    QHash<QString, QString> createdBy;   // command id -> the gazebo it created
    QStringList leaves;                // gazebo ids left
    int prewarms = 0;
    int nextId = 1;

    // --- building
    // "00000000-0000-7000-8000-<12 digits>": a UUID of the form gazebos need.
    QString newId() { return QStringLiteral("00000000-0000-7000-8000-%1").arg(nextId++, 12, 10, QLatin1Char('0')); }
    // A valid gazebo object (persistent, public, active, video on).
    static Json gazebo(const QString &id, const QString &title, qint64 position,
                       const QString &kind = QStringLiteral("persistent"));
    // A participant object for presence.
    static Json participant(const QString &userId, const QString &displayName, Instant joinedAt,
                            const QStringList &published = {QStringLiteral("microphone")},
                            const QStringList &muted = {});
    qint64 headSequence() const { return qint64(feed.size()); }

    // --- seeding without events
    const Json &seed(const Json &gazebo);

    // --- changes that go into the feed; each returns the event envelope (not sent anywhere)
    Json upsert(const Json &gazebo);
    Json remove(const QString &gazeboId);
    // An envelope of the account scope with the next feed sequence, appended to the feed.
    Json appendEvent(const QString &type, const Json &data);
    // The same envelope without touching the feed, for events a test writes by hand.
    Json listEvent(const QString &type, const Json &data, qint64 sequence,
                   const QString &eventId) const;

    // --- presence: the snapshot changes and the participant event is returned
    Json join(const QString &gazeboId, const Json &participant);
    Json leave(const QString &gazeboId, const QString &userId);
    Json participantEvent(const QString &type, const QString &gazeboId, const QString &userId,
                          std::optional<qint64> revision,
                          const std::optional<Json> &participant = std::nullopt) const;

    // --- recordings
    Json addRecordingSession(const QString &gazeboId, const QString &sessionId,
                             const QString &status, const QString &availability,
                             Instant startedAt);

    // Sends an envelope to every open socket of the server (tests with a scripted transport
    // deliver the envelope themselves).
    void publish(const Json &event);
    Json *find(const QString &gazeboId) { return gazebos.find(gazeboId); }
};

// Adds the gazebo routes and returns their state (kept in the server's typed state, so later
// calls return the same object).
FakeGazebosState &installGazeboRoutes(FakeWorkspaceServer &server, Clock &clock);

} // namespace quillora::test
