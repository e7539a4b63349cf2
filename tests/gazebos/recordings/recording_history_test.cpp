// The recording history: its start variants, the paged list, the selection with its polls and
// the back rule, against the real gazebo store over the fake server and the fake clock.

#include "features/gazebos/recordings/recording_history_model.h"
#include "features/gazebos/recordings/recording_labels.h"
#include "features/gazebos/recordings/recording_player_model.h"
#include "features/gazebos/recordings/recording_summary_model.h"
#include "recording_fixture.h"

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

// Fixture whose open() builds a history model over the fixture's store, clock and scripted media,
// then settles so that the requests of the start are answered before a test reads the model. The
// counting helpers read the fake server's request log, so the tests prove loads and polls by what
// reached the server and not by model flags alone.
class RecordingHistoryTest : public RecordingFixture {
protected:
    std::unique_ptr<RecordingHistoryModel> open(RecordingHistoryStart start = {})
    {
        // The gazebo id is filled in here, so a case can leave that first field of its start
        // empty.
        start.gazeboId = gazeboId;
        auto model = std::make_unique<RecordingHistoryModel>(*store, std::move(start), h.clock,
                                                             media.factory());
        settle();
        return model;
    }
    QStringList rowIds(RecordingHistoryModel &model)
    {
        QStringList out;
        for (const auto &session : model.rows()->sessions())
            out << session.id;
        return out;
    }
    int transcriptRequests(const QString &sessionId)
    {
        return requests(transcriptPath(sessionId));
    }
};

// A start with a session, whether given whole or by id, opens in session mode and must not load
// the list; a bare start loads it once.
TEST_F(RecordingHistoryTest, StartVariants)
{
    session("s1");
    transcript("s1", "ready", "ready");
    GazeboRecordingSessionSummary given{QStringLiteral("s1"), GazeboRecordingAvailability::ready,
                                        h.clock.now()};
    // listRequests is both the expected count and the switch for the cursor check in the loop,
    // which needs a recorded request to look at.
    struct Case {
        const char *name;
        RecordingHistoryStart start;
        QString title;
        int listRequests;
        bool sessionMode;
        bool summaryTab;
    } cases[] = {
        {"from the call screen", {}, recording_texts::kHistoryTitle, 1, false, false},
        {"a given session", {{}, given, std::nullopt, false}, recording_texts::kSessionTitle, 0,
         true, false},
        {"a session id, summary first", {{}, std::nullopt, QStringLiteral("s1"), true},
         recording_texts::kSessionTitle, 0, true, true},
    };
    for (const Case &c : cases) {
        // The log is shared by the cases, so without this reset the count of a later case would
        // include the earlier loads.
        server.clearRequests();
        auto model = open(c.start);
        EXPECT_EQ(model->title(), c.title) << c.name;
        EXPECT_EQ(requests(sessionsPath()), c.listRequests) << c.name;
        EXPECT_EQ(model->sessionMode(), c.sessionMode) << c.name;
        EXPECT_EQ(model->showSummary(), c.summaryTab) << c.name;
        if (c.listRequests) {
            // The first page is asked for without a cursor at all, rather than with an empty one.
            const FakeRequest first = server.requestsTo(sessionsPath()).first();
            EXPECT_FALSE(first.queryValue(QStringLiteral("cursor"))) << c.name;
        }
    }
}

