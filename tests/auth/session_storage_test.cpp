/*
 * Checks how a session is kept as one JSON document in a secure store, with three older preference
 * keys as a fallback source and the account ids in preferences beside it. Tests seed in-memory
 * stores or write through the storage, read back, and then inspect what the read left behind,
 * because reading also cleans up, moves legacy values and binds a session to its server. The later
 * tests put a second storage with another server address over the same stores, which shows whether
 * a session is accepted or discarded together with its account. Failures are injected to see which
 * removals still happen when a store throws.
 */
#include "core/diagnostics/diagnostic_log.h"
#include "event_loop.h"
#include "fake_clock.h"
#include "features/auth/data/secure_session_storage.h"
#include "in_memory_preferences.h"
#include "in_memory_secure_store.h"
#include "qt_printers.h"
#include "temp_dir.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace quillora;

namespace {

// Written with milliseconds because the first test compares the stored text exactly; seeds
// elsewhere drop the ".000" and must still parse to the same instant.
const QString kExpiry = QStringLiteral("2026-01-02T00:00:00.000Z");
const QString kIssued = QStringLiteral("2026-01-01T00:00:00.000Z");
const QUrl kServer(QStringLiteral("https://workspace.example/"));

// Members initialise in declaration order, so storage has to stay below the three fakes it is
// constructed from.
struct Stores {
    FakeClock clock;
    InMemorySecureStore secure;
    InMemoryPreferences preferences;
    SecureSessionStorage storage{secure, preferences, kServer, clock};

    std::optional<Session> read() { return test::waitFor(storage.readSession()); }
    bool hasPreference(const QString &key) const { return preferences.values().count(key) > 0; }
    // One leftover key is enough for true, so expecting false demands that all three are gone.
    bool hasLegacyKey() const
    {
        return hasPreference(kPrefLegacySessionToken) || hasPreference(kPrefLegacySessionExpiresAt)
            || hasPreference(kPrefLegacySessionIssuedAt);
    }
    void seedLegacy(const QString &token, const QString &expires, const QString &issued)
    {
        preferences.seed(kPrefLegacySessionToken, token);
        preferences.seed(kPrefLegacySessionExpiresAt, expires);
        preferences.seed(kPrefLegacySessionIssuedAt, issued);
    }
};

// Passing std::nullopt gives a session whose issue time is unknown, which is a valid session here;
// the expiry has no such option.
Session session(std::optional<QString> issued = kIssued)
{
    return Session{QStringLiteral("tok"), *parseIso8601(kExpiry),
                   issued ? parseIso8601(*issued) : std::nullopt};
}

} // namespace

