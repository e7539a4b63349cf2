// The profile of a returning start, for the start-up measurement (bench/startup/run): a stored
// session in the key store of the session bus this runs in, the stored account beside it, and
// the account's cache of 1,000 chats whose newest chat has 1,000 messages (the cache keeps its
// window of them), all written through the client's own storage code. Not timed: the script
// writes the profile once and copies it for each run.
//
//     quillora_returning_profile DIR     writes the profile under DIR (the client's --profile)

#include "core/platform/app_paths.h"
#include "core/platform/keychain_secure_store.h"
#include "core/platform/settings_preferences.h"
#include "features/auth/data/secure_session_storage.h"
#include "features/cache/data/cache_database.h"
#include "features/cache/data/timeline_cache.h"
#include "../messages/message_fixtures.h"
#include "../support/cached_chats.h"

#include <QCoreApplication>
#include <QDir>

#include <chrono>
#include <cstdio>
#include <exception>

using namespace quillora;
using namespace std::chrono_literals;

namespace {

const QString kWorkspace = QStringLiteral("w1");
const QString kUser = QStringLiteral("u1");
// The chat the person last read: the newest of the list.
const QString kLastChat = QStringLiteral("chat-0");
constexpr int kLastChatMessages = 1000;

QCoro::Task<> writeSession(const AppPaths &paths, const QUrl &server, Clock &clock)
{
    const Instant now = clock.now();
    SettingsPreferences preferences(SettingsPreferences::defaultFilePath(paths));
    KeychainSecureStore keyStore;
    // A stored session belongs to the server that issued it: the one the measured start uses.
    SecureSessionStorage storage(keyStore, preferences, server, clock);
    // Issued a little while ago with hours left: a start neither renews nor drops it.
    const Session session{QStringLiteral("returning-start-benchmark"), now + 8h, now - 5min};
    co_await storage.writeSession(session);
    const StoredAccount account{kWorkspace, kUser};
    co_await storage.preferences().writeAccount(account);
}

QCoro::Task<bool> writeCache(const AppPaths &paths, Clock &clock)
{
    std::shared_ptr<CacheDatabase> database =
        co_await CacheDatabase::open(databaseLocator(paths), clock);
    if (!database)
        co_return false;
    co_await bench::writeCachedChatList(*database, kWorkspace, kUser, clock.now(), clock);
    QList<Message> messages;
    messages.reserve(kLastChatMessages);
    for (int i = 0; i < kLastChatMessages; ++i) {
        Json json = bench::messageJson(i);
        json["chatId"] = toStd(kLastChat);
        messages.append(Message::fromJson(json));
    }
    TimelineCache timelines(database->database(), CacheDatabase::accountKey(kWorkspace, kUser),
                            clock);
    co_await timelines.remember(kLastChat, messages, QStringLiteral("h1"), clock.now(),
                                kLastChatMessages);
    co_await database->close();
    co_return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: quillora_returning_profile DIR SERVER\n");
        return 2;
    }
    const AppPaths paths = AppPaths::underRoot(args[1]);
    if (!QDir().mkpath(*paths.applicationSupport())) {
        std::fprintf(stderr, "cannot make the profile's folder\n");
        return 1;
    }
    SystemClock clock;
    try {
        if (!QCoro::waitFor(writeCache(paths, clock))) {
            std::fprintf(stderr, "the cache could not be opened\n");
            return 1;
        }
        QCoro::waitFor(writeSession(paths, QUrl(args[2]), clock));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "the profile could not be written: %s\n", error.what());
        return 1;
    }
    return 0;
}
