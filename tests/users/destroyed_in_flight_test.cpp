// The user directory and the own profile disposed and deleted while each kind of their
// requests is on its way, then the answer arrives: the awaiting coroutine must end without
// touching the store (the sanitizers of the test build catch any use of it).

#include "core/async/spawn.h"
#include "destroy_in_flight.h"
#include "fake_presence_sources.h"
#include "features/users/data/profile_store.h"
#include "features/users/data/user_directory_store.h"
#include "realtime/realtime_harness.h"
#include "users_fixture.h"

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

// Sets up two people and a ready realtime connection before a store is made, so that the requests
// under test are those of the stores.
class UsersDestroyedInFlight : public UsersFixture {
protected:
    void SetUp() override
    {
        state.addUser(QStringLiteral("u1"), QStringLiteral("Анна Петрова"));
        state.addUser(QStringLiteral("u2"), QStringLiteral("Борис"));
        h.connectReady();
    }
    // True once no request is in flight, which shows that the held one has ended although its
    // store is gone.
    std::function<bool()> settled()
    {
        return [this] { return http.inFlightCount() == 0; };
    }
    // Takes the pointer by reference because the store is made anew for each case. The caller's
    // pointer must outlive the returned function, which leaves it null.
    template<typename Store>
    std::function<void()> destroyer(std::unique_ptr<Store> &store)
    {
        return [&store] {
            store->dispose();
            store.reset();
        };
    }

    RealtimeHarness h;
    std::optional<QString> session = token;
    FakeAvatarUploader uploader;
};

// The QPointer becomes null when the store is deleted, so a store that went away during load() is
// not used for the save.
QCoro::Task<> loadThenSave(QPointer<ProfileStore> store)
{
    co_await store->load();
    if (store)
        co_await store->save(QStringLiteral("Анна"));
}

} // namespace

TEST_F(UsersDestroyedInFlight, EachRequestEndsWithoutTouchingTheStore)
{
    std::unique_ptr<UserDirectoryStore> directory;
    // The previous case destroyed its store, so each case needs a new one, kept in the same
    // variable that the case lambdas refer to.
    const auto makeDirectory = [&] {
        directory = std::make_unique<UserDirectoryStore>(
            users, [] {}, h.rt(), [this] { return session; }, h.clock);
    };
    const InFlightCase directoryCases[] = {
        {"the roster", "/v1/users", 0, [&] { spawn(directory->load()); }},
        {"the next roster page", "/v1/users", 0, [&] { spawn(directory->loadMore()); },
         [&] {
             // Adds 58 people, u3 to u60, so that the first load leaves a further page.
             for (int i = 3; i <= 60; ++i)
                 state.addUser(QStringLiteral("u%1").arg(i), QStringLiteral("Коллега %1").arg(i));
             // Awaited to the end, since loadMore() continues from a loaded page and only its own
             // request is to be interrupted.
             test::waitFor(directory->load());
         }},
        {"a search", "/v1/users", 0,
         [&] {
             directory->setQuery(QStringLiteral("Бор"));
             // The query alone does not send the search; the clock has to move on first.
             h.clock.advance(1s);
         }},
        {"the presence refresh", "/v1/users", 0, [&] { spawn(directory->refreshPresence()); },
         [&] { test::waitFor(directory->load()); }},
        {"one person", "/v1/users/u2", 0, [&] { spawn(directory->resolve("u2")); }},
        {"the colleague of a direct chat", "/v1/users", 0,
         [&] { spawn(directory->findColleagueForDirectChat("d1", "Борис")); }},
    };
    for (const InFlightCase &c : directoryCases) {
        SCOPED_TRACE(c.what);
        makeDirectory();
        destroyWhileHeld(server, c, destroyer(directory), settled());
    }

    std::unique_ptr<ProfileStore> profileStore;
    const auto makeProfile = [&] {
        profileStore = std::make_unique<ProfileStore>(
            profile, uploader, [] { return std::optional(QStringLiteral("u1")); }, h.rt(),
            [this] { return session; }, [] {});
    };
    // Saving goes through loadThenSave(), so the store has a loaded profile before the save is on
    // its way.
    const InFlightCase profileCases[] = {
        {"the profile", "/v1/profile", 0, [&] { spawn(profileStore->load()); }},
        {"a saved profile", "/v1/profile", 1,
         [&] { spawn(loadThenSave(profileStore.get())); }},
    };
    for (const InFlightCase &c : profileCases) {
        SCOPED_TRACE(c.what);
        makeProfile();
        destroyWhileHeld(server, c, destroyer(profileStore), settled());
    }
}
