// Draft synchronisation of an open chat: restore, the 700 ms save, drafts changed elsewhere,
// and spending the draft a send consumed.

#include "chat_list_fixture.h"
#include "core/net/qt_http_client.h"
#include "core/util/text_editing_model.h"
#include "features/chats/data/draft_sync.h"
#include "features/messages/data/messages_api.h"
#include "features/messages/data/timeline_store.h"

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

// Drives one DraftSync for chat c1 over a real composer and a chat store, with scripted answers
// playing the server. Text goes in through the composer, time moves by advancing the clock, and
// the outcome is read from the logged saveDraft and clearDraft calls. Scripted answers and feed
// deliveries share one revision counter, so the revisions expected in the tests are exact numbers.
// A draft or local text that should exist beforehand is put in place before open, and a send is
// reported through sending before its sent, sendFailed or retried.
class DraftSyncTest : public ChatListFixture {
protected:
    void SetUp() override
    {
        ChatListFixture::SetUp();
        goLive({chat("c1", 1)}, 4);
        // The server answers every draft write with the next revision.
        api.onSaveDraft.answerAlways([this] {
            // The last logged call is the one being answered, so the reply echoes its text and
            // reply target. With no feed delivery in between, the first save comes back as
            // revision 1 and the next as 2.
            const Json args = api.log.argsOf("saveDraft").last();
            ++serverRevision;
            return chat("c1", 1, Json{{"draftRevision", serverRevision},
                                      {"draft", Json{{"revision", serverRevision},
                                                     {"text", args["text"]},
                                                     {"replyToMessageId", args["replyToMessageId"]}}}});
        });
        api.onClearDraft.answerAlways([this] {
            ++serverRevision;
            return chat("c1", 1, Json{{"draftRevision", serverRevision}});
        });
        forgetHistory();
    }
    void TearDown() override
    {
        if (sync)
            sync->dispose();
        settle();
        // The sync was handed a raw pointer to the timeline, so it goes first. Plain member
        // destruction would run the other way, as timeline is declared after sync.
        sync.reset();
        timeline.reset();
        ChatListFixture::TearDown();
    }

    // The server's copy of the draft arrives through the feed.
    void serverDraft(qint64 revision, const QString &text,
                     std::optional<QString> replyTo = std::nullopt)
    {
        // Later scripted answers count on from the fed revision: after a fed 3 the next save is
        // answered with 4. A lower number than before is allowed and plays a stale event.
        serverRevision = revision;
        deliver(upserted(++sequence,
                         chatJson("c1", 1, Json{{"draftRevision", revision},
                                                {"draft", Json{{"revision", revision},
                                                               {"text", toStd(text)},
                                                               {"replyToMessageId",
                                                                replyTo ? Json(toStd(*replyTo))
                                                                        : Json(nullptr)}}}})));
    }
    DraftSync &open(TimelineStore *withTimeline = nullptr)
    {
        // The reply getter reads the fixture's field on each call, so a test can change the target
        // after opening. The restore callback just records the id and leaves reply unset.
        sync = std::make_unique<DraftSync>(
            composer, QStringLiteral("c1"), *store, withTimeline, [this] { return reply; },
            [this](const QString &id) { restored << id; }, rt.clock);
        return *sync;
    }
    void type(const QString &text) { composer.setText(text); }
    void pause(Duration by = DraftSync::kSaveDelay)
    {
        rt.clock.advance(by);
        settle();
    }
    QStringList savedTexts() const
    {
        QStringList texts;
        for (const Json &args : api.log.argsOf("saveDraft"))
            texts << QString::fromStdString(args["text"].get<std::string>());
        return texts;
    }
    QList<qint64> clearedRevisions() const
    {
        QList<qint64> revisions;
        for (const Json &args : api.log.argsOf("clearDraft"))
            revisions << args["expectedRevision"].get<qint64>();
        return revisions;
    }
    // A send of the composer's text: the view empties the composer as it hands the send over.
    void send(const QString &clientId)
    {
        const QString text = composer.text();
        // The sync is told while the composer still holds the text, and the clearing comes after.
        // Text found in the composer later was then typed after the send.
        sync->sending(clientId, text, reply);
        composer.clear();
        settle();
    }

    TextEditingModel composer;
    std::optional<QString> reply;
    QStringList restored;
    qint64 serverRevision = 0;
    qint64 sequence = 4;
    std::unique_ptr<DraftSync> sync;
    std::unique_ptr<TimelineStore> timeline;
};

