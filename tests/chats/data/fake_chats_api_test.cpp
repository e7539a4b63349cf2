// The scriptable chats client that store tests use: outcomes in order, holds, fallbacks, the
// call log and answers that arrive from the event loop.

#include "auth/qt_printers.h"
#include "event_loop.h"
#include "fake_chats_api.h"
#include "pending.h"

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;

namespace {

// A row with nothing but an id, the one member fromJson insists on. The other fields take their
// defaults, so tests tell rows apart by id.
ChatListItem row(const char *id)
{
    return ChatListItem::fromJson(Json{{"id", id}});
}

} // namespace

TEST(FakeChatsApi, ScriptedOutcomesInOrder)
{
    FakeChatsApi api;
    // Outcomes are queued and used up one per call: the first setPinned gets the row, the second
    // gets the exception. The third call below finds the queue empty.
    api.onSetPinned.succeed(row("c1")).fail(
        ChatsApiException(QStringLiteral("Настройки изменились на другом устройстве"),
                          std::nullopt, QStringLiteral("preference_conflict")));

    Pending<ChatListItem> first(api.setPinned(QStringLiteral("c1"), QStringLiteral("cmd"), 3, true,
                                              QStringLiteral("t")));
    EXPECT_FALSE(first.isDone()); // answers arrive from the event loop, like replies
    ASSERT_TRUE(first.waitDone());
    EXPECT_EQ(first.value()->id, "c1");

    Pending<ChatListItem> second(api.setPinned(QStringLiteral("c1"), QStringLiteral("cmd2"), 4,
                                               false, QStringLiteral("t")));
    ASSERT_TRUE(second.waitDone());
    EXPECT_EQ(second.errorAs<ChatsApiException>()->code(), "preference_conflict");

    // The log holds arguments in call order, and it is read before the third call, hence two
    // entries.
    const QList<Json> calls = api.log.argsOf(QStringLiteral("setPinned"));
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0], (Json{{"chatId", "c1"}, {"commandId", "cmd"}, {"expectedVersion", 3},
                              {"pinned", true}, {"token", "t"}}));
    EXPECT_EQ(calls[1]["expectedVersion"], 4);

    // Nothing scripted and no fallback: a loud failure, not a silent default.
    Pending<ChatListItem> third(api.setPinned(QStringLiteral("c1"), QStringLiteral("cmd3"), 5,
                                              true, QStringLiteral("t")));
    ASSERT_TRUE(third.waitDone());
    // The failure is a std::logic_error instead of a ChatsApiException, so a forgotten script
    // cannot pass for a server refusal.
    EXPECT_TRUE(third.errorAs<std::logic_error>());
}

TEST(FakeChatsApi, HoldsFallbacksAndInviteLists)
{
    FakeChatsApi api;
    // The hold is queued before the fallback is set, so the first list call takes the hold and
    // stays open until complete() is called. Later calls find no scripted outcome and go to the
    // fallback.
    Completer<ChatListPage> held = api.onList.hold();
    api.onList.answerAlways([] { return ChatListPage{}; });

    Pending<ChatListPage> waiting(api.list(QStringLiteral("t"), true, QStringLiteral("c:30")));
    // Lets the event loop run its pending work, so the check below shows a call that is really
    // held and not one whose answer is merely queued.
    drain();
    EXPECT_FALSE(waiting.isDone());
    Pending<ChatListPage> later(api.list(QStringLiteral("t")));
    ASSERT_TRUE(later.waitDone()); // the fallback answers while the first call is held
    ChatListPage page;
    page.items.push_back(row("c9"));
    held.complete(page);
    ASSERT_TRUE(waiting.waitDone());
    EXPECT_EQ(waiting.value()->items.at(0).id, "c9");
    EXPECT_EQ(api.log.argsOf(QStringLiteral("list")).at(0),
              (Json{{"token", "t"}, {"archived", true}, {"cursor", "c:30"}}));
    // The held call counts as well as the one the fallback answered.
    EXPECT_EQ(api.onList.count(), 2);

    const auto invites = api.invitesOf(QStringLiteral("g1"));
    ASSERT_EQ(api.invitesHandedOut.size(), 1);
    // The listing kept by the fake is the one behind `invites`, so an outcome scripted here is
    // what invites->list returns below.
    FakeInviteListing &listing = *api.invitesHandedOut.first();
    listing.onList.succeed({});
    EXPECT_TRUE(test::waitFor(invites->list(QStringLiteral("t"))).empty());
    EXPECT_EQ(invites->messageFor(QStringLiteral("chat_not_found")), "Группа недоступна");
    const auto event = SocketEvent::tryDecode(
        QStringLiteral(R"({"type":"chat.invite.updated","data":{"chatId":"g1"}})"));
    EXPECT_TRUE(invites->announces(*event));
}
