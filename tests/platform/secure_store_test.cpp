/*
 * Tests the wrapper around the system key store, and the in-memory store that replaces it
 * elsewhere. The two KeychainSecureStore tests exclude each other: one needs the private keyring
 * and the other its absence, so a single run skips one of them and full coverage takes two runs.
 * Both ask for the keyring before they create a store, because that first call moves the process
 * off the user's session bus. Both end by searching the configuration folder for the secret in
 * plain text.
 */
#include "core/platform/keychain_secure_store.h"
#include "event_loop.h"
#include "in_memory_secure_store.h"
#include "private_keyring.h"

#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

using namespace quillora;

namespace {

// Every file below `folder` whose bytes contain `needle`.
QStringList filesContaining(const QString &folder, const QByteArray &needle)
{
    QStringList found;
    // Hidden files have to be requested explicitly, and a configuration folder often holds names
    // that start with a dot.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
            found.append(file.fileName());
    }
    return found;
}

} // namespace

TEST(KeychainSecureStore, KeepsSecretsInTheSystemKeyStore)
{
    const auto &keyring = test::PrivateKeyring::instance();
    if (!keyring.isRunning())
        GTEST_SKIP() << "no private keyring (" << keyring.failure().toStdString()
                     << "); FailsClearlyWithoutAKeyStore covers this run";

    KeychainSecureStore store;
    EXPECT_EQ(store.service(), "Quillora");
    const QString key = QStringLiteral("quillora.session");
    // Cyrillic letters and JSON quotes make the read below check the text encoding both ways.
    const QString first = QStringLiteral(R"({"token":"t-Привет-1","expiresAt":"2026-01-01T00:00:00.000Z"})");
    const QString second = QStringLiteral(R"({"token":"t-2","issuedAt":null})");

    // The keyring lives in a new temporary home for each process, so no earlier run can have left
    // this key.
    EXPECT_EQ(test::waitFor(store.read(key)), std::nullopt);
    test::waitFor(store.write(key, first));
    EXPECT_EQ(test::waitFor(store.read(key)), first);
    test::waitFor(store.write(key, second));

    // Held by the key store, not by the object; and namespaced by the service name.
    KeychainSecureStore again;
    EXPECT_EQ(test::waitFor(again.read(key)), second);
    KeychainSecureStore otherService(QStringLiteral("Quillora-other"));
    EXPECT_EQ(test::waitFor(otherService.read(key)), std::nullopt);

    test::waitFor(store.remove(key));
    // The object `again` has read this key before, so nullopt here also shows that it kept no copy
    // of its own.
    EXPECT_EQ(test::waitFor(again.read(key)), std::nullopt);
    test::waitFor(store.remove(key)); // deleting a missing entry succeeds
    // Looks for the bare token from `second`, since a file might store the quotes around it in
    // escaped form.
    EXPECT_TRUE(filesContaining(keyring.configFolder(), "t-2").isEmpty());
}

TEST(KeychainSecureStore, FailsClearlyWithoutAKeyStore)
{
    const auto &keyring = test::PrivateKeyring::instance();
    if (keyring.isRunning())
        GTEST_SKIP() << "the private keyring is running; the run with "
                        "QUILLORA_TEST_KEYSTORE=none covers this";

    KeychainSecureStore store;
    const QString key = QStringLiteral("quillora.session");
    // The process id ties the text to this run: for process 4711 it is "secret-token-4711".
    const QString secret = QStringLiteral("secret-token-%1").arg(QCoreApplication::applicationPid());
    struct Case {
        // The word expected in the error message, which is why remove() is listed as "delete".
        const char *operation;
        // The lambdas capture the store, key and secret by reference, so those must outlive the
        // table.
        std::function<void()> call;
    };
    const Case cases[] = {
        {"read", [&] { test::waitFor(store.read(key)); }},
        {"write", [&] { test::waitFor(store.write(key, secret)); }},
        {"delete", [&] { test::waitFor(store.remove(key)); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.operation);
        try {
            c.call();
            // Records the failure without throwing, so the loop still tries the remaining
            // operations.
            ADD_FAILURE() << "the call succeeded without a key store";
        } catch (const SecureStoreException &error) {
            EXPECT_FALSE(error.code().isEmpty());
            // Has to be an ASSERT: the lines below dereference the message, which may be null.
            ASSERT_TRUE(error.message());
            EXPECT_TRUE(error.message()->startsWith(
                QStringLiteral("The secure key store could not %1 \"quillora.session\": ")
                    .arg(QLatin1String(c.operation))))
                << error.message()->toStdString();
            // Error texts tend to end up in logs, so the value being written must not be quoted in
            // them.
            EXPECT_FALSE(error.message()->contains(secret));
        }
    }
    // No plain-file fallback anywhere in the configuration folder.
    EXPECT_TRUE(filesContaining(keyring.configFolder(), secret.toUtf8()).isEmpty());
}

TEST(InMemorySecureStore, RoundTripAndFailureSwitch)
{
    InMemorySecureStore store(std::map<QString, QString>{{QStringLiteral("a"), QStringLiteral("1")}});
    EXPECT_EQ(test::waitFor(store.read(QStringLiteral("a"))), QStringLiteral("1"));
    EXPECT_EQ(test::waitFor(store.read(QStringLiteral("missing"))), std::nullopt);
    test::waitFor(store.write(QStringLiteral("b"), QStringLiteral("2")));
    test::waitFor(store.remove(QStringLiteral("a")));
    test::waitFor(store.remove(QStringLiteral("a")));
    EXPECT_EQ(store.values(), (std::map<QString, QString>{{QStringLiteral("b"), QStringLiteral("2")}}));

    // Arms a failure for one call, with the text that the exception must carry as its message.
    store.failures().failNext(QStringLiteral("locked"));
    try {
        test::waitFor(store.read(QStringLiteral("b")));
        ADD_FAILURE() << "no failure";
    } catch (const SecureStoreException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("locked"));
    }
    EXPECT_EQ(test::waitFor(store.read(QStringLiteral("b"))), QStringLiteral("2")); // only the next call

    store.failures().failAlways();
    EXPECT_THROW(test::waitFor(store.write(QStringLiteral("c"), QStringLiteral("3"))), SecureStoreException);
    EXPECT_THROW(test::waitFor(store.remove(QStringLiteral("b"))), SecureStoreException);
    EXPECT_EQ(store.values().size(), 1u); // failed calls change nothing
    store.failures().stopFailing();
    test::waitFor(store.remove(QStringLiteral("b")));

    // Calls are recorded whether or not they succeed: "read b" stands for the locked read and the
    // one after it, and "write c" is listed although c was never stored. The last two "remove b"
    // are the failed removal and the one after stopFailing.
    EXPECT_EQ(store.operations(),
              (QStringList{"read a", "read missing", "write b", "remove a", "remove a", "read b",
                           "read b", "write c", "remove b", "remove b"}));
}
