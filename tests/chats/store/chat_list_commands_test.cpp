// Commands on chats and their outcomes, creation, drafts with their chain and spent revisions,
// and read positions.

#include "chat_list_fixture.h"

#include <QRegularExpression>

using namespace quillora;
using namespace quillora::test;

namespace {

// Drives the store against a scripted API and checks how each kind of command settles. A test
// queues or holds an answer on `api`, calls the store, looks at the early row while the answer is
// pending, then lets it arrive and reads the result, the row and the logged arguments. Answers are
// scripted before the command that consumes them. Announcements and revalidation counts are read
// after settle(). The versions and revisions in the starting rows matter, because commands send
// them back as the expected ones.
const QString kExpired = QStringLiteral("Сессия истекла");
const QString kOffline = QStringLiteral("Нет соединения");

class ChatListCommands : public ChatListFixture {
protected:
    void SetUp() override
    {
        ChatListFixture::SetUp();
        // Baseline 4 makes 5 the next feed sequence, so the tests deliver upserted(5, ...) first.
        // c1 starts at preferences version 3 and draft revision 5, the numbers its first pin and
        // draft requests must carry.
        goLive({chat("c1", 1, Json{{"preferencesVersion", 3}, {"draftRevision", 5}}), chat("c2", 2)},
               4);
        // Drops what going live recorded, so the exact announcement lists and notification counts
        // below cover the test's own steps.
        forgetHistory();
    }
    // byId also finds chats held open outside the list, so a non-null row does not prove that a
    // chat is listed; contains() answers that.
    ChatListItemPtr row(const QString &id) const { return store->byId(id); }
    // Accepts a lower-case version 4 UUID: the third group starts with 4 and the fourth with 8, 9,
    // a or b.
    static bool isCommandId(const Json &value)
    {
        static const QRegularExpression uuid(
            QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
        // is_string() is tested first, so the conversion runs only on a string and another JSON
        // type simply yields false.
        return value.is_string() && uuid.match(QString::fromStdString(value.get<std::string>())).hasMatch();
    }
};

// --- pin and mute

enum class Outcome { adopted, olderAnswer, sessionInvalid, conflict, offline, afterClear };

struct PreferenceCase {
    const char *name;
    Outcome outcome;
    // The text handed to the caller. nullopt does not mean that the pin held: a conflict, an older
    // answer and a cleared store give it too.
    std::optional<QString> result;
    // Not read for afterClear, where no row is left to look at.
    bool pinnedAfter;
    int revalidations;
};

TEST_F(ChatListCommands, PinningTakesEffectAtOnceAndSettlesByTheOutcome)
{
    const PreferenceCase cases[] = {
        {"adopted", Outcome::adopted, std::nullopt, true, 0},
        {"older answer", Outcome::olderAnswer, std::nullopt, false, 0},
        {"invalid session", Outcome::sessionInvalid, kExpired, false, 1},
        {"conflict", Outcome::conflict, std::nullopt, false, 0},
        {"offline", Outcome::offline, kOffline, false, 0},
        {"after clear", Outcome::afterClear, std::nullopt, false, 0},
    };
    for (const PreferenceCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new store per case puts c1 back at version 3; the previous case may have left it at 4
        // or 5, or gone.
        store->dispose();
        makeStore();
        goLive({chat("c1", 1, Json{{"preferencesVersion", 3}})}, 4);
        forgetHistory();
        // The invalid session case raises this to 1, which must not be counted again in the cases
        // after it.
        revalidations = 0;

        // Holding the answer keeps the request pending, so the early row can be inspected before
        // any outcome is chosen.
        Completer<ChatListItem> answer = api.onSetPinned.hold();
        Pending<std::optional<QString>> pin(store->setPinned("c1", true));
        EXPECT_TRUE(row("c1")->pinned) << "early";
        // The early row changes the flag but keeps version 3. The server's version 4 therefore
        // still counts as newer, while in the older answer case it meets version 5 and loses.
        EXPECT_EQ(row("c1")->preferencesVersion, 3);
        switch (c.outcome) {
        case Outcome::adopted:
            answer.complete(chat("c1", 1, Json{{"pinned", true}, {"preferencesVersion", 4}}));
            break;
        case Outcome::olderAnswer:
            // An upsert with a newer version arrived first: it stays.
            deliver(upserted(5, chatJson("c1", 1, Json{{"preferencesVersion", 5}})));
            answer.complete(chat("c1", 1, Json{{"pinned", true}, {"preferencesVersion", 4}}));
            break;
        case Outcome::sessionInvalid:
            answer.completeError(ChatsSessionInvalidException());
            break;
        case Outcome::conflict:
            // The error code decides here: a preference_conflict rolls the pin back without a
            // message, although the exception carries one. The offline error below has no code and
            // its text is returned.
            answer.completeError(ChatsApiException("Настройки изменились", std::nullopt,
                                                   QStringLiteral("preference_conflict")));
            break;
        case Outcome::offline:
            answer.completeError(ChatsApiException(kOffline));
            break;
        case Outcome::afterClear:
            // Clearing while the request is in flight: the late successful answer must not bring
            // c1 back into an emptied store.
            store->clear();
            answer.complete(chat("c1", 1, Json{{"pinned", true}, {"preferencesVersion", 4}}));
            break;
        }
        ASSERT_TRUE(pin.waitDone());
        settle();
        EXPECT_EQ(*pin.value(), c.result);
        if (c.outcome == Outcome::afterClear) {
            EXPECT_EQ(row("c1"), nullptr);
        } else {
            EXPECT_EQ(row("c1")->pinned, c.pinnedAfter);
        }
        EXPECT_EQ(revalidations, c.revalidations);
        const Json args = api.log.argsOf("setPinned").at(0);
        // The version the row had when the command was called. In the older answer case the row
        // has moved on to 5 by now, but the request still went out with 3.
        EXPECT_EQ(args["expectedVersion"], 3);
        EXPECT_EQ(args["pinned"], true);
        EXPECT_TRUE(isCommandId(args["commandId"]));
    }
}

TEST_F(ChatListCommands, PreferencesNeedASessionAndAListedChat)
{
    // Runs while the token is still there, so the text is about the chat and not about the
    // session.
    EXPECT_EQ(test::waitFor(store->setMuted("nope", true)),
              QStringLiteral("Этот чат больше недоступен"));
    token.reset();
    EXPECT_EQ(test::waitFor(store->setPinned("c1", true)), kExpired);
    EXPECT_EQ(test::waitFor(store->setArchived("c1", true)), kExpired);
    EXPECT_EQ(test::waitFor(store->deleteChat("c1")), kExpired);
    EXPECT_EQ(test::waitFor(store->leave("c1")), kExpired);
    EXPECT_EQ(test::waitFor(store->saveDraft("c1", std::nullopt, "x")), kExpired);
    // Creation hands back a chat and not a text, so a refusal shows as a null pointer.
    EXPECT_EQ(test::waitFor(store->createDirect("u2")), nullptr);
    // The refusals come before any request, for the unlisted chat as well as for the missing
    // session.
    EXPECT_TRUE(api.log.all().isEmpty());
    // The refused archive, delete and leave must not have dropped the row on their way out.
    EXPECT_TRUE(store->contains("c1"));
}

TEST_F(ChatListCommands, MutingATimedMuteMutesWithoutEnd)
{
    // Gives c2 a mute with an end, which the command has to remove and not merely keep as muted.
    deliver(upserted(5, chatJson("c2", 2, Json{{"muted", true},
                                               {"muteUntil", "2026-02-01T00:00:00Z"}})));
    api.onSetMuted.succeed(chat("c2", 2, Json{{"muted", true}, {"preferencesVersion", 1}}));
    Pending<std::optional<QString>> mute(store->setMuted("c2", true));
    EXPECT_TRUE(row("c2")->muted);
    // If the old end stayed, the row would still claim that the mute runs out on 1 February.
    EXPECT_EQ(row("c2")->muteUntil, std::nullopt);
    ASSERT_TRUE(mute.waitDone());
    EXPECT_EQ(api.log.argsOf("setMuted").at(0)["muted"], true);
}

// --- archive, delete, leave

TEST_F(ChatListCommands, ArchivingDropsTheRowOnlyWhenTheServerAgrees)
{
    // The answers are consumed in order: c1 and c9 succeed, c2 fails.
    api.onSetArchived.succeed(Json::object()).succeed(Json::object()).fail(ChatsApiException(kOffline));
    EXPECT_EQ(test::waitFor(store->setArchived("c1", true)), std::nullopt);
    settle();
    EXPECT_FALSE(store->contains("c1"));
    EXPECT_EQ(announced, QStringList{"closed:c1"});

    // c9 is not listed, yet this is no error, unlike muting an unknown chat. Success adds no row
    // either, so the list still holds c2 alone.
    EXPECT_EQ(test::waitFor(store->setArchived("c9", false)), std::nullopt);
    EXPECT_EQ(ids(), QStringList{"c2"}) << "unarchiving waits for the feed";

    // A failed archive returns its text and leaves the row in place, with no rollback visible to
    // the user.
    EXPECT_EQ(test::waitFor(store->setArchived("c2", true)), kOffline);
    EXPECT_TRUE(store->contains("c2"));
}

TEST_F(ChatListCommands, DeletingRevokesTheChat)
{
    api.onDeleteChat.succeed(Json::object()).fail(ChatsSessionInvalidException());
    EXPECT_EQ(test::waitFor(store->deleteChat("c1")), std::nullopt);
    settle();
    EXPECT_EQ(announced, (QStringList{"closed:c1", "revoked:c1"}));
    // Sequence 5 is next in line and would normally list the chat. The revocation that deleting
    // recorded keeps it out.
    deliver(upserted(5, chatJson("c1", 5)));
    EXPECT_FALSE(store->contains("c1")) << "its access ended";

    // The second scripted answer is an invalid session: the caller gets the expiry text, one
    // revalidation is asked for, and c2 keeps its row.
    EXPECT_EQ(test::waitFor(store->deleteChat("c2")), kExpired);
    settle();
    EXPECT_EQ(revalidations, 1);
    EXPECT_TRUE(store->contains("c2"));
}

TEST_F(ChatListCommands, LeavingRemovesTheRowAtOnceAndPutsItBackOnFailure)
{
    Completer<Json> answer = api.onLeaveChat.hold();
    Pending<std::optional<QString>> leave(store->leave("c1"));
    // Unlike archiving, leaving takes the row out before the server has answered, so a failure has
    // to restore it.
    EXPECT_FALSE(store->contains("c1"));
    answer.completeError(ChatsApiException(kOffline));
    ASSERT_TRUE(leave.waitDone());
    EXPECT_EQ(*leave.value(), kOffline);
    EXPECT_TRUE(store->contains("c1"));

    // An upsert put it back first: the list holds it once, the newer one.
    answer = api.onLeaveChat.hold();
    Pending<std::optional<QString>> again(store->leave("c1"));
    // Arrives while the second leave is pending and lists c1 again with a new title. The rollback
    // must then neither overwrite it with the old copy nor insert a second row.
    deliver(upserted(5, chatJson("c1", 9, Json{{"title", "новое"}})));
    answer.completeError(ChatsSessionInvalidException());
    ASSERT_TRUE(again.waitDone());
    EXPECT_EQ(*again.value(), kExpired);
    EXPECT_EQ(row("c1")->title, QStringLiteral("новое"));
    EXPECT_EQ(ids().count("c1"), 1);

    api.onLeaveChat.succeed(Json::object());
    // The two failed leaves may have left records behind; the exact list below is about the
    // successful one.
    forgetHistory();
    EXPECT_EQ(test::waitFor(store->leave("c1")), std::nullopt);
    settle();
    EXPECT_EQ(announced, (QStringList{"closed:c1", "revoked:c1"}));
    EXPECT_FALSE(store->contains("c1"));
}

// --- creation

TEST_F(ChatListCommands, OneCreationAtATime)
{
    // While this answer is held, creating() stays true and blocks every further creation, of a
    // group as well.
    Completer<ChatListItem> created = api.onCreateDirect.hold();
    Pending<ChatListItemPtr> direct(store->createDirect("u2"));
    EXPECT_TRUE(store->creating());
    // Refused with null and without a request, which the call count below confirms.
    EXPECT_EQ(test::waitFor(store->createGroup("Команда", {"u2", "u3"}, "private")), nullptr);
    EXPECT_EQ(api.log.count("createGroup"), 0);

    created.complete(chat("d1", 9, Json{{"type", "direct"}}));
    ASSERT_TRUE(direct.waitDone());
    ASSERT_TRUE(*direct.value());
    EXPECT_EQ((*direct.value())->id, QStringLiteral("d1"));
    EXPECT_FALSE(store->creating());
    // d1 has minute 9 against 1 for c1 and 2 for c2, so the new chat sorts to the top.
    EXPECT_EQ(ids().first(), QStringLiteral("d1"));
    EXPECT_EQ(api.log.argsOf("createDirect").at(0)["colleagueId"], "u2");
}

TEST_F(ChatListCommands, AFailedCreationKeepsItsText)
{
    // First an API error, whose own text is shown, then an invalid session, which shows the expiry
    // text and triggers a revalidation.
    api.onCreateGroup.fail(ChatsApiException("Не удалось создать чат"))
        .fail(ChatsSessionInvalidException());
    EXPECT_EQ(test::waitFor(store->createGroup("Команда", {"u2"}, "public")), nullptr);
    EXPECT_EQ(store->createError(), QStringLiteral("Не удалось создать чат"));
    EXPECT_FALSE(store->creating());
    const Json args = api.log.argsOf("createGroup").at(0);
    EXPECT_EQ(args["title"], "Команда");
    EXPECT_EQ(args["accessType"], "public");

    EXPECT_EQ(test::waitFor(store->createGroup("Команда", {"u2"}, "public")), nullptr);
    settle();
    EXPECT_EQ(store->createError(), kExpired);
    EXPECT_EQ(revalidations, 1);

    const int before = notifications;
    store->clearCreateError();
    // The second call finds no error to clear and must not notify, hence one notification for two
    // calls.
    store->clearCreateError();
    EXPECT_EQ(store->createError(), std::nullopt);
    EXPECT_EQ(notifications, before + 1);
}

// --- drafts

ChatListItem withDraft(const QString &id, qint64 revision, const QString &text,
                       qint64 preferencesVersion = 3)
{
    // The draft and the row carry the same revision, as in a server answer. The default version 3
    // equals what SetUp gives c1, so the answer does not look older than the row.
    return chat(id, 1,
                Json{{"preferencesVersion", preferencesVersion},
                     {"draftRevision", revision},
                     {"draft", Json{{"revision", revision}, {"text", toStd(text)}}}});
}

TEST_F(ChatListCommands, DraftWritesOfAChatRunOneAfterAnother)
{
    // The first write is held and the second already has its answer, so only the queue inside the
    // store can keep the second one back.
    Completer<ChatListItem> first = api.onSaveDraft.hold();
    api.onSaveDraft.succeed(withDraft("c1", 7, "второй"));
    Pending<std::optional<QString>> one(store->saveDraft("c1", QStringLiteral("m1"), "первый"));
    Pending<std::optional<QString>> two(store->saveDraft("c1", std::nullopt, "второй"));
    settle();
    ASSERT_TRUE(row("c1")->draft);
    EXPECT_EQ(row("c1")->draft->text, QStringLiteral("первый")) << "the early row of the first";
    EXPECT_EQ(row("c1")->draft->replyToMessageId, QStringLiteral("m1"));
    EXPECT_EQ(row("c1")->draft->updatedAt, rt.clock.now());
    // The row keeps its source JSON beside the parsed fields; an early draft must be written to
    // both or they would disagree.
    EXPECT_EQ(row("c1")->json["draft"]["text"], "первый") << "the raw map carries the draft";
    EXPECT_EQ(api.log.count("saveDraft"), 1) << "the second waits for the first answer";

    // Moves the row from revision 5 to 6. The queued write reads its expected revision when it is
    // sent; taken at call time it would be 5, which the first write has already used up.
    first.complete(withDraft("c1", 6, "первый"));
    ASSERT_TRUE(one.waitDone() && two.waitDone());
    const QList<Json> sent = api.log.argsOf("saveDraft");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent.at(0)["expectedRevision"], 5);
    EXPECT_EQ(sent.at(1)["expectedRevision"], 6) << "the revision the first answer produced";
    EXPECT_TRUE(isCommandId(sent.at(1)["commandId"]));
    EXPECT_EQ(row("c1")->draftRevision, 7);
    // With the queue empty again this must complete; a finished write left in the queue would keep
    // it waiting.
    test::waitFor(store->draftWritesSettled("c1"));
}

TEST_F(ChatListCommands, DraftsSettledWaitsForTheQueuedWrites)
{
    test::waitFor(store->draftWritesSettled("c1")); // none: at once
    Completer<ChatListItem> answer = api.onSaveDraft.hold();
    Pending<std::optional<QString>> save(store->saveDraft("c1", std::nullopt, "текст"));
    Pending<> settled(store->draftWritesSettled("c1"));
    settle();
    EXPECT_FALSE(settled.isDone());
    // Failure ends the wait as well as success does. The caller gets no text for it, though an
    // invalid session is reported, as AnInvalidSessionRollsADraftBack shows.
    answer.completeError(ChatsApiException(kOffline));
    ASSERT_TRUE(settled.waitDone());
    EXPECT_EQ(*save.value(), std::nullopt) << "a failed draft write is not reported";
    EXPECT_FALSE(row("c1")->draft) << "rolled back";
}

TEST_F(ChatListCommands, ASpentDraftNeverComesBack)
{
    deliver(upserted(5, with(chatJson("c1", 1), Json{{"preferencesVersion", 3}, {"draftRevision", 5},
                                                     {"draft", Json{{"revision", 5}, {"text", "привет"}}}})));
    ASSERT_TRUE(row("c1")->draft);
    api.onClearDraft.succeed(chat("c1", 1, Json{{"preferencesVersion", 3}, {"draftRevision", 6}}));
    Pending<std::optional<QString>> clear(store->clearDraft("c1"));
    EXPECT_FALSE(row("c1")->draft) << "early";
    ASSERT_TRUE(clear.waitDone());
    EXPECT_EQ(api.log.argsOf("clearDraft").at(0)["expectedRevision"], 5);
    // The store remembers the revision that was cleared, 5, separately from the row, which has
    // moved to 6 with the answer.
    EXPECT_EQ(ChatListStoreProbe::spentRevision(*store, "c1"), 5);

    // A copy published before the clear reached the server: at revision 5 it stays spent.
    deliver(upserted(6, with(chatJson("c1", 1), Json{{"draftRevision", 5},
                                                     {"draft", Json{{"revision", 5}, {"text", "привет"}}}})));
    EXPECT_FALSE(row("c1")->draft);
    EXPECT_EQ(row("c1")->draftRevision, 6) << "the local revision is fresher";
    // Revision 8 is above the spent 5 and the local 6, so this is a new draft and is shown.
    deliver(upserted(7, with(chatJson("c1", 1), Json{{"draftRevision", 8},
                                                     {"draft", Json{{"revision", 8}, {"text", "новый"}}}})));
    ASSERT_TRUE(row("c1")->draft);
    EXPECT_EQ(row("c1")->draft->text, QStringLiteral("новый"));
}

TEST_F(ChatListCommands, AnInvalidSessionRollsADraftBack)
{
    api.onSaveDraft.fail(ChatsSessionInvalidException());
    EXPECT_EQ(test::waitFor(store->saveDraft("c1", std::nullopt, "текст")), kExpired);
    settle();
    EXPECT_FALSE(row("c1")->draft);
    EXPECT_EQ(revalidations, 1);
    // An unlisted chat is passed over silently here, whereas the preference commands answer with a
    // text.
    EXPECT_EQ(test::waitFor(store->saveDraft("nope", std::nullopt, "текст")), std::nullopt);
}

TEST_F(ChatListCommands, AHeldThreadTakesItsDraftAnswerByTheThreadMerge)
{
    const Json thread = chatJson("t1", 1, Json{{"type", "thread"}, {"parentChatId", "c2"},
                                               {"title", "Ветка"}, {"draftRevision", 2}});
    // Held open, the thread can be found by id but is not part of the list, so its answers take
    // another path than those of listed rows.
    store->holdOpen(ChatListItem::fromJson(thread));
    // The answer is partial, without title or parent. Replacing the held row would lose both; the
    // merge takes revision 3 over 2 and the draft, and keeps the title.
    api.onSaveDraft.succeed(ChatListItem::fromJson(
        Json{{"id", "t1"}, {"type", "thread"}, {"draftRevision", 3},
             {"draft", Json{{"revision", 3}, {"text", "ответ"}}}}));
    EXPECT_EQ(test::waitFor(store->saveDraft("t1", std::nullopt, "ответ")), std::nullopt);
    const ChatListItemPtr held = row("t1");
    EXPECT_FALSE(store->contains("t1"));
    EXPECT_EQ(held->title, QStringLiteral("Ветка"));
    EXPECT_EQ(held->draftRevision, 3);
    EXPECT_EQ(held->draft->text, QStringLiteral("ответ"));
}

// --- read positions and group reads

TEST_F(ChatListCommands, AReadStateAheadOfTheRowIsTaken)
{
    deliver(upserted(5, chatJson("c1", 1, Json{{"unreadCount", 9}, {"lastReadSequence", 10}})));
    forgetHistory();
    // The values are the read position, the unread count and the mention count. Position 9 is
    // behind the row's 10, so the zero unread count is not taken and nobody is notified.
    store->applyReadState(ReadState{"c1", 9, 0, 0});
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(row("c1")->unreadCount, 9);

    store->applyReadState(ReadState{"c1", 14, 2, 1});
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(row("c1")->lastReadSequence, 14);
    EXPECT_EQ(row("c1")->unreadCount, 2);
    EXPECT_EQ(row("c1")->mentionCount, 1);
    EXPECT_EQ(store->totalUnread(), 2);

    // c2 has no read position. Counted as -1 it is behind 0, so even the lowest position is taken.
    store->applyReadState(ReadState{"c2", 0, 0, 0});
    EXPECT_EQ(row("c2")->lastReadSequence, 0) << "none counts as -1";
    store->holdOpen(chat("h1"));
    store->applyReadState(ReadState{"h1", 3, 0, 0});
    EXPECT_EQ(row("h1")->lastReadSequence, std::nullopt) << "held rows do not count";
}

TEST_F(ChatListCommands, TheUsersStandingInAGroup)
{
    GroupChatDetails admin;
    admin.id = "c1";
    admin.role = "owner";
    admin.capabilities.edit = true;
    // Two answers in order: the details for the first call, a failure for the second.
    api.onGroupDetails.succeed(admin).fail(ChatsApiException(kOffline));
    const ChatStanding standing = test::waitFor(store->standingIn("c1"));
    // The role "owner" counts as admin, while the single rights come from the capabilities.
    EXPECT_TRUE(standing.admin);
    EXPECT_TRUE(standing.can.edit);
    // A failed request gives the default standing, without rights, and not an error.
    EXPECT_EQ(test::waitFor(store->standingIn("c1")), ChatStanding{});

    api.onMembers.succeed(ChatMemberPage{{}, QStringLiteral("n2")});
    EXPECT_EQ(test::waitFor(store->membersOf("c1", std::nullopt)).nextCursor, QStringLiteral("n2"));
    token.reset();
    EXPECT_EQ(test::waitFor(store->standingIn("c1")), ChatStanding{});
    // Unlike standingIn, a member query without a session fails its future, so the caller has to
    // handle the exception.
    Pending<ChatMemberPage> members(store->membersOf("c1", std::nullopt));
    ASSERT_TRUE(members.waitDone());
    ASSERT_TRUE(members.errorAs<ChatsApiException>());
    EXPECT_EQ(members.errorAs<ChatsApiException>()->message(), kExpired);
}

} // namespace
