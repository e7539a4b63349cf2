/*
 * Builds and takes down the surroundings in which the screen's tests run. The constructor fills
 * the server with two groups; open() then makes a store for one of them, a screen on top of it and
 * the inputs that join the two. Data travels from the server's records through the HTTP client and
 * the store to the screen, so a test that edits a record loads the store again to see it.
 * Callbacks handed to the screen do no work of their own: they add to lists and counters that the
 * tests compare.
 */
#pragma once
// The group information screen over real parts: the chats client over loopback to the fake
// workspace server (whose session is Anna's, "u1"), a real GroupStore, the fake clock, the
// scripted overlays and a recording clipboard. Group g1 "Команда" (private, described): Anna
// (owner), Борис (admin), Вера, Глеб (a guest). Group g2 "Общая" (public): Дарья owns it, Anna
// is a plain member.

#include "api_fixture.h"
#include "fake_overlays.h"
#include "fake_server_chats.h"
#include "features/chats/data/group_store.h"
#include "features/chats/data/group_threads_store.h"
#include "features/chats/data/http_chats_api.h"
#include "features/chats/presentation/group_info_view_model.h"
#include "features/workspace/data/workspace_invites_store.h"
#include "recording_text_clipboard.h"
#include "stores_fixture.h"

#include <memory>

namespace quillora::test {

// Goes through fromJson like a real answer, so the presence must be nested as an object with a
// "status".
inline WorkspaceUser person(const char *id, const char *name, const char *presence = "offline")
{
    return WorkspaceUser::fromJson(
        Json{{"id", id}, {"displayName", name}, {"presence", {{"status", presence}}}});
}

// Scopes are numbered fillers, "scope0", "scope1" and so on, so just their count carries meaning.
// Both branches of revokedAt are wrapped in Json because a bare nullptr beside a string literal
// would become a null char pointer instead of a JSON null.
inline BotRecord bot(const char *id, const char *name, int scopes = 2, bool revoked = false)
{
    Json list = Json::array();
    for (int i = 0; i < scopes; ++i)
        list.push_back("scope" + std::to_string(i));
    return BotRecord::fromJson(Json{{"id", id}, {"name", name}, {"scopes", list},
                                    {"revokedAt", revoked ? Json("2026-01-01T00:00:00Z") : Json(nullptr)}});
}

class GroupScreenFixture : public ApiFixture {
protected:
    // Installed while the members are initialised, so the routes exist before the constructor body
    // adds its chats.
    FakeChatsState &chats = installChatsRoutes(server, clock);
    HttpChatsApi api{server.baseUrl(), client, clock};
    std::unique_ptr<RealtimeConnection> realtime = idleConnection(clock);
    FakeOverlays overlays;
    std::shared_ptr<RecordingTextClipboard> clipboard = std::make_shared<RecordingTextClipboard>();
    std::unique_ptr<GroupStore> store;
    std::unique_ptr<GroupInfoViewModel> screen;
    QStringList photos;
    QStringList profiles;
    int leaves = 0;
    int deletes = 0;
    int threadStores = 0;
    // Watches the guest store last made without owning it, and turns null once that store is
    // deleted.
    QPointer<WorkspaceInvitesStore> guestStore;
    int guestStores = 0;

    GroupScreenFixture()
    {
        // A member entry without a role is a plain member, and the trailing true marks u4 as a
        // guest.
        FakeChatRecord &g1 = chats.addChat("g1", "group", "Команда",
                                           {{"u1", "Анна", "owner"},
                                            {"u2", "Борис", "admin"},
                                            {"u3", "Вера"},
                                            {"u4", "Глеб", "member", true}});
        g1.description = QStringLiteral("Планы и релизы");
        FakeChatRecord &g2 = chats.addChat("g2", "group", "Общая",
                                           {{"u5", "Дарья", "owner"}, {"u1", "Анна"}});
        g2.accessType = QStringLiteral("public");
    }
    ~GroupScreenFixture() override
    {
        // The order matters: the screen holds a raw pointer to the store and goes first, and the
        // store uses the realtime connection, so it ends before that does. The store is null when
        // a test never called open().
        screen.reset();
        if (store)
            store->dispose();
        store.reset();
        realtime->dispose();
        drain();
    }

