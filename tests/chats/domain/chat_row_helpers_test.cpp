// What a chat row shows: the preview line, initials, avatar colour, time label, and the toast
// text of a chat that left the list.

#include "features/chats/domain/chat_preview.h"
#include "features/chats/domain/chat_row_view.h"
#include "features/chats/domain/describe_departure.h"

#include "auth/qt_printers.h"

#include <gtest/gtest.h>

using namespace quillora;

namespace {

// Builds the row through the real JSON reader, so the tests see a last message just as one from
// the server would arrive. An empty senderId is what makes previewOf treat the text as a system
// notice.
ChatListItem rowWithLast(const QString &senderId, const QString &preview)
{
    Json json = Json::object();
    json["id"] = "c1";
    json["lastMessage"] = Json{{"id", "m1"}, {"senderId", toStd(senderId)},
                               {"preview", toStd(preview)}};
    return ChatListItem::fromJson(json);
}

// The literal must be valid ISO 8601: the parsed optional is dereferenced without a check.
Instant at(const char *iso)
{
    return *parseIso8601(QString::fromLatin1(iso));
}

} // namespace

TEST(ChatPreview, PeoplesMessagesAndSystemNotices)
{
    struct Case {
        const char *sender;
        const char *preview;
        const char *expected;
    };
    // The GIF label needs "GIF:" at the very start and "Powered by" later on the same line, so a
    // line break or leading words keep the text as it is. In notices the first name takes as much
    // as it can: "Anna added Bob added Carl to the group" splits at the last " added ", giving
    // "Anna added Bob" and "Carl". The "\\2" row shows that a name is inserted literally and not
    // read as a group reference. The last row passes because its name is a single space.
    const Case cases[] = {
        // A person's message.
        {"u1", "Привет", "Привет"},
        {"u1", "Message deleted", "Сообщение удалено"},
        {"u1", "GIF: cat dance · Powered by KLIPY", "GIF"},
        {"u1", "gif: lower case and powered BY later Powered by x", "GIF"},
        {"u1", "gif:x powered by y", "GIF"}, // any letter case
        {"u1", "GIF: on one line\nPowered by KLIPY", "GIF: on one line\nPowered by KLIPY"},
        {"u1", "see GIF: Powered by KLIPY", "see GIF: Powered by KLIPY"},
        {"u1", "Anna left the group", "Anna left the group"}, // only notices are rewritten
        // A system notice (no sender).
        {"", "Chat created", "Группа создана"},
        {"", "Message deleted", "Сообщение удалено"},
        {"", "Anna changed Boris's role to admin", "Anna назначил(а) Boris администратором"},
        {"", "Anna changed Boris's role to member", "Anna снял(а) с Boris права администратора"},
        {"", "Anna made Boris the group owner", "Anna передал(а) владение группой: Boris"},
        {"", "Anna added Boris to the group", "Anna добавил(а) Boris"},
        {"", "Anna added Bob added Carl to the group", "Anna added Bob добавил(а) Carl"},
        {"", "Anna removed Boris from the group", "Anna исключил(а) Boris"},
        {"", "Anna joined the group", "Anna присоединился(ась) к группе"},
        {"", "Anna left the group", "Anna вышел(ла) из группы"},
        {"", "Anna renamed the group", "Anna переименовал(а) группу"},
        {"", "Anna changed the group description", "Anna изменил(а) описание группы"},
        {"", "Anna changed the group avatar", "Anna изменил(а) фото группы"},
        {"", "Anna pinned a message", "Anna закрепил(а) сообщение"},
        {"", "Anna unpinned a message", "Anna открепил(а) сообщение"},
        {"", "Anna \\2 joined the group", "Anna \\2 присоединился(ась) к группе"},
        {"", "Anna did something new", "Anna did something new"},
        {"", "anna LEFT the group", "anna LEFT the group"}, // case-sensitive
        {"", "Anna left the group\n", "Anna left the group\n"}, // the whole text must match
        {"", "Anna\nleft the group", "Anna\nleft the group"},
        {"", " left the group", " left the group"}, // a name needs a character
        {"", "  left the group", "  вышел(ла) из группы"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.preview);
        EXPECT_EQ(previewOf(rowWithLast(QString::fromUtf8(c.sender), QString::fromUtf8(c.preview))),
                  QString::fromUtf8(c.expected));
    }
    // A chat without a last message has no preview at all, which is not the same as an empty one.
    EXPECT_FALSE(previewOf(ChatListItem::fromJson(parseJson(R"({"id":"c1"})"))));
}