TEST_F(DraftSyncTest, OpeningRestoresTheServerDraftIntoAnEmptyComposer)
{
    serverDraft(3, QStringLiteral("черновик"), QStringLiteral("m7"));
    open();
    EXPECT_EQ(composer.text(), QStringLiteral("черновик"));
    EXPECT_EQ(composer.selectionStart(), 8);
    EXPECT_EQ(composer.selectionEnd(), 8);
    EXPECT_EQ(composer.composingStart(), -1);
    EXPECT_EQ(restored, QStringList{"m7"});
    // Restoring changes the composer too, yet a full wait saves nothing, although the reply getter
    // returns no target while the draft names m7.
    pause();
    EXPECT_TRUE(savedTexts().isEmpty()) << "nothing to save";
}

TEST_F(DraftSyncTest, AComposerWithLocalTextKeepsItAndSavesOnTheFirstEdit)
{
    serverDraft(3, QStringLiteral("с сервера"));
    type(QStringLiteral("своё"));
    open();
    EXPECT_EQ(composer.text(), QStringLiteral("своё"));
    type(QStringLiteral("своё!"));
    pause();
    EXPECT_EQ(savedTexts(), QStringList{"своё!"});
    // The save builds on revision 3 even though that draft's text was not put in the composer,
    // because it replaces that draft on the server.
    EXPECT_EQ(api.log.argsOf("saveDraft").at(0)["expectedRevision"], 3);
}

TEST_F(DraftSyncTest, EachKeystrokeRestartsTheWaitAndEachPauseSavesOnce)
{
    open();
    type(QStringLiteral("п"));
    pause(699ms);
    type(QStringLiteral("пр"));
    // The second key came at 699 ms, so at 1398 ms its own wait is 1 ms short. A wait counted from
    // the first key would have ended at 700.
    pause(699ms);
    EXPECT_TRUE(savedTexts().isEmpty());
    pause(1ms);
    EXPECT_EQ(savedTexts(), QStringList{"пр"});
    type(QStringLiteral("при"));
    pause();
    EXPECT_EQ(savedTexts(), (QStringList{"пр", "при"}));
    EXPECT_EQ(store->byId("c1")->draft->text, QStringLiteral("при"));
}

TEST_F(DraftSyncTest, ChoosingAReplyTargetCountsAsAnEdit)
{
    // No page is loaded into this timeline; it serves for its changed signal, through which the
    // sync learns that the reply target may differ.
    QtHttpClient http;
    MessagesApi messages(QUrl(QStringLiteral("http://127.0.0.1:9")), http, rt.clock);
    TimelineStoreInputs inputs;
    inputs.chatId = QStringLiteral("c1");
    inputs.sessionToken = [] { return std::optional<QString>(); };
    timeline = std::make_unique<TimelineStore>(messages, rt.rt(), rt.clock, std::move(inputs));
    open(timeline.get());
    reply = QStringLiteral("m3");
    emit timeline->changed();
    pause();
    ASSERT_EQ(api.log.count("saveDraft"), 1);
    EXPECT_EQ(api.log.argsOf("saveDraft").at(0)["replyToMessageId"], "m3");
    // Both are closed here because http and messages are locals that end with the test body, while
    // the timeline lives on until TearDown.
    sync->dispose();
    timeline->dispose();
}

TEST_F(DraftSyncTest, ASentDraftIsSpentAndNeverRevived)
{
    open();
    type(QStringLiteral("привет"));
    pause();
    ASSERT_EQ(serverRevision, 1);
    serverDraft(5, QStringLiteral("привет")); // the server's revision of the saved draft
    send(QStringLiteral("s1"));
    sync->sent(QStringLiteral("s1"));
    settle();
    // The fed copy has the same text and there are no unsaved edits, so the sync moves from
    // revision 1 to 5, and the clear expects 5.
    EXPECT_EQ(clearedRevisions(), QList<qint64>{5});
    EXPECT_EQ(sync->spentRevision(), 5);

    serverDraft(5, QStringLiteral("привет"));
    EXPECT_TRUE(composer.isEmpty()) << "a spent draft is not taken over";
    serverDraft(4, QStringLiteral("старое"));
    EXPECT_TRUE(composer.isEmpty());
}

TEST_F(DraftSyncTest, AFailedSendKeepsTheDraftAndARetrySpendsIt)
{
    open();
    type(QStringLiteral("текст"));
    pause();
    send(QStringLiteral("s1"));
    sync->sendFailed(QStringLiteral("s1"));
    settle();
    EXPECT_TRUE(clearedRevisions().isEmpty());
    EXPECT_TRUE(store->byId("c1")->draft);

    sync->retried(QStringLiteral("s1"));
    settle();
    EXPECT_EQ(clearedRevisions(), QList<qint64>{1});
}