// Rows are keyed by session id across pages: a repeat is dropped and the row keeps the place where
// it first appeared.
TEST_F(RecordingHistoryTest, PagesMergeRepeatedIdsAndStopWithoutMore)
{
    session("a");
    auto model = open();
    ASSERT_EQ(rowIds(*model), QStringList{"a"});
    // Builds one scripted page. A missing cursor is sent as JSON null, and `more` is set apart
    // from the cursor so that a page can name a cursor and still say that nothing follows.
    const auto page = [](const QStringList &ids, bool more, std::optional<QString> cursor) {
        Json list = Json::array();
        for (const QString &id : ids)
            list.push_back(Json{{"id", toStd(id)}, {"status", "ended"}, {"availability", "ready"},
                                {"startedAt", "2026-03-05T09:07:00Z"}, {"endedAt", nullptr}});
        return FakeResponse::json(Json{{"sessions", list}, {"hasMore", more},
                                       {"nextCursor", cursor ? Json(toStd(*cursor)) : Json()}});
    };
    // A first page with a repeat inside it and a cursor for more.
    server.respondNext(sessionsPath(), page({"a", "b", "a", "c"}, true, QStringLiteral("rs:3")));
    // This is the second list request, after the one made by open(). It replaces the rows, and the
    // repeated "a" inside the page leaves a, b, c.
    model->reload();
    settle();
    EXPECT_EQ(rowIds(*model), (QStringList{"a", "b", "c"}));
    // Far from the end nothing loads; near it the next page does, with the cursor.
    model->scrolled(321);
    // A remaining distance of 321 lies outside the loading range and 100 lies inside it, so the
    // request count stays at 2 here and becomes 3 after the next scroll.
    settle();
    EXPECT_EQ(requests(sessionsPath()), 2);
    server.respondNext(sessionsPath(), page({"c", "d", "b"}, false, QStringLiteral("rs:9")));
    model->scrolled(100);
    settle();
    EXPECT_EQ(requests(sessionsPath()), 3);
    EXPECT_EQ(server.requestsTo(sessionsPath()).last().queryValue(QStringLiteral("cursor")),
              QStringLiteral("rs:3"));
    // The second page brings c, d, b; c and b are already there, so d is the one row added and it
    // goes to the end.
    EXPECT_EQ(rowIds(*model), (QStringList{"a", "b", "c", "d"}));
    // `hasMore` false drops the cursor it names: no further page.
    model->scrolled(0);
    // The explicit call must respect the end of the list too, not just the scroll handler.
    model->loadMore();
    settle();
    EXPECT_EQ(requests(sessionsPath()), 3);
}

// A failed first load and a failed next page show differently: the first sets the state of the
// whole list, the second keeps the loaded rows and marks the footer.
TEST_F(RecordingHistoryTest, ListStatesAndTheFailedNextPage)
{
    // The failure has to be queued before open(), because the model asks for the list as soon as
    // it is made.
    server.failNext(sessionsPath(), 404, QStringLiteral("recording_not_found"));
    auto model = open();
    EXPECT_EQ(model->listState(), QStringLiteral("failed"));
    EXPECT_EQ(model->listErrorText(), recording_texts::kNotFound);
    // The queued failure is spent on one request, so this reload reaches the real list, which has
    // no sessions yet.
    model->reload();
    settle();
    EXPECT_EQ(model->listState(), QStringLiteral("empty"));
    // 60 sessions are more than the 50 rows of a page, which leaves 10 for the next page that is
    // made to fail below.
    for (int i = 0; i < 60; ++i)
        session(QStringLiteral("s%1").arg(i));
    model->reload();
    settle();
    EXPECT_EQ(model->rows()->rowCount(), 50);
    server.failNext(sessionsPath(), 503, QStringLiteral("recordings_unavailable"));
    model->scrolled(10);
    settle();
    EXPECT_EQ(model->listFooter(), QStringLiteral("failure"));
    EXPECT_EQ(model->listErrorText(), recording_texts::kUnavailable);
    EXPECT_EQ(model->rows()->rowCount(), 50);
    // loadMore() serves as the retry: after the failure it still asks for the missing page, which
    // brings 50 rows to 60 and clears the footer.
    model->loadMore();
    settle();
    EXPECT_EQ(model->rows()->rowCount(), 60);
    EXPECT_EQ(model->listFooter(), QStringLiteral("none"));
}

// The delay sequence belongs to one selection. It grows while the same session stays unfinished
// and starts again from 2 s when another session is selected.
TEST_F(RecordingHistoryTest, PollsGrowAndRestartOnlyWithAnotherSelection)
{
    session("s1");
    session("s2");
    transcript("s1", "pending", "processing");
    transcript("s2", "partial", "ready");
    auto model = open();
    model->select(0);
    settle();
    ASSERT_TRUE(model->experience());
    // 2, 4, 8, 15, 15 s: each poll comes exactly then, not a moment before.
    for (const auto delay : {2s, 4s, 8s, 15s, 15s}) {
        // The count is taken anew in each round, so a round proves exactly one request at its own
        // delay, whatever came before it.
        const int before = transcriptRequests("s1");
        advance(delay - 1ms);
        EXPECT_EQ(transcriptRequests("s1"), before) << delay.count();
        advance(1ms);
        EXPECT_EQ(transcriptRequests("s1"), before + 1) << delay.count();
    }
    // A partial transcript keeps polling though the replay is ready; the count starts over.
    model->select(1);
    settle();
    // pollCount() already includes the poll that is waiting, so it is 1 right after the first
    // load, before any poll has been sent.
    EXPECT_EQ(model->pollCount(), 1);
    advance(2s);
    EXPECT_EQ(transcriptRequests("s2"), 2);
    // A finished experience stops the polls.
    transcript("s2", "ready", "ready");
    // The second delay is 4 s. That poll is the third request for s2 and reads the finished state,
    // after which no further poll is armed.
    advance(4s);
    EXPECT_FALSE(model->pollArmed());
    advance(60s);
    EXPECT_EQ(transcriptRequests("s2"), 3);
}