// Two or more words give the first character of the first two; a single word gives its first two
// characters, or one if it has no more. The result is upper-cased, and a blank title gives "?".
// Characters are grapheme clusters: cutting by UTF-16 units would split the emoji and drop the
// accent.
TEST(ChatInitials, ByGraphemeCluster)
{
    struct Case {
        const char *title;
        const char *initials;
    };
    // The no-break space and the ideographic space count as blanks too, both for an empty title
    // and between words.
    const Case cases[] = {
        {"", "?"},
        {" \t\n ", "?"},
        {"\u00A0\u3000", "?"},
        {"анна", "АН"},
        {"Я", "Я"},
        {"Анна Петрова Иванова", "АП"},
        {"  анна   петрова  ", "АП"},
        {"Анна\u00A0Петрова", "АП"},
        {"Zoë", "ZO"},
        {"e\u0301clair bar", "E\u0301B"},      // a combining accent stays with its letter
        {"👨‍👩‍👧 Семья", "👨‍👩‍👧С"},          // a family emoji is one character
        {"🇰🇿", "🇰🇿"},                           // so is a flag
        {"ǆemal", "ǄE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(chatInitials(QString::fromUtf8(c.title)), QString::fromUtf8(c.initials));
    }
}

TEST(ChatRowView, InitialsAndAvatarColour)
{
    const ChatListItem chat =
        ChatListItem::fromJson(parseJson(R"({"id":"abc","title":"Команда разработки"})"));
    const ChatRowView view(chat);
    EXPECT_EQ(view.initials(), "КР");
    // The colour follows the chat's id and not its title, so renaming a chat leaves it unchanged.
    EXPECT_EQ(view.avatarColor(), 0xFFD16F74u); // "abc" hashes to index 2
}

TEST(ChatTimeLabel, CalendarDaysInTheLocalZone)
{
    // Zone and current time are both passed in, so the result does not depend on the clock or
    // settings of the machine running the test.
    const QTimeZone almaty(5 * 3600); // a fixed zone, UTC+5
    const Instant now = at("2026-06-10T14:00:00+05:00");
    struct Case {
        const char *activity;
        const char *label;
    };
    // Days are counted by the calendar, not by elapsed hours: midnight on the 9th is 38 hours
    // before now and still "Вчера", while one minute earlier gives "08.06". Dates carry no year,
    // so March 2025 is just "03.03", and a future day gets its date. In the last row 18:59 UTC is
    // 23:59 here, still the 9th.
    const Case cases[] = {
        {"2026-06-10T09:05:00+05:00", "09:05"},
        {"2026-06-10T00:00:00+05:00", "00:00"},
        {"2026-06-10T23:59:00+05:00", "23:59"}, // later today still shows the time
        {"2026-06-09T23:59:00+05:00", "Вчера"},
        {"2026-06-09T00:00:00+05:00", "Вчера"},
        {"2026-06-08T23:59:00+05:00", "08.06"},
        {"2025-03-03T12:00:00+05:00", "03.03"},
        {"2026-06-11T01:00:00+05:00", "11.06"},
        {"2026-06-09T20:00:00Z", "01:00"}, // the 9th in UTC is already the 10th here
        {"2026-06-09T18:59:00Z", "Вчера"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.activity);
        EXPECT_EQ(chatTimeLabel(at(c.activity), now, almaty), QString::fromUtf8(c.label));
    }

    const ChatListItem chat = ChatListItem::fromJson(
        parseJson(R"({"id":"c1","lastActivityAt":"2026-06-10T09:05:00+05:00"})"));
    EXPECT_EQ(ChatRowView(chat).timeLabel(now, almaty), "09:05");
}

TEST(ChatTimeLabel, DaylightSavingDaysKeepYesterday)
{
    const QTimeZone berlin("Europe/Berlin");
    // A named zone needs time zone data on the machine; without it the test stops here instead of
    // comparing meaningless labels.
    ASSERT_TRUE(berlin.isValid());
    struct Case {
        const char *now;
        const char *activity;
        const char *label;
    };
    // Going back 24 hours from midnight would fail both ways. On 30 March it gives 23:00 on the
    // 28th, so 23:30 that evening would wrongly pass for yesterday. On 26 October it gives 01:00
    // summer time on the 25th, so 00:30 that day would be missed. The last row is the second 02:30
    // of a day on which that hour occurs twice.
    const Case cases[] = {
        // 29 March 2026 has 23 hours: midnight minus 24 hours lands on the 28th.
        {"2026-03-30T09:00:00+02:00", "2026-03-29T12:00:00+02:00", "Вчера"},
        {"2026-03-30T09:00:00+02:00", "2026-03-29T00:30:00+01:00", "Вчера"},
        {"2026-03-30T09:00:00+02:00", "2026-03-28T23:30:00+01:00", "28.03"},
        {"2026-03-30T00:30:00+02:00", "2026-03-30T00:10:00+02:00", "00:10"},
        // 25 October 2026 has 25 hours.
        {"2026-10-26T09:00:00+01:00", "2026-10-25T23:30:00+01:00", "Вчера"},
        {"2026-10-26T09:00:00+01:00", "2026-10-25T00:30:00+02:00", "Вчера"},
        {"2026-10-26T09:00:00+01:00", "2026-10-24T23:30:00+02:00", "24.10"},
        {"2026-10-25T12:00:00+01:00", "2026-10-25T02:30:00+01:00", "02:30"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.now) + " / " + c.activity);
        EXPECT_EQ(chatTimeLabel(at(c.activity), at(c.now), berlin), QString::fromUtf8(c.label));
    }
}

