#pragma once
// An AuthRepository wired as the composition root wires it: the real HTTP stack against the
// fake server, in-memory secure store and preferences, a lifecycle driven by hand, and the two
// callbacks recorded.

#include "auth_fixture.h"
#include "fake_app_lifecycle.h"
#include "features/auth/data/auth_repository.h"
#include "in_memory_preferences.h"
#include "in_memory_secure_store.h"

#include <gtest/gtest.h>

#include <memory>

namespace quillora::test {

struct RepositoryTest : ::testing::Test {
    AuthServer env;
    InMemorySecureStore secure;
    InMemoryPreferences preferences;
    FakeAppLifecycle lifecycle;
    QStringList steps;               // endSession / unregisterDevice, in order
    int changes = 0;                 // emissions of changed()
    std::function<void()> onEndSession; // runs inside the teardown callback
    bool failEndSession = false;
    std::unique_ptr<AuthRepository> repo;

    QString userId = env.seedAnn();

    RepositoryTest()
    {
        repo = std::make_unique<AuthRepository>(
            AuthRepository::Dependencies{env.server.baseUrl(), env.client, env.clock, secure,
                                         preferences, lifecycle},
            [this](QString token) -> QCoro::Task<> {
                steps.append(QStringLiteral("unregister ") + token);
                co_return;
            },
            [this]() -> QCoro::Task<> {
                steps.append(QStringLiteral("endSession"));
                if (onEndSession)
                    onEndSession();
                if (failEndSession)
                    throw std::runtime_error("teardown failed");
                co_return;
            });
        QObject::connect(repo.get(), &AuthRepository::changed, [this] { ++changes; });
        // As the root does: the active workspace only while signed in with a context.
        env.workspaceProvider = [this]() -> std::optional<QString> {
            if (!repo || !std::holds_alternative<Authenticated>(repo->state()))
                return std::nullopt;
            if (const SessionContext *context = contextOf(repo->state()))
                return context->workspace.id;
            return repo->storedAccount() ? std::optional(repo->storedAccount()->workspaceId)
                                         : std::nullopt;
        };
    }
    ~RepositoryTest() override
    {
        env.server.clearFaults();
        if (repo)
            repo->dispose();
    }

    Instant now() const { return env.clock.now(); }

    // Puts a session into the secure store as a previous run would have left it.
    Session storeSession(const QString &token, std::optional<Duration> age)
    {
        const FakeSession *issued = env.auth.session(token);
        Session session{token, issued->expiresAt, age ? std::optional(now() - *age) : std::nullopt};
        SecureSessionStorage storage(secure, preferences, env.server.baseUrl(), env.clock);
        test::waitFor(storage.writeSession(session));
        return session;
    }
    // A server session of `lifetime` that a previous run stored `age` ago.
    Session storeServerSession(Duration remaining, std::optional<Duration> age)
    {
        return storeSession(env.auth.issueSession(userId, remaining), age);
    }
    void storeAccount(const QString &workspaceId)
    {
        preferences.seed(kPrefSessionWorkspaceId, workspaceId);
        preferences.seed(kPrefSessionUserId, userId);
    }

    void restore() { test::waitFor(repo->restore()); }
    // Restores a fresh stored session and confirms it: Authenticated in w1.
    Session signedIn()
    {
        const Session session = storeServerSession(std::chrono::hours(8), std::chrono::minutes(1));
        restore();
        EXPECT_EQ(repo->status(), AuthStatus::Authenticated);
        env.server.clearRequests();
        return session;
    }

    std::optional<Session> storedSession()
    {
        // Read from copies, so reading disturbs neither store under test.
        InMemorySecureStore secureCopy(secure.values());
        InMemoryPreferences preferencesCopy(preferences.values());
        SecureSessionStorage reader(secureCopy, preferencesCopy, env.server.baseUrl(), env.clock);
        return test::waitFor(reader.readSession());
    }
    bool tokenInPreferences(const QString &token) const
    {
        for (const auto &[key, value] : preferences.values()) {
            if (const QString *text = std::get_if<QString>(&value); text && text->contains(token))
                return true;
        }
        return false;
    }
    QString activeWorkspace() const
    {
        const SessionContext *context = contextOf(repo->state());
        return context ? context->workspace.id : QString();
    }
    // Runs the event loop until the state carries a session other than `old`.
    bool waitRenewedFrom(const Session &old)
    {
        return runUntil([&] {
            const Session *current = sessionOf(repo->state());
            return current && current->token != old.token;
        });
    }
    int renewRequests() const { return env.server.requestCount(QStringLiteral("/v1/session/renew")); }
};

} // namespace quillora::test
