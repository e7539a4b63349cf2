/*
 * Feeds parsed JSON replies to three readers, for a ticket, a sync page and a presence snapshot,
 * and checks which replies they take and how they refuse the rest. The tests share a pattern: a
 * base reply is changed by one table row, read inside `outcome`, and the resulting text compared
 * with the text in the row. After its table, a test reads the untouched base again and checks the
 * values that came out. The texts are compared whole, so rewording a reader's message breaks the
 * matching rows.
 */
#include "features/gazebos/domain/gazebo_presence_snapshot.h"
#include "features/gazebos/domain/gazebo_reply_shape_exception.h"
#include "features/gazebos/domain/gazebo_sync_page.h"
#include "features/gazebos/domain/gazebo_ticket.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quillora;

namespace {

// Leaves out the screen-sharing and recording members, which the reader treats as optional. It is
// spliced into the ticket reply as text, so it must stay a complete JSON object.
const char *kGazebo = R"({"id":"0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b","chatId":null,"title":"Q",)"
                      R"("description":null,"position":1,"maxParticipants":4,"videoEnabled":false,)"
                      R"("accessType":"public","kind":"instant","status":"active","expiresAt":null,)"
                      R"("createdAt":"2026-01-02T03:04:05Z","updatedAt":"2026-01-02T03:04:05Z"})";

// How a reader refused: "shape: <text>", "refused: <text>" or "accepted".
template<typename Read>
std::string outcome(Read read)
{
    // The prefix records which exception type arrived, so a row fails even when the message is
    // right but the type is wrong. An exception of another type is not turned into text; it leaves
    // this function and fails the test.
    try {
        read();
    } catch (const GazeboReplyShapeException &e) {
        return "shape: " + e.message().toStdString();
    } catch (const FormatException &e) {
        return "refused: " + e.message().toStdString();
    }
    return "accepted";
}

// Parses `base` anew on each call, so a change made for one row cannot leak into the next.
Json changed(const char *base, const std::function<void(Json &)> &change)
{
    Json json = parseJson(base);
    change(json);
    return json;
}

// `change` is a std::function so that one table can hold both plain lambdas and ones that capture
// a helper such as `reset`.
struct ReplyCase {
    const char *name;
    std::function<void(Json &)> change;
    std::string outcome;
};

} // namespace

// The ticket's own fields are refused as a bad shape, while a bad nested gazebo keeps the gazebo
// reader's own refusal, such as "gazebo.title".
TEST(GazeboTicketFromJson, ChecksTheReplyThenTheGazebo)
{
    // Held in a named string because the loop passes `base.c_str()`, which is valid just as long
    // as `base` lives unchanged.
    const std::string base = std::string(R"({"url":"wss://media.example","token":"t0k",)"
                                         R"("expiresAt":"2026-01-02T04:00:00+01:00","gazebo":)")
        + kGazebo + "}";
    const ReplyCase cases[] = {
        {"valid", [](Json &) {}, "accepted"},
        {"empty url", [](Json &j) { j["url"] = ""; }, "shape: gazebo ticket reply: url"},
        {"missing token", [](Json &j) { j.erase("token"); }, "shape: gazebo ticket reply: token"},
        {"unreadable expiry", [](Json &j) { j["expiresAt"] = "later"; },
         "shape: gazebo ticket reply: expiresAt"},
        {"gazebo not an object", [](Json &j) { j["gazebo"] = Json::array(); },
         "refused: object expected"},
        {"gazebo refused", [](Json &j) { j["gazebo"]["title"] = ""; }, "refused: gazebo.title"},
    };
    for (const auto &c : cases) {
        // Adds the row's name to a failure message; without it, failures in the loop would all
        // point at the same line.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outcome([&] { GazeboTicket::fromJson(changed(base.c_str(), c.change)); }),
                  c.outcome);
    }
    const GazeboTicket ticket = GazeboTicket::fromJson(parseJson(base));
    EXPECT_EQ(ticket.url, "wss://media.example");
    EXPECT_EQ(ticket.token, "t0k");
    // 04:00 at +01:00 is 03:00 UTC, so the offset has to be subtracted to get this number of
    // milliseconds.
    EXPECT_EQ(ticket.expiresAt, Instant::fromMillis(1'767'322'800'000));
    EXPECT_EQ(ticket.gazebo.title, "Q");
}

