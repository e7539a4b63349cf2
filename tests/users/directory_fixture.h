#pragma once
// A user directory over the scripted users client and a real realtime connection on the fake
// clock, with helpers for persons, pages and the server's events.

#include "fake_users_api.h"
#include "features/users/data/user_directory_store.h"
#include "pending.h"
#include "realtime/realtime_harness.h"

namespace quillora::test {

// A person read from JSON: "id" plus `extra` members.
inline WorkspaceUser person(const QString &id, Json extra = Json::object())
{
    Json json = Json::object();
    json["id"] = toStd(id);
    for (auto it = extra.begin(); it != extra.end(); ++it)
        json[it.key()] = it.value();
    return WorkspaceUser::fromJson(json);
}

inline WorkspaceUserPage pageOf(const QStringList &ids,
                                std::optional<QString> nextCursor = std::nullopt)
{
    WorkspaceUserPage page;
    for (const QString &id : ids)
        page.items.push_back(person(id));
    page.nextCursor = std::move(nextCursor);
    return page;
}

struct DirectoryFixture {
    explicit DirectoryFixture(bool ready = true)
    {
        if (ready)
            h.connectReady();
        store = std::make_unique<UserDirectoryStore>(
            api, [this] { ++revalidations; }, h.rt(), [this] { return token; }, h.clock);
        QObject::connect(store.get(), &UserDirectoryStore::changed, store.get(),
                         [this] { ++changes; });
    }

    // Loads the roster with `page` as the answer.
    void loadWith(WorkspaceUserPage page)
    {
        api.onList.succeed(std::move(page));
        test::waitFor(store->load());
    }
    QStringList ids() const
    {
        QStringList out;
        for (const WorkspaceUser &user : store->users())
            out.append(user.id);
        return out;
    }
    // The query of every list request, "-" for none.
    QStringList queries() const
    {
        QStringList out;
        for (const Json &args : api.log.argsOf(QStringLiteral("list")))
            out.append(args["query"].is_null() ? QStringLiteral("-")
                                               : toQString(args["query"].get<std::string>()));
        return out;
    }
    PresenceStatus presenceOf(const QString &id) const
    {
        const auto user = store->user(id);
        return user ? user->presence : PresenceStatus::unknown;
    }

    // A server event: `data` goes under "data", `envelope` members beside it.
    void event(const char *type, Json data, Json envelope = Json::object())
    {
        Json frame = Json::object();
        frame["type"] = type;
        for (auto it = envelope.begin(); it != envelope.end(); ++it)
            frame[it.key()] = it.value();
        frame["data"] = std::move(data);
        h.serverSends(toQString(writeCompact(frame)));
    }
    // "presence.changed" for `userId` with `status`, happened `at` (ISO-8601; none: absent).
    void presence(const QString &userId, const char *status, const char *at = nullptr,
                  Json envelope = Json::object())
    {
        if (at)
            envelope["occurredAt"] = at;
        event("presence.changed", Json{{"userId", toStd(userId)}, {"status", status}},
              std::move(envelope));
    }

    // The connection drops and comes back (with a fresh socket).
    void connectionDrops()
    {
        h.socket().closeFromServer(1006);
        ASSERT_EQ(h.status(), RealtimeStatus::Reconnecting);
    }
    void connectionReturns()
    {
        h.clock.advance(std::chrono::seconds(1));
        drain();
        ASSERT_EQ(h.status(), RealtimeStatus::Connecting);
        h.serverSendsReady();
    }

    RealtimeHarness h;
    FakeUsersApi api;
    std::optional<QString> token = QStringLiteral("t1");
    int revalidations = 0;
    int changes = 0;
    std::unique_ptr<UserDirectoryStore> store;
};

} // namespace quillora::test