    std::function<std::optional<QString>()> tokens()
    {
        // Reads the token at each call, so a token changed during a test is the one sent next.
        return [this] { return std::optional<QString>(token); };
    }

    GroupInfoServices services()
    {
        // Designated initialisers have to follow the order in which the struct declares its
        // fields.
        return GroupInfoServices{
            .overlays = overlays,
            .clock = clock,
            .clipboard = clipboard,
            .openPhoto = [this](QString url, QString title) -> QCoro::Task<> {
                photos << url + u'|' + title;
                co_return;
            },
            .openProfile = [this](QString userId, std::optional<WorkspaceUser> user) -> QCoro::Task<> {
                profiles << userId + (user ? QStringLiteral("+") : QStringLiteral("-"));
                co_return;
            },
            .framePhoto = {},
        };
    }

    // Takes the raw store pointer at once, so the store must already exist when this is called.
    GroupInfoInputs inputs()
    {
        GroupInfoInputs in;
        in.store = store.get();
        // Runs when the screen asks for guest invites, not here; the chat id is read from the
        // store at that moment.
        in.createGuestInvites = [this](QObject *owner) {
            ++guestStores;
            auto *made = new WorkspaceInvitesStore(
                api.invitesOf(store->chatId()), []() -> QCoro::Task<> { co_return; }, *realtime,
                tokens(), clock, owner);
            guestStore = made;
            return made;
        };
        in.createThreads = [this](QObject *owner) {
            ++threadStores;
            return new GroupThreadsStore(api, store->chatId(), tokens(), owner);
        };
        in.onLeave = [this]() -> QCoro::Task<> { ++leaves; co_return; };
        in.onDelete = [this]() -> QCoro::Task<> { ++deletes; co_return; };
        // u1 and u4 are left out on purpose of the tests: they cover a member and a guest the
        // directory does not know. u6 and u7 belong to neither group.
        in.users = {person("u2", "Борис", "online"), person("u3", "Вера"),
                    person("u6", "Евгений", "online"), person("u7", "Жанна")};
        in.bots = {bot("b1", "Сборщик"), bot("b2", "Дайджест", 1), bot("b3", "Старый", 1, true)};
        // Searches the users the screen holds at the time of the call, so the answer follows
        // inputs set later. The screen must exist by then, which open() ensures by making it
        // before setInputs().
        in.userOf = [this](const QString &userId) -> std::optional<WorkspaceUser> {
            for (const WorkspaceUser &user : screen->inputs().users) {
                if (user.id == userId)
                    return user;
            }
            return std::nullopt;
        };
        return in;
    }

    // The screen over a fresh store of `chatId`, loaded.
    void open(const QString &chatId = QStringLiteral("g1"), bool load = true,
              std::function<void(GroupInfoInputs &)> adjust = {})
    {
        store = std::make_unique<GroupStore>(api, chatId, QStringLiteral("u1"), [] {},
                                             []() -> QCoro::Task<> { co_return; }, *realtime,
                                             tokens());
        screen = std::make_unique<GroupInfoViewModel>(services());
        GroupInfoInputs in = inputs();
        // Runs last before setInputs(), so a test can replace any default above.
        if (adjust)
            adjust(in);
        screen->setInputs(std::move(in));
        // ASSERT_TRUE needs a function that returns void, and a failure leaves open() alone: the
        // test body carries on after it.
        if (load)
            ASSERT_TRUE(runUntil([&] { return store->phase() == GroupPhase::ready; }));
        drain();
    }

    // The id must be one the server already has, as the pointer is dereferenced unchecked.
    FakeChatRecord &group(const char *id = "g1") { return *chats.chat(QString::fromLatin1(id)); }
    // The server's view of the members; loadedIds() gives the store's, so a test can tell a change
    // that was sent from one merely shown.
    QStringList serverMemberIds(const char *id = "g1")
    {
        QStringList ids;
        for (const FakeChatMember &member : group(id).members)
            ids << member.userId;
        return ids;
    }
    QStringList toastTexts() const
    {
        QStringList texts;
        for (const auto &toast : overlays.toasts())
            texts << toast.message;
        return texts;
    }
    QStringList loadedIds() const
    {
        QStringList ids;
        for (const ChatMember &member : store->members())
            ids << member.userId;
        return ids;
    }
};

} // namespace quillora::test