TEST(GazeboSyncPageFromJson, ChecksTheFeedRules)
{
    // The unknown key "extra" is there on purpose: the "valid" row shows that it does not cause a
    // refusal.
    const char *base = R"({"schemaVersion":1,"resetRequired":false,"hasMore":true,)"
                       R"("nextCursor":"c2","sequence":12,"retentionWindowSeconds":3600,)"
                       R"("events":[{"type":"gazebo.upserted","sequence":12}],"extra":true})";
    // Sets four members together because a reset is accepted just with a known reason, no events
    // and no further pages. The rows below call it first and then break one of these conditions.
    const auto reset = [](Json &j) {
        j["resetRequired"] = true;
        j["resetReason"] = "cursor_expired";
        j["events"] = Json::array();
        j["hasMore"] = false;
    };
    // A null reason counts as no reason, but a text without a reset is refused. "reset with more"
    // changes `hasMore`, yet the refusal names `events`, the field that stands for both conditions
    // of a reset page. An element of `events` that is not an object is refused with the other
    // exception type.
    const ReplyCase cases[] = {
        {"valid", [](Json &) {}, "accepted"},
        {"null reason", [](Json &j) { j["resetReason"] = nullptr; }, "accepted"},
        {"valid reset", reset, "accepted"},
        {"schema 2", [](Json &j) { j["schemaVersion"] = 2; }, "shape: gazebo sync reply: schemaVersion"},
        {"schema missing", [](Json &j) { j.erase("schemaVersion"); },
         "shape: gazebo sync reply: schemaVersion"},
        {"text hasMore", [](Json &j) { j["hasMore"] = "yes"; }, "shape: gazebo sync reply: hasMore"},
        {"empty cursor", [](Json &j) { j["nextCursor"] = ""; }, "shape: gazebo sync reply: nextCursor"},
        {"negative sequence", [](Json &j) { j["sequence"] = -1; }, "shape: gazebo sync reply: sequence"},
        {"retention 0", [](Json &j) { j["retentionWindowSeconds"] = 0; },
         "shape: gazebo sync reply: retentionWindowSeconds"},
        {"events not a list", [](Json &j) { j["events"] = Json::object(); },
         "shape: gazebo sync reply: events"},
        {"reason without reset", [](Json &j) { j["resetReason"] = "stream_reset"; },
         "shape: gazebo sync reply: resetReason"},
        {"reset with unknown reason", [&](Json &j) { reset(j); j["resetReason"] = "gone"; },
         "shape: gazebo sync reply: resetReason"},
        {"reset with one event",
         [&](Json &j) { reset(j); j["events"] = Json::array({Json::object()}); },
         "shape: gazebo sync reply: events"},
        {"reset with more", [&](Json &j) { reset(j); j["hasMore"] = true; },
         "shape: gazebo sync reply: events"},
        {"event not an object", [](Json &j) { j["events"].push_back(3); }, "refused: object expected"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outcome([&] { GazeboSyncPage::fromJson(changed(base, c.change)); }), c.outcome);
    }
    const GazeboSyncPage page = GazeboSyncPage::fromJson(parseJson(base));
    EXPECT_FALSE(page.resetRequired);
    EXPECT_TRUE(page.hasMore);
    EXPECT_EQ(page.nextCursor, "c2");
    EXPECT_EQ(page.sequence, 12);
    EXPECT_FALSE(page.resetReason);
    // ASSERT stops the test here if the list is empty, before the next line indexes it.
    ASSERT_EQ(page.events.size(), 1u);
    EXPECT_EQ(page.events[0]["type"], "gazebo.upserted");
    EXPECT_EQ(GazeboSyncPage::fromJson(changed(base, reset)).resetReason, "cursor_expired");
}

TEST(GazeboPresenceSnapshotFromJson, KeepsServerOrderAndChecksEachList)
{
    // "g2" stands before "g1" so that a reader which sorted its keys would fail the order check
    // below. The empty list of "g1" is valid.
    const char *base = R"({"revision":3,"capturedAt":"2026-01-02T03:04:05.5Z",)"
                       R"("gazebos":{"g2":[{"userId":"u2"},{"userId":"u1"}],"g1":[]}})";
    // Faults in the three top-level members count as a bad shape. Faults inside the map are plain
    // format refusals, and an empty id and a value that is not a list share one text.
    const ReplyCase cases[] = {
        {"valid", [](Json &) {}, "accepted"},
        {"negative revision", [](Json &j) { j["revision"] = -1; },
         "shape: gazebo presence reply: revision"},
        {"unreadable time", [](Json &j) { j["capturedAt"] = 5; },
         "shape: gazebo presence reply: capturedAt"},
        {"gazebos a list", [](Json &j) { j["gazebos"] = Json::array(); },
         "shape: gazebo presence reply: gazebos"},
        {"empty id", [](Json &j) { j["gazebos"][""] = Json::array(); }, "refused: presence gazebo"},
        {"list an object", [](Json &j) { j["gazebos"]["g3"] = Json::object(); },
         "refused: presence gazebo"},
        {"participant a text", [](Json &j) { j["gazebos"]["g1"].push_back("u3"); },
         "refused: object expected"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outcome([&] { GazeboPresenceSnapshot::fromJson(changed(base, c.change)); }),
                  c.outcome);
    }
    const auto snapshot = GazeboPresenceSnapshot::fromJson(parseJson(base));
    EXPECT_EQ(snapshot.revision, 3);
    // The fraction ".5" must become 500'000 microseconds, not 5.
    EXPECT_EQ(snapshot.capturedAt.micros, 1'767'323'045'500'000);
    EXPECT_EQ(snapshot.gazebos.keys(), (std::vector<QString>{"g2", "g1"}));
    const auto *g2 = snapshot.gazebos.find("g2");
    // `find` gives a pointer that is dereferenced below, so a missing key has to end the test
    // here.
    ASSERT_TRUE(g2);
    ASSERT_EQ(g2->size(), 2u);
    EXPECT_EQ((*g2)[0]["userId"], "u2");
}
