// The recording summary: what shows for each summary and failure, the one reload timer of a
// pending summary, and the store's update events, against the store over the fake server.

#include "features/gazebos/recordings/recording_labels.h"
#include "features/gazebos/recordings/recording_summary_model.h"
#include "recording_fixture.h"

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;
namespace texts = quillora::recording_summary_texts;

namespace {

// Builds the server's JSON for session s1. Null content leaves the key out altogether, as for a
// summary that has no text yet.
Json summary(const char *status, int version = 1, Json content = Json())
{
    Json json{{"sessionId", "s1"}, {"version", version}, {"status", status}};
    if (!content.is_null())
        json["content"] = std::move(content);
    return json;
}

// Fixture for the summary panel. open() returns the model after its first load has been answered;
// tests that need to act during that load build the model themselves. The request count shows when
// a reload really happened.
class RecordingSummaryTest : public RecordingFixture {
protected:
    std::unique_ptr<RecordingSummaryModel> open()
    {
        auto model = std::make_unique<RecordingSummaryModel>(*store, gazeboId,
                                                             QStringLiteral("s1"), h.clock);
        settle();
        return model;
    }
    int summaryRequests() { return requests(summaryPath("s1")); }
};

// The panel shows either sections or one message. Unusable answers, such as a null, an unfamiliar
// version or a ready summary without text, share the unavailable message, while failures are
// worded by their code.
TEST_F(RecordingSummaryTest, StatusAndTextTable)
{
    // The content mixes the shapes that the parser must accept or skip: a list, a single object, a
    // blank text, a number in place of a text and a bare string. The agreements have no usable
    // text, so their heading disappears.
    const Json ready = Json{{"recap", Json::array({Json{{"text", " Обсудили релиз "}}})},
                            {"decisions", Json{{"text", "Выпускаем в пятницу"}}},
                            {"agreements", Json::array({Json{{"text", "  "}}, Json{{"text", 5}}})},
                            {"openQuestions", Json::array({"строка", Json{{"text", "Кто дежурит?"}}})}};
    const Json blank = Json{{"recap", Json::array()}, {"decisions", Json{{"text", ""}}}};
    struct Case {
        const char *name;
        std::optional<Json> answer;             // the server's summary (null: none)
        std::optional<std::pair<int, QString>> failure;
        QStringList headings;
        QString message;
    } cases[] = {
        {"pending", summary("pending"), {}, {}, texts::kPending},
        {"ready with sections", summary("ready", 1, ready), {},
         {"Краткое резюме", "Решения", "Открытые вопросы"}, QString()},
        {"ready but blank", summary("ready", 1, blank), {}, {}, texts::kUnavailable},
        {"empty", summary("empty"), {}, {}, texts::kEmpty},
        {"failed", summary("failed"), {}, {}, texts::kFailed},
        {"version 2", summary("ready", 2, ready), {}, {}, texts::kUnavailable},
        {"null", Json(), {}, {}, texts::kUnavailable},
        {"recording_not_found", {}, std::pair{404, QStringLiteral("recording_not_found")}, {},
         recording_texts::kNotFound},
        {"session invalid", {}, std::pair{401, QStringLiteral("invalid_session")}, {},
         recording_texts::kSessionExpired},
        {"another failure", {}, std::pair{500, QStringLiteral("internal")}, {}, texts::kLoadFailed},
    };
    for (const Case &c : cases) {
        // The cases share the server's state, so the summary of the previous case must go before
        // the next one is set.
        state.summaries.remove("s1");
        // A null answer is made by storing no summary, which is why it takes the same path as a
        // case without an answer here.
        if (c.answer && !c.answer->is_null())
            state.summaries.insert("s1", *c.answer);
        if (c.failure)
            server.failNext(summaryPath("s1"), c.failure->first, c.failure->second);
        auto model = open();
        QStringList headings;
        for (const auto &section : model->view().sections)
            headings << section.heading;
        EXPECT_EQ(headings, c.headings) << c.name;
        EXPECT_EQ(model->message(), c.message) << c.name;
        EXPECT_FALSE(model->loading()) << c.name;
        // A pending summary is the one outcome in the table that arms the reload timer; failures
        // wait for the user or for an event.
        EXPECT_EQ(model->reloadArmed(), QString::fromUtf8(c.name) == u"pending") << c.name;
    }
    // Texts are shown as written; a single object reads as a list of one.
    const RecordingSummaryView view = recordingSummaryView(summary("ready", 1, ready), std::nullopt);
    ASSERT_EQ(view.sections.size(), 3);
    EXPECT_EQ(view.sections[0].texts, QStringList{" Обсудили релиз "});
    EXPECT_EQ(view.sections[1].texts, QStringList{"Выпускаем в пятницу"});
    EXPECT_EQ(view.sections[2].texts, QStringList{"Кто дежурит?"});
}

// Clearing the store ends the running load with an exception, and the notice that comes with the
// clear starts a new load.
TEST_F(RecordingSummaryTest, AStoreClearReadsAsAFailedLoad)
{
    state.summaries.insert("s1", summary("pending"));
    server.hold(summaryPath("s1"));
    // Built without open(), because the model has to be seen while its first load is still held.
    auto model = std::make_unique<RecordingSummaryModel>(*store, gazeboId, QStringLiteral("s1"),
                                                         h.clock);
    ASSERT_TRUE(server.waitForHeld(1, summaryPath("s1")));
    EXPECT_TRUE(model->showSpinner());
    store->clear();
    // Holding ends before the release, so that the second load, started by the clear, is answered
    // as well.
    server.stopHolding(summaryPath("s1"));
    server.release(summaryPath("s1"));
    settle();
    // The clear also announces "anything may have changed": the panel loaded again at once.
    EXPECT_EQ(summaryRequests(), 2);
    EXPECT_EQ(model->message(), texts::kPending);
    // The reload replaces whatever message the cleared load left, so the wording for that
    // exception is checked on the function itself.
    EXPECT_EQ(recordingSummaryErrorText(std::make_exception_ptr(GazebosStoreClearedException())),
              texts::kLoadFailed);
    EXPECT_EQ(recordingSummaryErrorText(std::make_exception_ptr(GazebosSessionInvalidException())),
              recording_texts::kSessionExpired);
}

// At most one reload waits at a time. Its 15 s run from the latest answer, so an update event
// moves the next reload instead of adding another.
TEST_F(RecordingSummaryTest, OneTimerForAPendingSummaryAndUpdatesReloadAtOnce)
{
    state.summaries.insert("s1", summary("pending"));
    auto model = open();
    EXPECT_EQ(summaryRequests(), 1);
    advance(14999ms);
    EXPECT_EQ(summaryRequests(), 1);
    advance(1ms);
    EXPECT_EQ(summaryRequests(), 2);
    // An update event reloads at once and cancels the waiting timer: the next reload is 15 s
    // after the event's answer, not after the former one.
    advance(5s);
    deliver(Json{{"type", "recording.summary.updated"}, {"version", 1},
                 {"scope", {{"type", "gazebo"}, {"id", toStd(gazeboId)}}},
                 {"data", {{"gazeboId", toStd(gazeboId)}, {"sessionId", "s1"}}}});
    settle();
    EXPECT_EQ(summaryRequests(), 3);
    // The former timer would have fired now: it was armed at 15 s, the event came at 20 s, and
    // this is 30 s. The count stays at 3, and the reload comes at 35 s.
    advance(10s);
    EXPECT_EQ(summaryRequests(), 3);
    advance(5s);
    EXPECT_EQ(summaryRequests(), 4);
    // An update of another session changes nothing.
    deliver(Json{{"type", "recording.summary.updated"}, {"version", 1},
                 {"scope", {{"type", "gazebo"}, {"id", toStd(gazeboId)}}},
                 {"data", {{"gazeboId", toStd(gazeboId)}, {"sessionId", "s2"}}}});
    settle();
    EXPECT_EQ(summaryRequests(), 4);
    // Ready: no timer any more; "Обновить" loads again.
    state.summaries.insert("s1", summary("ready", 1, Json{{"recap", Json{{"text", "Итог"}}}}));
    // The timer that was still waiting makes the fifth request and reads the ready summary. It
    // arms no other, so the sixth request comes from refresh().
    advance(15s);
    EXPECT_FALSE(model->reloadArmed());
    model->refresh();
    settle();
    EXPECT_EQ(summaryRequests(), 6);
}

// A failed reload does not leave the old text standing under an error: the sections are emptied
// and the message takes their place.
TEST_F(RecordingSummaryTest, AFailureAfterASuccessClearsTheSections)
{
    state.summaries.insert("s1", summary("ready", 1, Json{{"recap", Json{{"text", "Итог"}}}}));
    auto model = open();
    ASSERT_EQ(model->view().sections.size(), 1);
    server.failNext(summaryPath("s1"), 500, QStringLiteral("internal"));
    model->refresh();
    settle();
    EXPECT_TRUE(model->view().sections.isEmpty());
    EXPECT_EQ(model->message(), texts::kLoadFailed);
    // The model does not retry by itself after a failure.
    EXPECT_FALSE(model->reloadArmed());
}

// An answer that arrives after dispose() is dropped without touching the state.
TEST_F(RecordingSummaryTest, ALoadEndingAfterDisposalChangesNothing)
{
    state.summaries.insert("s1", summary("pending"));
    server.hold(summaryPath("s1"));
    auto model = std::make_unique<RecordingSummaryModel>(*store, gazeboId, QStringLiteral("s1"),
                                                         h.clock);
    ASSERT_TRUE(server.waitForHeld(1, summaryPath("s1")));
    model->dispose();
    server.release(summaryPath("s1"));
    settle();
    // The flag still says loading because the late answer was ignored. A pending summary would
    // otherwise have cleared it and armed the timer.
    EXPECT_TRUE(model->loading());
    EXPECT_FALSE(model->reloadArmed());
}

} // namespace