// A poll already under way when the user leaves the session must not bring the old experience back
// or arm another poll, both when going back to the list and when choosing another session.
TEST_F(RecordingHistoryTest, ALatePollChangesNothing)
{
    session("s1");
    session("s2");
    transcript("s1", "pending", "processing");
    transcript("s2", "ready", "ready");
    for (const bool anotherSelection : {false, true}) {
        auto model = open();
        model->select(0);
        settle();
        server.hold(transcriptPath("s1"));
        h.clock.advance(2s);
        // Waiting until the server holds the request proves that the poll is really in flight;
        // otherwise leaving the session might just cancel a timer.
        ASSERT_TRUE(server.waitForHeld(1, transcriptPath("s1")));
        transcript("s1", "ready", "failed");
        if (anotherSelection) {
            model->select(1);
        } else {
            model->back();
        }
        // The answer is let go after the selection has changed, which is the order that makes it
        // late.
        server.release(transcriptPath("s1"));
        settle();
        if (anotherSelection) {
            ASSERT_TRUE(model->experience());
            EXPECT_EQ(model->experience()->sessionId, QStringLiteral("s2"));
        } else {
            EXPECT_FALSE(model->sessionMode());
            EXPECT_FALSE(model->experience());
        }
        // Nothing may be armed in either round: the list has no experience to poll for, and s2 is
        // already finished.
        EXPECT_FALSE(model->pollArmed());
        // The next round needs an unfinished s1 again, since a ready one would arm no poll and
        // nothing would be held.
        transcript("s1", "pending", "processing");
    }
}

// An empty transcript counts as shown, not as failed, and explains itself with a status line. The
// player object still exists for an expired replay but cannot be started.
TEST_F(RecordingHistoryTest, EmptyTranscriptAndExpiredReplayShowBothLinesAndADisabledPlayer)
{
    session("s1");
    transcript("s1", "empty", "expired");
    auto model = open({{}, std::nullopt, QStringLiteral("s1"), false});
    EXPECT_EQ(model->transcriptState(), QStringLiteral("shown"));
    EXPECT_EQ(model->statusLines(),
              (QStringList{recording_texts::kNoSpeech, recording_texts::kReplayExpired}));
    ASSERT_TRUE(model->player());
    EXPECT_FALSE(model->player()->canToggle());
}

// The transcript's line comes before the replay's, and the text of a failed poll comes last.
TEST_F(RecordingHistoryTest, StatusLinesInTheirOrder)
{
    session("s1");
    transcript("s1", "failed", "failed");
    auto model = open({{}, std::nullopt, QStringLiteral("s1"), false});
    EXPECT_EQ(model->statusLines(),
              (QStringList{recording_texts::kTranscriptFailed, recording_texts::kReplayFailed}));
    transcript("s1", "pending", "ready");
    model->retryExperience();
    settle();
    // A pending transcript with a ready replay gives a single line, as a ready replay adds none.
    EXPECT_EQ(model->statusLines(), QStringList{recording_texts::kProcessing});
    // A failed poll keeps the experience, shows its text, and polls on.
    server.failNext(transcriptPath("s1"), 503, QStringLiteral("recordings_unavailable"));
    // The count includes the waiting poll, so its delay is found at count - 1: with a count of 1
    // the index is 0 and the delay is 2 s.
    advance(model->pollDelay(model->pollCount() - 1));
    EXPECT_EQ(model->statusLines(),
              (QStringList{recording_texts::kProcessing, recording_texts::kUnavailable}));
    EXPECT_TRUE(model->pollArmed());
}

