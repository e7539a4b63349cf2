/*
 * Checks how PushNotification::fromData turns a loosely typed JSON map into a notification.
 * Without both ids as non-empty strings there is no result; a bad optional field, by contrast,
 * costs just that field. The tests are tables of maps run through the same checks, with a trace
 * that tells which case failed.
 */
#include "features/push/domain/push_notification.h"

#include <gtest/gtest.h>

using namespace quillora;

namespace {

const std::string kChatA = "0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b";
const std::string kMessageB = "11111111-2222-4333-8444-555555555555";

// Starts from valid ids and lays `extra` over them, so a case spells out just what it varies. A
// repeated key replaces the default: passing messageId gives kMessageB instead of m1.
Json data(std::initializer_list<std::pair<const char *, Json>> extra)
{
    Json out = Json{{"chatId", "c1"}, {"messageId", "m1"}};
    for (const auto &[key, value] : extra)
        out[key] = value;
    return out;
}

} // namespace

TEST(PushNotification, NeedsTheChatAndTheMessage)
{
    // Absent, empty and wrongly typed ids, then top-level values that are not objects: these must
    // give an empty result and not an exception from a key lookup.
    const Json cases[] = {
        Json::object(),
        Json{{"chatId", "c1"}},
        Json{{"messageId", "m1"}},
        Json{{"chatId", ""}, {"messageId", "m1"}},
        Json{{"chatId", "c1"}, {"messageId", 7}},
        Json::array(),
        Json("text"),
    };
    for (const Json &c : cases) {
        SCOPED_TRACE(c.dump());
        EXPECT_FALSE(PushNotification::fromData(c));
    }
    const auto plain = PushNotification::fromData(data({}));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->link, (PushDeepLink{QStringLiteral("c1"), QStringLiteral("m1"), std::nullopt}));
    EXPECT_FALSE(plain->mentioned);
    EXPECT_FALSE(plain->badge);
}

TEST(PushNotification, TheLinkPrefersTheDeepLink)
{
    struct Case {
        const char *name;
        Json data;
        PushDeepLink link;
    };
    // The deep link and the ids are combined part by part. In the first case the link names just a
    // chat, so the message comes from messageId; in the second the message in the path wins over
    // the default m1.
    const Case cases[] = {
        {"chat link to A with message B",
         data({{"deepLink", "quillora://chats/" + kChatA}, {"messageId", kMessageB}}),
         {QString::fromStdString(kChatA), QString::fromStdString(kMessageB), std::nullopt}},
        {"message link",
         data({{"deepLink", "quillora://chats/" + kChatA + "/messages/" + kMessageB}}),
         {QString::fromStdString(kChatA), QString::fromStdString(kMessageB), std::nullopt}},
        {"a malformed link falls back to the ids", data({{"deepLink", "quillora://chats/x"}}),
         {QStringLiteral("c1"), QStringLiteral("m1"), std::nullopt}},
        {"a link of another type counts as none", data({{"deepLink", 5}}),
         {QStringLiteral("c1"), QStringLiteral("m1"), std::nullopt}},
        {"the workspace", data({{"workspaceId", "w2"}}),
         {QStringLiteral("c1"), QStringLiteral("m1"), QStringLiteral("w2")}},
        {"an empty workspace counts as none", data({{"workspaceId", ""}}),
         {QStringLiteral("c1"), QStringLiteral("m1"), std::nullopt}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto notification = PushNotification::fromData(c.data);
        ASSERT_TRUE(notification);
        EXPECT_EQ(notification->link, c.link);
        // The link does not rewrite the notification's own chat: in the first case the link leads
        // to kChatA while chatId stays c1.
        EXPECT_EQ(notification->chatId, QStringLiteral("c1"));
    }
}

TEST(PushNotification, MentionedAndBadge)
{
    struct Case {
        const char *name;
        Json data;
        bool mentioned;
        std::optional<int> badge;
    };
    // A flag counts when it is true or exactly "true". A badge may be a number or a numeric
    // string, but must be whole, not negative and within int. 1LL << 40 has 32 zero low bits, so
    // plain narrowing would turn it into a believable badge of 0.
    const Case cases[] = {
        {"true", data({{"mentioned", true}}), true, std::nullopt},
        {"\"true\"", data({{"mentioned", "true"}}), true, std::nullopt},
        {"\"True\"", data({{"mentioned", "True"}}), false, std::nullopt},
        {"\"yes\"", data({{"mentioned", "yes"}}), false, std::nullopt},
        {"1", data({{"mentioned", 1}}), false, std::nullopt},
        {"badge 4", data({{"badge", 4}}), false, 4},
        {"badge \"12\"", data({{"badge", "12"}}), false, 12},
        {"badge 0", data({{"badge", 0}}), false, 0},
        {"badge -1", data({{"badge", -1}}), false, std::nullopt},
        {"badge \"-3\"", data({{"badge", "-3"}}), false, std::nullopt},
        {"badge \"x\"", data({{"badge", "x"}}), false, std::nullopt},
        {"badge 2.5", data({{"badge", 2.5}}), false, std::nullopt},
        {"badge too large", data({{"badge", 1LL << 40}}), false, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto notification = PushNotification::fromData(c.data);
        ASSERT_TRUE(notification);
        EXPECT_EQ(notification->mentioned, c.mentioned);
        // An empty badge and a badge of 0 are different results, so the optional itself is
        // compared.
        EXPECT_EQ(notification->badge, c.badge);
    }
}
