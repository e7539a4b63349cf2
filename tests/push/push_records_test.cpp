// The text forms of the push records (they go to logs) and the equality of push links.

#include "features/push/data/push_device_api_exception.h"
#include "features/push/domain/push_deep_link.h"
#include "features/push/domain/push_notification.h"

#include <gtest/gtest.h>

using namespace quillora;

namespace {

// The two ids differ, so a text form or a comparison that mixed up chat and message would show.
const QString kRecordChat = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
const QString kRecordMessage = QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7");

// Fixes the chat and leaves the message and workspace open. A case that needs another chat has to
// build its PushDeepLink directly.
PushDeepLink recordLink(std::optional<QString> message, std::optional<QString> workspace)
{
    return PushDeepLink{kRecordChat, std::move(message), std::move(workspace)};
}

} // namespace

TEST(PushRecords, TextForms)
{
    struct Case {
        const char *name;
        QString text;
        QString expected;
    };
    PushNotification withBadge;
    withBadge.chatId = QStringLiteral("c1");
    withBadge.messageId = QStringLiteral("m1");
    withBadge.mentioned = true;
    withBadge.badge = 12;
    // Copied once the fields are set, so the two notifications differ just in the two fields
    // changed below, and both values of `mentioned` get printed.
    PushNotification withoutBadge = withBadge;
    withoutBadge.mentioned = false;
    withoutBadge.badge.reset();
    // An absent message or badge prints as "-". The workspace is not printed even when set, so
    // links that differ just in workspace, such as w1 and w2, are unequal yet look the same in a
    // log.
    const Case cases[] = {
        {"link to a chat", recordLink(std::nullopt, std::nullopt).toString(),
         QStringLiteral("PushDeepLink(chat: %1, message: -)").arg(kRecordChat)},
        {"link to a message, workspace left out",
         recordLink(kRecordMessage, QStringLiteral("w1")).toString(),
         QStringLiteral("PushDeepLink(chat: %1, message: %2)").arg(kRecordChat, kRecordMessage)},
        {"notification with a badge", withBadge.toString(),
         QStringLiteral("PushNotification(chat: c1, message: m1, mentioned: true, badge: 12)")},
        {"notification without a badge", withoutBadge.toString(),
         QStringLiteral("PushNotification(chat: c1, message: m1, mentioned: false, badge: -)")},
        {"device failure", PushDeviceApiException(QStringLiteral("register failed")).toString(),
         QStringLiteral("PushDeviceApiException: register failed")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text, c.expected);
    }
}

// An absent message or workspace is a value of its own and not a wildcard: a link without a
// workspace does not equal the same link into w1.
TEST(PushRecords, LinksAreEqualOnlyWithTheSameChatMessageAndWorkspace)
{
    struct Case {
        const char *name;
        PushDeepLink a;
        PushDeepLink b;
        bool equal;
    };
    // Apart from the two equal pairs, each pair differs in one part, so a comparison that skipped
    // that part would fail its case. The last pair uses the message id as a chat id to get a
    // second chat.
    const Case cases[] = {
        {"same, no workspace", recordLink(kRecordMessage, std::nullopt), recordLink(kRecordMessage, std::nullopt), true},
        {"same workspace", recordLink(kRecordMessage, QStringLiteral("w1")),
         recordLink(kRecordMessage, QStringLiteral("w1")), true},
        {"other workspace", recordLink(kRecordMessage, QStringLiteral("w1")),
         recordLink(kRecordMessage, QStringLiteral("w2")), false},
        {"workspace absent on one side", recordLink(kRecordMessage, std::nullopt),
         recordLink(kRecordMessage, QStringLiteral("w1")), false},
        {"message absent on one side", recordLink(std::nullopt, std::nullopt),
         recordLink(kRecordMessage, std::nullopt), false},
        {"other chat", recordLink(std::nullopt, std::nullopt),
         PushDeepLink{kRecordMessage, std::nullopt, std::nullopt}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a == c.b, c.equal);
        // Compared the other way round too, as a one-sided treatment of absent values could pass
        // in one direction.
        EXPECT_EQ(c.b == c.a, c.equal);
    }
}