TEST(SecureSessionStorage, WritesAndReadsTheSecureDocument)
{
    Stores stores;
    test::waitFor(stores.storage.writeSession(session()));
    // Comparing the whole string fixes the key order, the millisecond format and the normalised
    // origin at once, so any change to the stored format shows up here.
    EXPECT_EQ(stores.secure.values().at(kSecureSessionKey),
              QStringLiteral(R"({"token":"tok","expiresAt":"2026-01-02T00:00:00.000Z",)"
                             R"("issuedAt":"2026-01-01T00:00:00.000Z","origin":"https://workspace.example:443"})"));
    EXPECT_EQ(stores.read(), session());

    // Unknown issue time: null in the document, none when read back.
    test::waitFor(stores.storage.writeSession(session(std::nullopt)));
    EXPECT_TRUE(stores.secure.values().at(kSecureSessionKey).contains(QStringLiteral("\"issuedAt\":null")));
    EXPECT_EQ(stores.read(), session(std::nullopt));
    EXPECT_TRUE(stores.preferences.values().empty()); // nothing of the session in preferences
}

TEST(SecureSessionStorage, ReadsOrDropsWhatIsStored)
{
    struct Case {
        const char *name;
        // std::nullopt leaves the key unseeded, which is a different case from a key holding
        // unusable text.
        std::optional<QString> secure;
        std::optional<std::array<QString, 3>> legacy; // token, expiry, issue time
        std::optional<Session> expected;
        bool secureKeptAfterwards;
    };
    // The first conflict row seeds the legacy token as "old" and expects "tok", so it proves that
    // a valid secure value wins. An issue time that does not parse only becomes unknown, while a
    // bad expiry or an empty token rejects the whole session. No secure value here has an origin,
    // and that alone does not disqualify it.
    const Case cases[] = {
        {"nothing stored", std::nullopt, std::nullopt, std::nullopt, false},
        {"valid secure value; stray legacy keys go",
         QStringLiteral(R"({"token":"tok","expiresAt":"2026-01-02T00:00:00Z","issuedAt":"2026-01-01T00:00:00Z"})"),
         std::array{QStringLiteral("old"), kExpiry, kIssued}, session(), true},
        {"secure value without a parsable issue time",
         QStringLiteral(R"({"token":"tok","expiresAt":"2026-01-02T00:00:00Z","issuedAt":"later"})"),
         std::nullopt, session(std::nullopt), true},
        {"secure value that is not JSON; legacy session moves in", QStringLiteral("{nope"),
         std::array{QStringLiteral("tok"), kExpiry, kIssued}, session(), true},
        {"secure value without a token, no legacy", QStringLiteral(R"({"expiresAt":"2026-01-02"})"),
         std::nullopt, std::nullopt, false},
        {"legacy only, unparsable issue time",
         std::nullopt, std::array{QStringLiteral("tok"), kExpiry, QStringLiteral("?")},
         session(std::nullopt), true},
        {"legacy expiry that does not parse", std::nullopt,
         std::array{QStringLiteral("tok"), QStringLiteral("tomorrow"), kIssued}, std::nullopt,
         false},
        {"legacy with an empty token", std::nullopt, std::array{QString(), kExpiry, kIssued},
         std::nullopt, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Stores stores;
        if (c.secure)
            stores.secure.seed(kSecureSessionKey, *c.secure);
        if (c.legacy)
            stores.seedLegacy((*c.legacy)[0], (*c.legacy)[1], (*c.legacy)[2]);
        stores.preferences.seed(kPrefSessionWorkspaceId, QStringLiteral("w1"));

        // This read must come first: the checks below look at its side effects, and before it they
        // would only see the seeds.
        EXPECT_EQ(stores.read(), c.expected);
        EXPECT_FALSE(stores.hasLegacyKey());
        EXPECT_TRUE(stores.hasPreference(kPrefSessionWorkspaceId)); // the account is not touched
        // For the rows with a usable legacy session, presence here means that the read moved it
        // in; for rejected values, absence means that the read deleted them.
        EXPECT_EQ(stores.secure.values().count(kSecureSessionKey) > 0, c.secureKeptAfterwards);
        // The legacy keys are already known to be gone, so a second read can succeed only from the
        // secure store.
        if (c.expected) { // what was read is what is stored now
            EXPECT_EQ(stores.read(), c.expected);
        }
    }
}

TEST(SecureSessionStorage, LegacyKeysAreRemovedOnlyWhenPresent)
{
    Stores stores;
    EXPECT_EQ(stores.read(), std::nullopt);
    // Joining the log lets a single search catch a removal of any key; a read that finds nothing
    // must not issue one.
    EXPECT_FALSE(stores.preferences.operations().join(QLatin1Char(',')).contains(QStringLiteral("remove")));
}

// The legacy session is given up rather than left in preferences: the caller gets the exception
// and the token is gone from both places. No issue time is seeded, so a session lacking that key
// still gets as far as the failing write.
TEST(SecureSessionStorage, AFailedMoveStillRemovesThePlainToken)
{
    // A key store that reads but refuses writes.
    class ReadOnlySecureStore final : public SecureStore {
    public:
        // Reporting nothing stored sends the read on to the legacy keys.
        QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
        QCoro::Task<> write(QString, QString) override
        {
            throw SecureStoreException(QStringLiteral("access_denied"), QStringLiteral("locked"));
            // Never reached, but it makes this function a coroutine, so the exception is kept in
            // the task and surfaces on await instead of leaving the call itself.
            co_return;
        }
        QCoro::Task<> remove(QString) override { co_return; }
    };
    ReadOnlySecureStore secure;
    InMemoryPreferences preferences;
    preferences.seed(kPrefLegacySessionToken, QStringLiteral("tok"));
    preferences.seed(kPrefLegacySessionExpiresAt, kExpiry);
    FakeClock clock;
    SecureSessionStorage storage(secure, preferences, kServer, clock);

    EXPECT_THROW(test::waitFor(storage.readSession()), SecureStoreException);
    EXPECT_TRUE(preferences.values().empty());
}

TEST(SecureSessionStorage, ClearRemovesEveryKeyInOrder)
{
    Stores stores;
    // Clearing must not depend on the document being readable; this one has no token.
    stores.secure.seed(kSecureSessionKey, QStringLiteral("{}"));
    stores.seedLegacy(QStringLiteral("tok"), kExpiry, kIssued);
    test::waitFor(stores.storage.preferences().writeAccount({QStringLiteral("w1"), QStringLiteral("u1")}));
    // Drops the entries logged by writeAccount, so that the exact list below holds nothing but the
    // work of clearSession.
    stores.preferences.clearOperations();

    test::waitFor(stores.storage.clearSession());
    EXPECT_TRUE(stores.secure.values().empty());
    EXPECT_TRUE(stores.preferences.values().empty());
    EXPECT_EQ(stores.preferences.operations(),
              (QStringList{QStringLiteral("remove quillora.session_token"),
                           QStringLiteral("remove quillora.session_expires_at"),
                           QStringLiteral("remove quillora.session_issued_at"),
                           QStringLiteral("remove quillora.session_workspace_id"),
                           QStringLiteral("remove quillora.session_user_id")}));

    // A failing secure store does not keep the account keys; the failure still reaches the caller.
    test::waitFor(stores.storage.preferences().writeAccount({QStringLiteral("w1"), QStringLiteral("u1")}));
    stores.secure.failures().failNext();
    EXPECT_THROW(test::waitFor(stores.storage.clearSession()), SecureStoreException);
    EXPECT_TRUE(stores.preferences.values().empty());
}

TEST(SecureSessionStorage, ASessionBelongsToTheServerThatIssuedIt)
{
    test::TempDir logs;
    setDiagnosticDirectory([path = logs.path()] { return path; });
    const struct {
        const char *server;
        bool same;
    } cases[] = {
        {"https://WORKSPACE.example:443/v1", true},
        {"https://workspace.example", true},
        {"https://elsewhere.example", false},
        {"https://workspace.example:8443", false},
        {"http://workspace.example", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.server);
        Stores stores;
        test::waitFor(stores.storage.writeSession(session()));
        test::waitFor(stores.storage.preferences().writeAccount({QStringLiteral("w1"), QStringLiteral("u1")}));
        // Shares the stores of the first storage and differs only in server address, like an app
        // pointed at another workspace.
        SecureSessionStorage other(stores.secure, stores.preferences, QUrl(QString::fromLatin1(c.server)),
                                   stores.clock);
        EXPECT_EQ(test::waitFor(other.readSession()), c.same ? std::optional(session()) : std::nullopt);
        // Another server's session goes with the account it belonged to.
        EXPECT_EQ(stores.secure.values().count(kSecureSessionKey) > 0, c.same);
        EXPECT_EQ(stores.hasPreference(kPrefSessionUserId), c.same);
    }
    drainEventLoop();
    // Reset before the ASSERT lines, which return early on failure and would otherwise leave the
    // directory set for later tests.
    setDiagnosticDirectory({});
    QFile log(logs.filePath(QLatin1String(kDiagnosticLogName)));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Without trimming, the final newline would add an empty element and spoil the count of three,
    // one for each row above that is not the same server.
    const QList<QByteArray> lines = log.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3);
    for (const QByteArray &line : lines) {
        EXPECT_TRUE(line.endsWith(" session.discarded reason=other_server")) << line.toStdString();
        // The token is "tok", so this also fails if a line merely contains the word "token".
        EXPECT_FALSE(line.contains("tok"));
    }
}

TEST(SecureSessionStorage, ASessionStoredWithoutAnOriginIsTakenAsThisServersAndBoundToIt)
{
    Stores stores;
    stores.secure.seed(kSecureSessionKey,
                       QStringLiteral(R"({"token":"tok","expiresAt":"2026-01-02T00:00:00Z","issuedAt":null})"));
    EXPECT_EQ(stores.read(), session(std::nullopt));
    // The read itself rewrites the document with the origin. Without that, the storage for the
    // other server below would take the session as its own too.
    EXPECT_TRUE(stores.secure.values().at(kSecureSessionKey).contains(
        QStringLiteral(R"("origin":"https://workspace.example:443")")));
    SecureSessionStorage other(stores.secure, stores.preferences, QUrl(QStringLiteral("https://elsewhere.example")),
                               stores.clock);
    EXPECT_EQ(test::waitFor(other.readSession()), std::nullopt);
}

TEST(PreferencesSessionStorage, ReadsTheAccountOnlyWhenComplete)
{
    Stores stores;
    auto &account = stores.storage.preferences();
    EXPECT_EQ(test::waitFor(account.readAccount()), std::nullopt);
    stores.preferences.clearOperations();
    test::waitFor(account.writeAccount({QStringLiteral("w1"), QStringLiteral("u1")}));
    EXPECT_EQ(stores.preferences.operations(),
              (QStringList{QStringLiteral("set quillora.session_workspace_id"),
                           QStringLiteral("set quillora.session_user_id")}));
    EXPECT_EQ(test::waitFor(account.readAccount()),
              (StoredAccount{QStringLiteral("w1"), QStringLiteral("u1")}));
    // An empty user id counts as missing, and half an account is reported as no account.
    stores.preferences.seed(kPrefSessionUserId, QString());
    EXPECT_EQ(test::waitFor(account.readAccount()), std::nullopt);

    // A failed read has to throw, so that callers can tell it from an account that is not there.
    stores.preferences.failures().failNext();
    EXPECT_THROW(test::waitFor(account.readAccount()), PreferencesException);
}
