// The auth repository destroyed (not only disposed) in the middle of each wait of each of its
// operations: the operation must end without touching what the repository owned. Every call
// to the stores, the server and the session callbacks waits at a gate, so the repository can
// be destroyed while exactly that call is pending; the run under AddressSanitizer shows any
// use of freed memory.

#include "auth_fixture.h"
#include "fake_app_lifecycle.h"
#include "in_memory_preferences.h"
#include "in_memory_secure_store.h"
#include "features/auth/data/auth_repository.h"
#include "gated_preferences.h"
#include "wait_gate.h"

#include <gtest/gtest.h>

#include <memory>

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

class GatedSecureStore final : public SecureStore {
public:
    GatedSecureStore(SecureStore &inner, WaitGate &gate) : m_inner(inner), m_gate(gate) {}
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        co_await m_gate.pass();
        co_return co_await m_inner.read(std::move(key));
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        co_await m_gate.pass();
        co_await m_inner.write(std::move(key), std::move(value));
    }
    QCoro::Task<> remove(QString key) override
    {
        co_await m_gate.pass();
        co_await m_inner.remove(std::move(key));
    }

private:
    SecureStore &m_inner;
    WaitGate &m_gate;
};

// A repository whose every wait goes through one gate.
struct GatedRepository {
    AuthServer env;
    QString userId = env.seedAnn();
    InMemorySecureStore secure;
    InMemoryPreferences preferences;
    FakeAppLifecycle lifecycle;
    WaitGate gate;
    GatedSecureStore gatedSecure{secure, gate};
    GatedPreferences gatedPreferences{preferences, gate};
    GatedHttpClient gatedHttp{env.client, gate};
    std::unique_ptr<AuthRepository> repo;

    GatedRepository()
    {
        repo = std::make_unique<AuthRepository>(
            AuthRepository::Dependencies{env.server.baseUrl(), gatedHttp, env.clock,
                                         gatedSecure, gatedPreferences, lifecycle},
            [this](QString) -> QCoro::Task<> { co_await gate.pass(); },
            [this]() -> QCoro::Task<> { co_await gate.pass(); });
        env.workspaceProvider = [this]() -> std::optional<QString> {
            const SessionContext *context = repo ? contextOf(repo->state()) : nullptr;
            return context ? std::optional(context->workspace.id) : std::nullopt;
        };
    }

    // A session of the server in the secure store, as a previous run left it.
    void storeSession(Duration remaining, Duration age)
    {
        const QString token = env.auth.issueSession(userId, remaining);
        const Session session{token, env.auth.session(token)->expiresAt, env.clock.now() - age};
        test::waitFor(SecureSessionStorage(secure, preferences, env.server.baseUrl(), env.clock)
                          .writeSession(session));
    }
    // The same session in the plain keys of an older version.
    void storeLegacySession()
    {
        const QString token = env.auth.issueSession(userId);
        preferences.seed(kPrefLegacySessionToken, token);
        preferences.seed(kPrefLegacySessionExpiresAt,
                         formatIso8601(env.auth.session(token)->expiresAt));
    }
    void signIn()
    {
        storeSession(8h, 1min);
        test::waitFor(repo->restore());
        ASSERT_EQ(repo->status(), AuthStatus::Authenticated);
    }
};

struct Operation {
    const char *name;
    std::function<void(GatedRepository &)> prepare; // runs with the gate open
    std::function<QCoro::Task<>(AuthRepository &)> run;
};

} // namespace

TEST(AuthRepositoryTeardown, DestroyedInTheMiddleOfEachWaitItsOperationsEndCleanly)
{
    const Operation operations[] = {
        {"restore with renewal", [](GatedRepository &r) { r.storeSession(2min, 8h); },
         [](AuthRepository &repo) { return repo.restore(); }},
        {"restore of an expired session",
         [](GatedRepository &r) {
             r.storeSession(1min, 8h);
             r.env.clock.advance(2min);
         },
         [](AuthRepository &repo) { return repo.restore(); }},
        {"restore of a legacy session", [](GatedRepository &r) { r.storeLegacySession(); },
         [](AuthRepository &repo) { return repo.restore(); }},
        {"sign-in", [](GatedRepository &) {},
         [](AuthRepository &repo) {
             return repo.signInWithPassword(QStringLiteral("ann@example.com"),
                                            QStringLiteral("correct horse"));
         }},
        {"renewal", [](GatedRepository &r) { r.signIn(); },
         [](AuthRepository &repo) { return repo.renew(); }},
        {"revalidation that ends the session",
         [](GatedRepository &r) {
             r.signIn();
             r.env.auth.session(r.repo->session()->token)->revoked = true;
         },
         [](AuthRepository &repo) { return repo.revalidate(); }},
        {"workspace switch", [](GatedRepository &r) { r.signIn(); },
         [](AuthRepository &repo) -> QCoro::Task<> {
             co_await repo.preferWorkspace(QStringLiteral("w2"));
         }},
        {"sign-out", [](GatedRepository &r) { r.signIn(); },
         [](AuthRepository &repo) { return repo.signOut(); }},
        {"account deletion", [](GatedRepository &r) { r.signIn(); },
         [](AuthRepository &repo) { return repo.deleteAccount(); }},
    };
    for (const Operation &operation : operations) {
        for (int wait = 0;; ++wait) {
            SCOPED_TRACE(testing::Message() << operation.name << ", wait " << wait);
            GatedRepository rig;
            operation.prepare(rig);
            rig.gate.close();
            Pending<> running(operation.run(*rig.repo));

            // Lets the operation through `wait` waits and stops it in the next one.
            bool stopped = false;
            for (int passed = 0;; ++passed) {
                ASSERT_TRUE(runUntil([&] { return rig.gate.heldCount() > 0 || running.isDone(); }));
                if (running.isDone())
                    break;
                if (passed == wait) {
                    stopped = true;
                    break;
                }
                rig.gate.releaseNext();
            }
            if (!stopped) {
                EXPECT_GT(wait, 0) << "the operation never waited";
                break; // every wait of this operation has been covered
            }

            rig.repo.reset();
            rig.gate.openAll();
            EXPECT_TRUE(running.waitDone()) << "the operation hangs";
            drain();
        }
    }
}
