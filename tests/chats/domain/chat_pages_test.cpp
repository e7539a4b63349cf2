/*
 * Checks how JSON replies for the chat list, threads, chat sync and read state become records, and
 * which malformed input is refused. Each test parses a literal, hands it to a fromJson reader and
 * compares fields or failures. Two kinds of refusal are told apart: a format failure, compared by
 * its message, and a TypeError for a member of the wrong JSON type. The list and thread pages
 * insist on an items array, while the sync page reads unusable events as none.
 */
#include "features/chats/domain/chat_list_page.h"
#include "features/chats/domain/chat_sync_page.h"
#include "features/chats/domain/read_state.h"
#include "features/chats/domain/thread_page.h"

#include "failures.h"

#include <gtest/gtest.h>

using namespace quillora;
using quillora::test::formatFailureOf;

TEST(ChatListPage, ItemsAndCursors)
{
    const auto page = ChatListPage::fromJson(parseJson(
        R"({"items":[{"id":"c1"},7,{"id":"c2","type":"direct"}],"nextCursor":"",)"
        R"("accountCursor":"acc-5","accountSequence":5})"));
    ASSERT_EQ(page.items.size(), 2u); // the non-object element is skipped
    EXPECT_EQ(page.items[1].kind, ChatKind::direct);
    EXPECT_EQ(page.nextCursor, ""); // an empty cursor is still a cursor here
    EXPECT_EQ(page.accountCursor, "acc-5");
    EXPECT_EQ(page.accountSequence, 5);

    // Null counts as absent, so both optionals end up empty, unlike the empty string above.
    const auto last = ChatListPage::fromJson(
        parseJson(R"({"items":[],"nextCursor":null,"accountSequence":null})"));
    EXPECT_FALSE(last.nextCursor);
    EXPECT_FALSE(last.accountSequence);

    for (const char *text : {R"({})", R"({"items":null})", R"({"items":{}})", "[]"})
        EXPECT_EQ(formatFailureOf([&] { ChatListPage::fromJson(parseJson(text)); }),
                  "chat list response without items")
            << text;
    // Skipping covers only elements that are not objects. An object with an empty id fails the
    // whole page, even after a good "c1".
    EXPECT_EQ(formatFailureOf([] {
                  ChatListPage::fromJson(parseJson(R"({"items":[{"id":"c1"},{"id":""}]})"));
              }),
              "chat list item without an id");
    // A wrong type is not converted: the text "5" is no sequence, although it looks like one.
    EXPECT_THROW(ChatListPage::fromJson(parseJson(R"({"items":[],"nextCursor":3})")), TypeError);
    EXPECT_THROW(ChatListPage::fromJson(parseJson(R"({"items":[],"accountSequence":"5"})")),
                 TypeError);
}

TEST(ThreadPage, ItemsAndCursor)
{
    const auto page = ThreadPage::fromJson(
        parseJson(R"({"items":[{"id":"t1","type":"thread"},"t2"],"nextCursor":""})"));
    ASSERT_EQ(page.items.size(), 1u);
    EXPECT_EQ(page.items[0].kind, ChatKind::thread);
    // Unlike in the chat list, an empty cursor means no further page, and a number is ignored
    // instead of throwing.
    EXPECT_FALSE(page.nextCursor);
    EXPECT_FALSE(ThreadPage::fromJson(parseJson(R"({"items":[],"nextCursor":4})")).nextCursor);
    EXPECT_EQ(ThreadPage::fromJson(parseJson(R"({"items":[],"nextCursor":"n2"})")).nextCursor,
              "n2");
    EXPECT_EQ(formatFailureOf([] { ThreadPage::fromJson(parseJson(R"({"items":"t1"})")); }),
              "thread page without items");
    EXPECT_EQ(formatFailureOf([] { ThreadPage::fromJson(parseJson(R"({"items":[{"id":5}]})")); }),
              "chat list item without an id");
}

TEST(ChatSyncPage, EventsFlagsAndSequence)
{
    const auto page = ChatSyncPage::fromJson(parseJson(
        R"({"events":[{"type":"chat.list_item.upserted","sequence":6},null,"x"],)"
        R"("nextCursor":"n","hasMore":true,"resetRequired":null,"sequence":6})"));
    ASSERT_EQ(page.events.size(), 1u);
    // Events stay raw JSON, so their members are looked up by key.
    EXPECT_EQ(page.events[0]["sequence"], 6);
    EXPECT_EQ(page.nextCursor, "n");
    EXPECT_TRUE(page.hasMore);
    EXPECT_FALSE(page.resetRequired);
    EXPECT_EQ(page.sequence, 6);

    // Events of the wrong type give an empty list, and absent flags read as false.
    const auto empty = ChatSyncPage::fromJson(parseJson(R"({"events":{}})"));
    EXPECT_TRUE(empty.events.empty());
    EXPECT_FALSE(empty.nextCursor || empty.sequence);
    EXPECT_FALSE(empty.hasMore || empty.resetRequired);
    // A flag may be null, like resetRequired above, but not text; 6.5 is refused, not cut to 6.
    EXPECT_THROW(ChatSyncPage::fromJson(parseJson(R"({"hasMore":"yes"})")), TypeError);
    EXPECT_THROW(ChatSyncPage::fromJson(parseJson(R"({"sequence":6.5})")), TypeError);
}

TEST(ReadState, ReadsAndDescribes)
{
    const auto state = ReadState::fromJson(
        parseJson(R"({"chatId":"c1","lastReadSequence":90,"unreadCount":null,"mentionCount":2})"));
    // The null unreadCount becomes 0. The two mentions are kept in the record but left out of
    // toString.
    EXPECT_EQ(state, (ReadState{"c1", 90, 0, 2}));
    EXPECT_EQ(state.toString(), "ReadState(c1, read to 90, 0 unread)");

    for (const char *text : {R"({})", R"({"chatId":""})", R"({"chatId":7})"})
        EXPECT_EQ(formatFailureOf([&] { ReadState::fromJson(parseJson(text)); }),
                  "read state without a chatId")
            << text;
    EXPECT_THROW(ReadState::fromJson(parseJson(R"({"chatId":"c1","unreadCount":"3"})")),
                 TypeError);
}
