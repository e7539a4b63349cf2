// Live events of the account feed: sequence rules, repeats, versions, malformed records, and
// every way a chat leaves the list with the announcements each one makes, in order.

#include "chat_list_fixture.h"

using namespace quillora;
using namespace quillora::test;

namespace {

// Feeds hand-made events to a live store and checks the rows, the sequence baseline, the phase and
// the announcements that follow. An event right after the baseline is applied at once, one that
// skips a number is buffered until a sync page fills the gap, and a repeated one is dropped by its
// sequence or its id. Removals may also ask the API whether the chat still exists, so answers are
// scripted or held before the event is delivered, and settle() runs before the outcome is read.
class ChatListEvents : public ChatListFixture {
protected:
    // A fresh store, live on `rows` at baseline 4.
    void restart(std::vector<ChatListItem> rows)
    {
        store->dispose();
        // Lets work still pending from the disposed store run out before a new one is made, so it
        // cannot add to the next case's records.
        settle();
        makeStore();
        goLive(std::move(rows), 4);
        forgetHistory();
    }
    QString titleOf(const QString &id) const
    {
        const ChatListItemPtr row = store->byId(id);
        // A missing row gives an empty title, so a comparison fails with a readable message and no
        // null pointer is followed.
        return row ? row->title : QString();
    }
};

Json titled(const QString &id, const QString &title, int minute = 0)
{
    return chatJson(id, minute, Json{{"title", toStd(title)}});
}

TEST_F(ChatListEvents, AGapIsCaughtUpAndTheHeldEventIsNotAppliedTwice)
{
    goLive({chat("c1")}, 4);
    // Held before the gap appears, so the syncing phase can be observed with the live event still
    // in the buffer.
    Completer<ChatSyncPage> sync = api.onSync.hold();
    deliver(upserted(5, titled("c5", "пять")));
    deliver(upserted(6, titled("c6", "шесть")));
    EXPECT_EQ(baseline(), 6);
    // The baseline is 6 and 7 is missing: event 8 is kept aside, not applied, and the catch-up
    // starts.
    deliver(upserted(8, titled("c8", "живое")));
    EXPECT_EQ(store->phase(), ChatListPhase::syncing);
    EXPECT_EQ(buffered(), 1);
    EXPECT_FALSE(store->contains("c8"));

    // The page brings 7 and its own copy of 8, which moves the baseline to 8. The buffered 8 is
    // then no longer ahead and is dropped, so the title from the page stays.
    sync.complete(syncPage({upserted(7, titled("c7", "семь")), upserted(8, titled("c8", "из ленты"))},
                           QStringLiteral("a1")));
    settle();
    EXPECT_EQ(store->phase(), ChatListPhase::live);
    EXPECT_EQ(baseline(), 8);
    EXPECT_EQ(titleOf("c8"), QStringLiteral("из ленты"));
    EXPECT_EQ(buffered(), 0);
}

TEST_F(ChatListEvents, WithoutABaselineALiveEventWaitsForTheCatchUp)
{
    // The list comes without a cursor, so the store goes live with no sequence to compare events
    // with.
    api.onList.succeed(listPage({chat("c1")}, std::nullopt, std::nullopt, std::nullopt));
    api.onMyThreads.answerAlways([] { return ThreadPage{}; });
    test::waitFor(store->load());
    settle();
    ASSERT_EQ(store->phase(), ChatListPhase::live);

    // With no baseline, 3 can be judged neither old nor a gap. The event waits for a catch-up that
    // has nothing to ask the server, is then applied, and sets the baseline to 3.
    deliver(upserted(3, chatJson("c3", 3)));
    settle();
    EXPECT_EQ(store->phase(), ChatListPhase::live);
    EXPECT_TRUE(store->contains("c3"));
    EXPECT_EQ(baseline(), 3);
    EXPECT_EQ(api.log.count("sync"), 0) << "no cursor: the catch-up ends at once";
}

TEST_F(ChatListEvents, OldEventsRepeatsAndOtherVersionsChangeNoRow)
{
    goLive({chat("c1")}, 4);
    forgetHistory();

    // Sequence 4 equals the baseline and therefore counts as already seen; it does not even
    // notify.
    deliver(upserted(4, titled("c1", "старое")));
    EXPECT_EQ(titleOf("c1"), QStringLiteral("Группа c1"));
    EXPECT_EQ(notifications, 0);

    Json other = upserted(5, titled("c1", "вторая версия"));
    other["version"] = 2;
    deliver(other);
    EXPECT_EQ(titleOf("c1"), QStringLiteral("Группа c1"));
    // If the sequence did not count, the next event, 6, would look like a gap and start a sync.
    EXPECT_EQ(baseline(), 5) << "its content is ignored, its sequence counts";
    EXPECT_EQ(notifications, 1);

    Json asText = upserted(6, titled("c1", "версия текстом"));
    // A version sent as text is read as its number, so "1" is the known version and the content
    // applies.
    asText["version"] = "1";
    deliver(asText);
    EXPECT_EQ(titleOf("c1"), QStringLiteral("версия текстом"));

    // Without a sequence the baseline cannot tell that this is a repeat. Its id, the one
    // upserted(6) carried, is what gives it away.
    deliver(feedEvent(QStringLiteral("chat.list_item.upserted"), std::nullopt,
                      Json{{"item", titled("c1", "повтор")}}, QStringLiteral("e6")));
    EXPECT_EQ(titleOf("c1"), QStringLiteral("версия текстом")) << "e6 was applied already";
    // One for event 5 and one for event 6; the repeat adds none.
    EXPECT_EQ(notifications, 2);
}

TEST_F(ChatListEvents, TheEventIdMemoryKeepsTheLatestFiveHundred)
{
    goLive({chat("c1")}, 4);
    // Leaves out the sequence, so the memory of ids alone decides whether an event is applied.
    const auto unsequenced = [](const QString &id, const QString &title) {
        return feedEvent(QStringLiteral("chat.list_item.upserted"), std::nullopt,
                         Json{{"item", titled("c1", title)}}, id);
    };
    deliver(unsequenced("x0", "первое"));
    // Typing events change no row but their ids are remembered too. x0 and y1 to y500 make 501
    // ids, one more than the memory holds, so x0 falls out.
    for (int i = 1; i <= 500; ++i)
        deliver(feedEvent(QStringLiteral("chat.typing"), std::nullopt, Json::object(),
                          QStringLiteral("y%1").arg(i)));
    // Carries a new title under an id last seen on a typing event: the id decides, not the type or
    // the content.
    deliver(unsequenced("y500", "недавнее"));
    EXPECT_EQ(titleOf("c1"), QStringLiteral("первое")) << "a recent id is recognised";
    deliver(unsequenced("x0", "забытое"));
    EXPECT_EQ(titleOf("c1"), QStringLiteral("забытое")) << "the oldest id was forgotten";
}

TEST_F(ChatListEvents, EventsOfOtherFeedsAreIgnoredExceptListRows)
{
    goLive({chat("c1")}, 4);
    forgetHistory();
    // A list row is accepted from a chat's own feed as well; it has no account sequence to check.
    Json chatScoped = upserted(std::nullopt, titled("c2", "из чата"));
    chatScoped["scope"] = Json{{"type", "chat"}, {"id", "c2"}};
    deliver(chatScoped);
    EXPECT_TRUE(store->contains("c2"));

    // Sequence 5 belongs to the chat's feed. Counted for the account it would move the baseline to
    // 5, and the real account event 5 would be dropped as old.
    Json typing = feedEvent(QStringLiteral("chat.typing"), 5, Json::object());
    typing["scope"] = Json{{"type", "chat"}, {"id", "c2"}};
    const int before = notifications;
    deliver(typing);
    EXPECT_EQ(notifications, before);
    EXPECT_EQ(baseline(), 4);
}

// A wrongly typed value is a malformed record: the record is skipped, the event still counts,
// and the store stays live.
TEST_F(ChatListEvents, AWronglyTypedRecordIsSkippedLikeAMalformedOne)
{
    goLive({chat("c1")}, 4);
    // The sequences run from 5 to 10 without a hole. If one bad record failed to count, the next
    // event would open a gap and the store would leave the live phase.
    const Json wrong[] = {
        upserted(5, chatJson("c2", 1, Json{{"title", 5}})),
        upserted(6, chatJson("c2", 1, Json{{"pinned", "yes"}})),
        upserted(7, chatJson("c2", 1, Json{{"lastMessage", Json{{"id", "m"}, {"preview", 3}}}})),
        upserted(8, Json{{"title", "без id"}}),
        feedEvent(QStringLiteral("thread.state.updated"), 9,
                  Json{{"thread", chatJson("t1", 1, Json{{"type", "thread"}, {"joined", true},
                                                          {"draftRevision", "2"}})}}),
        with(removed(10, QString()), Json{{"data", Json{{"chatId", 42}}}}),
    };
    for (const Json &event : wrong)
        deliver(event);
    EXPECT_EQ(store->phase(), ChatListPhase::live);
    EXPECT_EQ(baseline(), 10);
    EXPECT_EQ(ids(), QStringList{"c1"});
    EXPECT_TRUE(store->threads().isEmpty());

    // The next sequence after the bad records is applied as usual, which shows that none of them
    // disturbed the feed.
    deliver(upserted(11, chatJson("c3", 3)));
    EXPECT_TRUE(store->contains("c3"));
}

TEST_F(ChatListEvents, AWronglyTypedRecordInASyncPageIsSkipped)
{
    api.onList.succeed(listPage({chat("c1")}));
    // One wrong field, a number for `muted`, discards the whole record, valid unread count
    // included. The record after it in the same page is still applied and the baseline reaches 2.
    api.onSync.succeed(syncPage({upserted(1, chatJson("c2", 1, Json{{"unreadCount", 2}, {"muted", 1}})),
                                 upserted(2, chatJson("c3", 3))}));
    api.onMyThreads.answerAlways([] { return ThreadPage{}; });
    test::waitFor(store->load());
    settle();
    EXPECT_EQ(store->phase(), ChatListPhase::live);
    EXPECT_EQ(ids(), (QStringList{"c3", "c1"}));
    EXPECT_EQ(baseline(), 2);
}

struct Departure {
    const char *name;
    // Decides whether a departure is announced: the direct chats in the table close and are
    // revoked without one.
    ChatKind kind;
    bool listed;
    // Open in a pane but not in the list. Such a chat may survive a removal, which stillHeld then
    // expects.
    bool held;
    // Builds the event from the chat id, so one table can mix removals and revocations.
    std::function<Json(const QString &)> event;
    std::optional<ChatAccess> access; // the answer of the access check, when one is asked
    QStringList expected;             // announcements, in order
    bool stillHeld = false;
};

TEST_F(ChatListEvents, EveryWayOutOfTheListAnnouncesWhatItShould)
{
    // Sequence 5 follows the baseline 4 that restart() sets, so the removal is applied at once.
    // `extra` is captured by value because the returned function outlives this call.
    const auto removal = [](Json extra = Json::object()) {
        return [extra](const QString &id) { return removed(5, id, extra); };
    };
    const auto revocation = [](Json extra = Json::object()) {
        return [extra](const QString &id) { return revokedEvent(id, extra); };
    };
    // A plain removal does not say why, so the store asks for access: "gone" adds the revocation,
    // while "present" and "unknown" merely close the row. A removal into the archive or to a new
    // workspace explains itself and needs no check, and neither do revocations. The user's own
    // leaving is revoked without a departure notice.
    const std::vector<Departure> cases = {
        {"removed into the archive", ChatKind::group, true, false,
         removal(Json{{"refreshArchive", true}}), std::nullopt, {"archive:g"}},
        {"removed, gone", ChatKind::group, true, false, removal(), ChatAccess::gone,
         {"closed:g", "revoked:g", "departure:g:unavailable"}},
        {"removed, still there", ChatKind::group, true, false, removal(), ChatAccess::present,
         {"closed:g"}},
        {"removed, unreachable", ChatKind::group, true, false, removal(), ChatAccess::unknown,
         {"closed:g"}},
        {"removed direct chat, gone", ChatKind::direct, true, false, removal(), ChatAccess::gone,
         {"closed:g", "revoked:g"}},
        {"removed, held open, gone", ChatKind::group, false, true, removal(), ChatAccess::gone,
         {"closed:g", "revoked:g"}},
        {"removed, held open, there", ChatKind::group, false, true, removal(),
         ChatAccess::present, {}, true},
        {"removed, moved", ChatKind::group, true, false,
         removal(Json{{"replacementWorkspaceId", "w2"}}), std::nullopt,
         {"closed:g", "moved:g>w2", "departure:g:moved"}},
        {"revoked, left", ChatKind::group, true, false, revocation(Json{{"reason", "left"}}),
         std::nullopt, {"closed:g", "revoked:g"}},
        {"revoked, removed", ChatKind::group, true, false,
         revocation(Json{{"reason", "removed"}}), std::nullopt,
         {"closed:g", "revoked:g", "departure:g:removed"}},
        {"revoked direct, removed", ChatKind::direct, true, false,
         revocation(Json{{"reason", "removed"}}), std::nullopt, {"closed:g", "revoked:g"}},
        {"revoked, deleted", ChatKind::group, true, false,
         revocation(Json{{"reason", "chat_deleted"}}), std::nullopt,
         {"closed:g", "revoked:g", "departure:g:deleted"}},
        {"revoked, other reason", ChatKind::group, true, false,
         revocation(Json{{"reason", "policy"}}), std::nullopt,
         {"closed:g", "revoked:g", "departure:g:unavailable"}},
        {"revoked, no reason", ChatKind::group, true, false, revocation(), std::nullopt,
         {"closed:g", "revoked:g", "departure:g:unavailable"}},
        {"revoked, held open", ChatKind::group, false, true, revocation(Json{{"reason", "left"}}),
         std::nullopt, {"closed:g", "revoked:g"}},
        {"revoked, moved", ChatKind::group, true, false,
         revocation(Json{{"replacementWorkspaceId", "w2"}}), std::nullopt,
         {"closed:g", "moved:g>w2", "departure:g:moved"}},
    };
    for (const Departure &c : cases) {
        SCOPED_TRACE(c.name);
        const ChatListItem row =
            chat("g", 1, Json{{"type", toStd(toName(c.kind))}, {"title", "Команда"}});
        // A held chat is left out of the list on purpose; c1 is always there so that the list is
        // not empty.
        restart(c.listed ? std::vector<ChatListItem>{row, chat("c1")}
                         : std::vector<ChatListItem>{chat("c1")});
        if (c.held)
            store->holdOpen(row);
        // Scripted only for cases that should ask; the call count further down is checked for both
        // kinds.
        if (c.access)
            api.onAccessTo.succeed(*c.access);
        deliver(c.event("g"));
        settle();
        EXPECT_EQ(announced, c.expected);
        EXPECT_FALSE(store->contains("g"));
        // Tells a chat that is merely unlisted from one that the pane has lost too.
        EXPECT_EQ(store->byId("g") != nullptr, c.stillHeld);
        EXPECT_EQ(api.log.count("accessTo"), c.access ? 1 : 0);
        for (const ChatDeparture &departure : std::as_const(departures)) {
            // The row is gone from the list by now, so the title has to be taken along when the
            // departure is announced.
            EXPECT_EQ(departure.title, QStringLiteral("Команда"));
        }
    }
}

TEST_F(ChatListEvents, AMoveIsAnnouncedOncePerChatAndTheNameOfItsNewHomeIsTold)
{
    const ChatListItem row = chat("g", 1, Json{{"title", "Команда"}, {"external", true},
                                               {"hostWorkspace", Json{{"name", "Соседи"}}}});
    goLive({row});
    forgetHistory();
    deliver(revokedEvent("g", Json{{"replacementWorkspaceId", "w2"}}));
    // The same move again, with the row already gone: the chat is closed once more, but the move
    // and the departure are not repeated.
    deliver(revokedEvent("g", Json{{"replacementWorkspaceId", "w2"}}));
    settle();
    EXPECT_EQ(announced, (QStringList{"closed:g", "moved:g>w2", "departure:g:moved", "closed:g"}));
    ASSERT_EQ(departures.size(), 1);
    // The event carries only the id w2; the name comes from the host workspace of the row, read
    // before the row is dropped.
    EXPECT_EQ(departures.at(0).newWorkspaceName, QStringLiteral("Соседи"));
}

TEST_F(ChatListEvents, ARevokedChatStaysOutUntilItsRemovalArrives)
{
    goLive({chat("g")}, 4);
    deliver(revokedEvent("g", Json{{"reason", "removed"}}));
    // Next in sequence, so it counts and the baseline becomes 5, but the revocation keeps the row
    // out.
    deliver(upserted(5, chatJson("g", 5)));
    EXPECT_FALSE(store->contains("g"));
    EXPECT_EQ(baseline(), 5);

    // The removal triggers an access check; "present" keeps that check from revoking the chat
    // again.
    api.onAccessTo.succeed(ChatAccess::present);
    // The removal ends the block left by the revocation, so the upsert at 7 can list the chat
    // again.
    deliver(removed(6, "g"));
    deliver(upserted(7, chatJson("g", 7)));
    settle();
    EXPECT_TRUE(store->contains("g"));
}

TEST_F(ChatListEvents, ARevocationCheckAnsweredAfterTheChatCameBackIsDropped)
{
    goLive({chat("g")}, 4);
    // Held so that the chat can return between the question and its answer.
    Completer<ChatAccess> access = api.onAccessTo.hold();
    deliver(removed(5, "g"));
    settle();
    deliver(upserted(6, chatJson("g", 6)));
    // The answer is about the state before upsert 6. Acting on it would revoke a chat that is
    // listed again, so no "revoked" may follow "closed".
    access.complete(ChatAccess::gone);
    settle();
    EXPECT_EQ(announced, QStringList{"closed:g"});
    EXPECT_TRUE(store->contains("g"));
}

TEST_F(ChatListEvents, AChatThePaneFoundGoneIsClosedAndChecked)
{
    goLive({chat("d", 1, Json{{"type", "direct"}})}, 4);
    forgetHistory();
    api.onAccessTo.succeed(ChatAccess::gone);
    // No feed event is involved: the pane's suspicion alone closes the row and starts the check,
    // with the same outcome as a removed direct chat that is gone.
    store->mayHaveEnded("d");
    settle();
    EXPECT_EQ(announced, (QStringList{"closed:d", "revoked:d"}));
}

TEST_F(ChatListEvents, ThreadsFollowTheirStateAndHeldThreadsMerge)
{
    goLive({chat("g1")}, 4);
    const auto thread = [](const QString &id, Json extra) {
        return with(chatJson(id, 1, Json{{"type", "thread"}, {"parentChatId", "g1"}}), extra);
    };
    const auto state = [](qint64 sequence, Json row) {
        return feedEvent(QStringLiteral("thread.state.updated"), sequence, Json{{"thread", row}});
    };
    deliver(state(5, thread("t1", Json{{"joined", true}})));
    deliver(state(6, thread("t2", Json{{"joined", true}})));
    EXPECT_EQ(store->threads().size(), 2);
    // Either sign takes a thread out: t1 is no longer joined, and t2 is archived although still
    // joined.
    deliver(state(7, thread("t1", Json{{"joined", false}})));
    deliver(state(8, thread("t2", Json{{"joined", true}, {"archived", true}})));
    EXPECT_TRUE(store->threads().isEmpty());

    // Held at preferences version 1 and draft revision 4, one below and one above what the event
    // brings, so that the merge has to decide field by field.
    store->holdOpen(ChatListItem::fromJson(
        thread("t3", Json{{"title", "Обсуждение"}, {"preferencesVersion", 1},
                          {"draftRevision", 4}, {"draft", Json{{"text", "черновик"}, {"revision", 4}}}})));
    // A partial record: only its preferences version counts.
    deliver(state(9, Json{{"id", "t3"}, {"type", "thread"}, {"title", "другое"},
                          {"preferencesVersion", 2}, {"draftRevision", 3}}));
    const ChatListItemPtr held = store->byId("t3");
    ASSERT_TRUE(held);
    EXPECT_EQ(held->title, QStringLiteral("Обсуждение"));
    // Version 2 is newer than 1 and is taken, while draft revision 3 is older than 4, so the held
    // revision and text stay. The title of the partial record is ignored.
    EXPECT_EQ(held->preferencesVersion, 2);
    EXPECT_EQ(held->draftRevision, 4);
    ASSERT_TRUE(held->draft);
    EXPECT_EQ(held->draft->text, QStringLiteral("черновик"));
}

} // namespace
