/*
 * Feeds a table of link texts to PushDeepLink::parse and compares the chat and message ids that
 * come back. The accepted forms are a chat link and a message link under one scheme and host; the
 * other rows each break a single aspect, such as the segments, the scheme, the host or the shape
 * of an id, and must give no link at all.
 */
#include "features/push/domain/push_deep_link.h"

#include <gtest/gtest.h>

using namespace quillora;

namespace {

// The version digit is 7 here and 4 in the message id, so the parser must not insist on one UUID
// version.
const QString kChat = QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b");
const QString kMessage = QStringLiteral("11111111-2222-4333-8444-555555555555");

// `text` tells an absent link from an empty one; an empty `link` means the text must be refused.
struct Case {
    const char *name;
    std::optional<QString> text;
    std::optional<PushDeepLink> link;
};

PushDeepLink chat(const QString &chatId)
{
    return PushDeepLink{chatId, std::nullopt, std::nullopt};
}

PushDeepLink message(const QString &chatId, const QString &messageId)
{
    return PushDeepLink{chatId, messageId, std::nullopt};
}

// Replaces the markers wherever they occur, so a pattern may use %1 alone. An encoded slash cannot
// be written in a pattern, because the %2 of %2F would be replaced as well; that row joins its
// string by hand.
QString text(const char *pattern)
{
    return QString::fromLatin1(pattern)
        .replace(QLatin1String("%1"), kChat)
        .replace(QLatin1String("%2"), kMessage);
}

} // namespace

TEST(PushDeepLink, ParsesChatAndMessageLinks)
{
    // The id must come back in the letter case it was written in, not lowered, even though scheme
    // and host match in either case.
    const QString upperChat = kChat.toUpper();
    // In the row with %6Dessages, `arg` gives its two values to the lowest markers, %1 and %2, so
    // %6D reaches the parser and decodes to m. The row with %2F must stay one segment: decoded it
    // is 36 + 1 + 36 characters long and no UUID.
    const Case cases[] = {
        // valid
        {"chat link", text("quillora://chats/%1"), chat(kChat)},
        {"message link", text("quillora://chats/%1/messages/%2"), message(kChat, kMessage)},
        {"upper-case scheme, host and digits, trailing slash",
         QStringLiteral("QUILLORA://CHATS/%1/").arg(upperChat), chat(upperChat)},
        {"doubled slashes", text("quillora://chats//%1//messages///%2"), message(kChat, kMessage)},
        {"query and fragment are not looked at", text("quillora://chats/%1?x=1#messages"),
         chat(kChat)},
        {"percent-encoded segments are decoded",
         QStringLiteral("quillora://chats/%1/%6Dessages/%2").arg(kChat, kMessage),
         message(kChat, kMessage)},
        // malformed
        {"no segments", QStringLiteral("quillora://chats"), std::nullopt},
        {"only a slash", QStringLiteral("quillora://chats/"), std::nullopt},
        {"messages without a message id", text("quillora://chats/%1/messages"), std::nullopt},
        {"another middle segment", text("quillora://chats/%1/threads/%2"), std::nullopt},
        {"\"messages\" with other letter case", text("quillora://chats/%1/Messages/%2"),
         std::nullopt},
        {"four segments", text("quillora://chats/%1/messages/%2/x"), std::nullopt},
        {"not a URI", text("quillora://chats/%1 x"), std::nullopt},
        {"empty", QString(), std::nullopt},
        {"absent", std::nullopt, std::nullopt},
        // wrong scheme or host
        {"https", text("https://chats/%1"), std::nullopt},
        {"a scheme that only starts alike", text("quillora2://chats/%1"), std::nullopt},
        {"no authority", text("quillora:chats/%1"), std::nullopt},
        {"another host", text("quillora://invite/%1"), std::nullopt},
        // ids that are not UUIDs
        {"a plain number", QStringLiteral("quillora://chats/12345"), std::nullopt},
        {"a UUID without hyphens",
         QStringLiteral("quillora://chats/%1").arg(QString(kChat).remove(u'-')), std::nullopt},
        {"a UUID in braces", QStringLiteral("quillora://chats/{%1}").arg(kChat), std::nullopt},
        {"a bad message id", QStringLiteral("quillora://chats/%1/messages/m1").arg(kChat),
         std::nullopt},
        {"a non-hex digit", QStringLiteral("quillora://chats/0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5g"),
         std::nullopt},
        {"a line break after the id", QStringLiteral("quillora://chats/") + kChat + "%0A",
         std::nullopt},
        {"an encoded slash inside the segment",
         QStringLiteral("quillora://chats/") + kChat + "%2F" + kMessage, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = PushDeepLink::parse(c.text);
        EXPECT_EQ(parsed.has_value(), c.link.has_value());
        // Both sides are checked before they are dereferenced; a row where only one has a link has
        // already failed above.
        if (parsed && c.link) {
            EXPECT_EQ(parsed->chatId, c.link->chatId);
            EXPECT_EQ(parsed->messageId, c.link->messageId);
            EXPECT_FALSE(parsed->workspaceId);
        }
    }
}