TEST_F(DraftSyncTest, TypingDuringASendSavesInsteadOfSpending)
{
    open();
    type(QStringLiteral("первое"));
    pause();
    send(QStringLiteral("s1"));
    type(QStringLiteral("второе"));
    // The composer holds new text when the send lands, so no clear goes out; the pending save will
    // replace the old draft instead.
    sync->sent(QStringLiteral("s1"));
    settle();
    EXPECT_TRUE(clearedRevisions().isEmpty());
    pause();
    EXPECT_EQ(savedTexts(), (QStringList{"первое", "второе"}));
}

TEST_F(DraftSyncTest, OnlyTheEightNewestSendsKeepTheirSnapshot)
{
    open();
    type(QStringLiteral("текст"));
    pause();
    for (int i = 1; i <= 9; ++i) {
        sync->sending(QStringLiteral("s%1").arg(i), QStringLiteral("текст"), std::nullopt);
        settle();
    }
    // Text left in the composer would hold back a clear by itself. Emptying it leaves one cause:
    // the ninth snapshot, s9, pushed out s1.
    composer.clear();
    sync->sent(QStringLiteral("s1")); // the oldest: its snapshot is gone
    settle();
    EXPECT_TRUE(clearedRevisions().isEmpty());
}

TEST_F(DraftSyncTest, TwoSendsOfOneRevisionSpendItOnce)
{
    open();
    type(QStringLiteral("текст"));
    pause();
    send(QStringLiteral("s1"));
    sync->sending(QStringLiteral("s2"), QStringLiteral("текст"), std::nullopt);
    settle();
    sync->sent(QStringLiteral("s2")); // its revision was claimed by s1, still in flight
    settle();
    EXPECT_TRUE(clearedRevisions().isEmpty());
    sync->sent(QStringLiteral("s1"));
    settle();
    EXPECT_EQ(clearedRevisions(), QList<qint64>{1});
}

TEST_F(DraftSyncTest, ADraftChangedElsewhereIsTakenOverOnlyWithoutUnsavedEdits)
{
    open();
    serverDraft(2, QStringLiteral("с телефона"), QStringLiteral("m1"));
    EXPECT_EQ(composer.text(), QStringLiteral("с телефона"));
    EXPECT_TRUE(restored.isEmpty()) << "the reply target is not selected here";

    pause(); // the composer's own notification counted as an edit: the reply differs
    const int saves = api.log.count("saveDraft");
    type(QStringLiteral("с телефона и отсюда"));
    serverDraft(9, QStringLiteral("ещё с телефона"));
    EXPECT_EQ(composer.text(), QStringLiteral("с телефона и отсюда"));
    pause();
    EXPECT_EQ(api.log.count("saveDraft"), saves + 1);
}

TEST_F(DraftSyncTest, ClosingSavesUnsavedTextAndASendInFlightStillSpends)
{
    open();
    type(QStringLiteral("уходим"));
    pause();
    send(QStringLiteral("s1"));
    type(QStringLiteral("недописанное"));
    // Closing does not wait out the 700 ms: the unsaved text is sent at once, and its answer moves
    // the draft from revision 1 to 2.
    sync->dispose();
    settle();
    EXPECT_EQ(savedTexts(), (QStringList{"уходим", "недописанное"}));
    EXPECT_FALSE(sync->isClosed()) << "a send is still in flight";

    // Emptied so that text in the composer cannot explain the missing clear: s1 took revision 1,
    // and the draft is now at 2.
    composer.clear();
    sync->sent(QStringLiteral("s1"));
    settle();
    EXPECT_TRUE(sync->isClosed());
    EXPECT_TRUE(clearedRevisions().isEmpty()) << "the draft changed since the send took it";
    pause();
    EXPECT_EQ(api.log.count("saveDraft"), 2) << "no save timer after closing";
}

TEST_F(DraftSyncTest, ClosingWithASendInFlightSpendsItsDraft)
{
    open();
    type(QStringLiteral("уходим"));
    pause();
    send(QStringLiteral("s1"));
    sync->dispose();
    EXPECT_FALSE(sync->isClosed());
    // Nothing was typed after the send, so the draft is still at the revision 1 that s1 took, and
    // closing does not stop the clear.
    sync->sent(QStringLiteral("s1"));
    settle();
    EXPECT_EQ(clearedRevisions(), QList<qint64>{1});
    EXPECT_TRUE(sync->isClosed());
    sync->sending(QStringLiteral("s2"), QStringLiteral("x"), std::nullopt);
    EXPECT_FALSE(sync->isSending()) << "closed: nothing more";
}

} // namespace
