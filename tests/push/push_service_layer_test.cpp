/*
 * Runs the Firebase token source and message reader over a scripted push service, then over the
 * service used where push is absent. The script sets what the service answers and counts what it
 * was asked, while the adapters turn that into tokens and PushNotification values. The adapters
 * are built on a reference to the service, so the service is declared before them and outlives
 * them.
 */
#include "event_loop.h"
#include "features/push/data/absent_push_service.h"
#include "features/push/data/firebase_push_messages.h"
#include "features/push/data/firebase_push_token_source.h"
#include "scripted_push_service.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quillora;

namespace {

const char kPushChat[] = "0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b";

// Either id may be passed as an empty string, which gives a well-formed map that yields no
// notification.
Json data(const char *chatId, const char *messageId)
{
    Json map = Json::object();
    map["chatId"] = chatId;
    map["messageId"] = messageId;
    return map;
}

} // namespace

TEST(FirebasePushTokenSource, AsksForPermissionAndYieldsTheTokenOnlyWhenGranted)
{
    struct Case {
        const char *name;
        bool grant;
        std::optional<QString> token;
        std::optional<QString> expected;
        int tokenRequests;
    };
    // In the denied case the service does have a token, so the empty result and the count of 0
    // show that the refusal ended the request before the token was asked for.
    const Case cases[] = {
        {"granted", true, QStringLiteral("t1"), QStringLiteral("t1"), 1},
        {"granted without a token", true, std::nullopt, std::nullopt, 1},
        {"denied", false, QStringLiteral("t1"), std::nullopt, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new service per case, so the request counts start from zero.
        test::ScriptedPushService service;
        service.grant = c.grant;
        service.pushToken = c.token;
        FirebasePushTokenSource source(service);
        EXPECT_EQ(test::waitFor(source.requestToken()), c.expected);
        // The optional tells "set to true" from "not set at all". It is expected in the denied
        // case as well.
        EXPECT_EQ(service.autoInit, std::optional(true));
        // Stops the test before the element below is read from an empty list.
        ASSERT_EQ(service.permissionRequests.size(), 1u);
        EXPECT_EQ(service.permissionRequests[0], (PushPermissionRequest{true, true, true}));
        EXPECT_EQ(service.tokenRequests, c.tokenRequests);
    }
}

TEST(FirebasePushTokenSource, PassesTheServicesNewTokensOn)
{
    test::ScriptedPushService service;
    FirebasePushTokenSource source(service);
    // The spy records from the moment it is connected, so it has to exist before the refresh.
    QSignalSpy refreshed(&source, &PushTokenSource::tokenRefreshed);
    service.refresh(QStringLiteral("t2"));
    ASSERT_EQ(refreshed.size(), 1);
    EXPECT_EQ(refreshed[0][0].toString(), QStringLiteral("t2"));
}

TEST(FirebasePushMessages, ReadsEachDataMapAndDropsThoseWithoutANotification)
{
    test::ScriptedPushService service;
    FirebasePushMessages messages(service);
    std::vector<PushNotification> foreground;
    std::vector<PushNotification> opened;
    QObject::connect(&messages, &PushMessages::foreground,
                     [&](const PushNotification &n) { foreground.push_back(n); });
    QObject::connect(&messages, &PushMessages::opened,
                     [&](const PushNotification &n) { opened.push_back(n); });

    service.receive(data(kPushChat, "m1"));
    service.receive(data("", "m1"));      // no chat id: no notification
    // Of the three maps received one is usable, and of the two opened below one is; the bad ones
    // must vanish without an empty notification being emitted.
    service.receive(Json::array());       // not a map at all
    Json tapped = data("c1", "m2");
    tapped["deepLink"] = std::string("quillora://chats/") + kPushChat;
    tapped["workspaceId"] = "w2";
    service.open(tapped);
    service.open(data("c1", ""));         // no message id

    ASSERT_EQ(foreground.size(), 1u);
    EXPECT_EQ(foreground[0].chatId, QString::fromLatin1(kPushChat));
    ASSERT_EQ(opened.size(), 1u);
    // Put together from three places: the chat from the deep link instead of c1, the message from
    // messageId, and the workspace from its own key.
    EXPECT_EQ(opened[0].link, (PushDeepLink{QString::fromLatin1(kPushChat), QStringLiteral("m2"),
                                            QStringLiteral("w2")}));
}

TEST(FirebasePushMessages, TheLaunchNotificationIsReadOnce)
{
    struct Case {
        const char *name;
        std::optional<Json> launch;
        std::optional<QString> chatId;
    };
    const Case cases[] = {
        {"a notification", data("c1", "m1"), QStringLiteral("c1")},
        {"data without a notification", data("c1", ""), std::nullopt},
        {"none", std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedPushService service;
        service.launchData = c.launch;
        FirebasePushMessages messages(service);
        const auto launch = test::waitFor(messages.takeLaunchNotification());
        EXPECT_EQ(launch ? std::optional(launch->chatId) : std::nullopt, c.chatId);
        // The second read is empty in the first case too, so a caller that asks again cannot open
        // the same launch notification twice.
        EXPECT_FALSE(test::waitFor(messages.takeLaunchNotification()));
    }
}

// The adapters work unchanged on the absent service: set-up reports success, and both requests
// finish with an empty result instead of failing or waiting forever.
TEST(AbsentPushService, SetsUpButNeverGrantsATokenOrDeliversANotification)
{
    AbsentPushService service;
    test::waitFor(service.initializeApp(PushServiceOptions{}));
    EXPECT_TRUE(service.isInitialized());
    FirebasePushTokenSource tokens(service);
    FirebasePushMessages messages(service);
    EXPECT_FALSE(test::waitFor(tokens.requestToken()));
    EXPECT_FALSE(test::waitFor(messages.takeLaunchNotification()));
}