TEST(DescribeDeparture, TextAndTonePerReason)
{
    struct Case {
        ChatDepartureReason reason;
        std::optional<QString> workspace;
        const char *text;
        AppToastTone tone;
    };
    // Only a move has a neutral tone, and only a move uses the workspace name, with a general
    // sentence when none is known. "Acme %1" must come out unchanged: a name holding a placeholder
    // must not be filled in by a later QString::arg call.
    const Case cases[] = {
        {ChatDepartureReason::removed, std::nullopt, "Вы больше не участник группы «Дизайн»",
         AppToastTone::Caution},
        {ChatDepartureReason::deleted, std::nullopt, "Группа «Дизайн» удалена",
         AppToastTone::Caution},
        {ChatDepartureReason::moved, std::nullopt,
         "Группа «Дизайн» перенесена в другое пространство", AppToastTone::Neutral},
        {ChatDepartureReason::moved, QStringLiteral("Acme %1"),
         "Группа «Дизайн» теперь в пространстве «Acme %1»", AppToastTone::Neutral},
        {ChatDepartureReason::unavailable, std::nullopt, "Группа «Дизайн» больше недоступна",
         AppToastTone::Caution},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(toName(c.reason).toStdString());
        const auto [text, tone] = describeDeparture(
            ChatDeparture{QStringLiteral("g1"), QStringLiteral("Дизайн"), c.reason, c.workspace});
        EXPECT_EQ(text, QString::fromUtf8(c.text));
        EXPECT_EQ(tone, c.tone);
    }
    // The extra parentheses are needed because the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces.
    EXPECT_EQ((ChatDeparture{QStringLiteral("g1"), QStringLiteral("x"),
                             ChatDepartureReason::moved, std::nullopt})
                  .toString(),
              "ChatDeparture(g1, moved)");
}

TEST(ChatRowView, AccessibleNameTellsTitlePreviewAndUnreadCount)
{
    struct Case {
        const char *preview;
        qint64 unread;
        const char *expected;
    };
    // Empty parts vanish together with their dash, so no separator is left dangling: no preview
    // with 3 unread gives two parts, and neither gives the bare title.
    const Case cases[] = {
        {"Созвон в 12:30", 2, "Команда — Созвон в 12:30 — непрочитанных: 2"},
        {"Созвон в 12:30", 0, "Команда — Созвон в 12:30"},
        {"", 3, "Команда — непрочитанных: 3"},
        {"", 0, "Команда"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(chatAccessibleName(QStringLiteral("Команда"), QString::fromUtf8(c.preview),
                                     c.unread),
                  QString::fromUtf8(c.expected));
    }
    // Through the view, the preview is the rewritten one: the name holds "Сообщение удалено" and
    // not the server's English text.
    Json json = Json::object();
    json["id"] = "c1";
    json["title"] = "Дизайн";
    json["unreadCount"] = 4;
    json["lastMessage"] = Json{{"id", "m1"}, {"senderId", "u1"}, {"preview", "Message deleted"}};
    EXPECT_EQ(ChatRowView(ChatListItem::fromJson(json)).accessibleName(),
              QStringLiteral("Дизайн — Сообщение удалено — непрочитанных: 4"));
}