// back() returns true and emits leaveRequested when the screen should close. holdPop() answers the
// opposite question: true means that the model used up the system back by returning to the list. A
// session opened directly has no list behind it, so it leaves at once.
TEST_F(RecordingHistoryTest, BackAndSystemBack)
{
    session("s1");
    transcript("s1", "ready", "ready");
    struct Case {
        const char *name;
        bool direct;
        bool choose;
        bool backLeaves;
        bool systemBackHeld;
    } cases[] = {
        {"list mode", false, false, true, false},
        {"a session chosen from the list", false, true, false, true},
        {"a session opened directly", true, false, true, false},
    };
    for (const Case &c : cases) {
        // Both ways back get a fresh model, because the first would already have changed the mode
        // that the second has to start from.
        for (const bool systemBack : {false, true}) {
            RecordingHistoryStart start;
            if (c.direct)
                start.initialSessionId = QStringLiteral("s1");
            auto model = open(start);
            if (c.choose) {
                model->select(0);
                settle();
            }
            // Cleared after the list and the session are loaded, so the later count covers just
            // what going back causes.
            server.clearRequests();
            int leaves = 0;
            QObject::connect(model.get(), &RecordingHistoryModel::leaveRequested,
                             [&] { ++leaves; });
            if (systemBack) {
                EXPECT_EQ(model->holdPop(), c.systemBackHeld) << c.name;
            } else {
                EXPECT_EQ(model->back(), c.backLeaves) << c.name;
                EXPECT_EQ(leaves, c.backLeaves ? 1 : 0) << c.name;
            }
            // Both ways must end in the same place, so this check is shared by back() and
            // holdPop().
            if (c.choose) {
                // Back on the list as it was, without a new request.
                EXPECT_FALSE(model->sessionMode()) << c.name;
                EXPECT_EQ(model->rows()->rowCount(), 1) << c.name;
                settle();
                EXPECT_EQ(requests(sessionsPath()), 0) << c.name;
            }
        }
    }
}

// The error text follows the server's code. A code without a text of its own must still give the
// user something to read.
TEST_F(RecordingHistoryTest, ErrorTexts)
{
    struct Case {
        int status;
        std::optional<QString> code;
        QString text;
    } cases[] = {
        {401, QStringLiteral("invalid_session"), recording_texts::kSessionExpired},
        {404, QStringLiteral("recording_not_found"), recording_texts::kNotFound},
        {503, QStringLiteral("recordings_unavailable"), recording_texts::kUnavailable},
        {409, QStringLiteral("other"), QString()},
    };
    for (const Case &c : cases) {
        // Queued before the model opens, since a start with a session id loads the transcript
        // immediately.
        server.failNext(transcriptPath("s9"), c.status, c.code);
        auto model = open({{}, std::nullopt, QStringLiteral("s9"), false});
        EXPECT_EQ(model->transcriptState(), QStringLiteral("failed"));
        // An empty expected text means that the wording is left open and the text just has to be
        // non-empty.
        if (c.text.isEmpty())
            EXPECT_FALSE(model->experienceErrorText().isEmpty());
        else
            EXPECT_EQ(model->experienceErrorText(), c.text) << c.status;
    }
    // An exception that does not come from the store falls back to the general loading text.
    EXPECT_EQ(recordingLoadErrorText(std::make_exception_ptr(std::runtime_error("x"))),
              recording_texts::kLoadFailed);
}

// The player and the summary model are never held together: switching the tab drops one and makes
// the other, so a summary loads when its tab is opened and not before.
TEST_F(RecordingHistoryTest, OnlyTheChosenTabExists)
{
    session("s1");
    transcript("s1", "ready", "ready");
    state.summaries.insert("s1", Json{{"sessionId", "s1"}, {"version", 1}, {"status", "empty"}});
    auto model = open();
    model->select(0);
    settle();
    ASSERT_TRUE(model->player());
    EXPECT_FALSE(model->summary());
    model->setShowSummary(true);
    settle();
    EXPECT_FALSE(model->player());
    ASSERT_TRUE(model->summary());
    EXPECT_EQ(model->summary()->message(), recording_summary_texts::kEmpty);
    EXPECT_EQ(requests(summaryPath("s1")), 1);
    // Leaving the tab and returning makes a new summary model, which loads again and brings the
    // count to 2.
    model->setShowSummary(false);
    model->setShowSummary(true);
    settle();
    EXPECT_EQ(requests(summaryPath("s1")), 2);
    // Going back releases the summary model but keeps the choice of tab.
    model->back();
    EXPECT_FALSE(model->summary());
    EXPECT_TRUE(model->showSummary());
}

} // namespace
