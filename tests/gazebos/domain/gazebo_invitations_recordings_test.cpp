// Invitations, the invitation message and the recording records: what each reader accepts and
// the text of each refusal.

#include "features/gazebos/domain/gazebo_invitation.h"
#include "features/gazebos/domain/gazebo_invitation_message.h"
#include "features/gazebos/domain/gazebo_recording_experience.h"
#include "features/gazebos/domain/gazebo_recording_session.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quillora;

namespace {

// Folds both outcomes into one string, so a table row can expect either a refusal text or the
// accepted marker. Only FormatException counts as a refusal; another exception type escapes and
// fails the test.
template<typename Read>
QString refusalOf(Read read)
{
    try {
        read();
    } catch (const FormatException &e) {
        return e.message();
    }
    return QStringLiteral("<accepted>");
}

// Takes the document by value, so a change touches a copy and the shared valid document stays
// intact for the next case.
Json with(Json json, const std::function<void(Json &)> &change)
{
    change(json);
    return json;
}

// One row of a table: a single edit to a valid document and the outcome it must lead to. The name
// only labels the failure output.
struct Case {
    const char *name;
    std::function<void(Json &)> change;
    const char *expected; // the refusal, or "<accepted>"
};

// The valid starting point for the invitation cases. It must stay acceptable as it stands, since
// each row is meant to fail only because of its own edit.
const Json kInvitation = parseJson(R"({
    "id": "i1", "gazeboId": "g1", "chatId": "c1", "messageId": "m1", "inviterId": "u1",
    "recipientId": "u2", "version": 3, "expiresAt": "2026-01-02T03:04:05Z",
    "presentation": "ringing", "state": "ringing"})");

// When several fields are bad, the refusal names the one checked first, so these texts pin down
// the order of the checks as well as the rules.
TEST(GazeboInvitation, ChecksTimeVersionAndEnumsBeforeTheIdsInOrder)
{
    // Expiry has two refusals: a missing or empty one gives the field's name, while "soon", which
    // is text but not a time, gives the general message. The rows with two faults prove the order:
    // a bad state hides an empty id, and a numeric chatId is reported ahead of an empty
    // recipientId.
    const Case cases[] = {
        {"valid", [](Json &) {}, "<accepted>"},
        {"expiry missing", [](Json &j) { j.erase("expiresAt"); }, "expiresAt"},
        {"expiry empty", [](Json &j) { j["expiresAt"] = ""; }, "expiresAt"},
        {"expiry unreadable", [](Json &j) { j["expiresAt"] = "soon"; }, "invalid Gazebo invitation"},
        {"version 0", [](Json &j) { j["version"] = 0; }, "invalid Gazebo invitation"},
        {"version text", [](Json &j) { j["version"] = "1"; }, "invalid Gazebo invitation"},
        {"presentation", [](Json &j) { j["presentation"] = "toast"; }, "invalid Gazebo invitation"},
        {"state", [](Json &j) { j["state"] = "gone"; }, "invalid Gazebo invitation"},
        {"state before ids", [](Json &j) { j["state"] = "gone"; j["id"] = ""; },
         "invalid Gazebo invitation"},
        {"id empty", [](Json &j) { j["id"] = ""; }, "id"},
        {"message id empty", [](Json &j) { j["messageId"] = ""; }, "messageId"},
        {"first id wins", [](Json &j) { j["chatId"] = 1; j["recipientId"] = ""; }, "chatId"},
        {"recipient missing", [](Json &j) { j.erase("recipientId"); }, "recipientId"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The edit runs inside the lambda, on a fresh copy of the valid invitation, so rows cannot
        // affect one another.
        EXPECT_EQ(refusalOf([&] { GazeboInvitation::fromJson(with(kInvitation, c.change)); }),
                  c.expected);
    }
    // The table only shows that the valid document is accepted; this checks that the values land
    // in the right fields.
    const auto invitation = GazeboInvitation::fromJson(kInvitation);
    EXPECT_EQ(invitation.version, 3);
    EXPECT_EQ(invitation.presentation, GazeboInvitationPresentation::ringing);
    EXPECT_EQ(invitation.state, GazeboInvitationState::ringing);
    EXPECT_EQ(invitation.expiresAt, *parseIso8601("2026-01-02T03:04:05Z"));
}

// Unlike the invitation reader, this one answers with an empty result instead of an exception, so
// the cases check for a value and not for a refusal text.
TEST(GazeboInvitationMessage, ParsesOnlyAVersionOneInvitationWithEveryPart)
{
    // The empty invitationId is deliberate: here an empty id is accepted, though the invitation
    // reader refuses one. The expiry carries an offset to show that it is converted: 03:04:05 at
    // +03:00 is 00:04:05 UTC.
    const Json data = parseJson(R"({
        "invitationId": "", "gazeboId": "g1", "gazeboTitle": "Планёрка",
        "inviter": {"userId": "u1", "displayName": "Анна"},
        "expiresAt": "2026-01-02T03:04:05+03:00", "state": "active", "invitationVersion": 7})");
    const auto message =
        GazeboInvitationMessage::tryParse(data, QStringLiteral("gazebo_invitation"), 1);
    // ASSERT stops the test here on an empty result, since the lines below dereference it.
    ASSERT_TRUE(message);
    EXPECT_EQ(message->invitationId, "");
    EXPECT_EQ(message->gazeboTitle, "Планёрка");
    EXPECT_EQ(message->inviterDisplayName, "Анна");
    EXPECT_EQ(message->expiresAt, *parseIso8601("2026-01-02T00:04:05Z"));
    EXPECT_EQ(message->state, GazeboInvitationState::active);

    // The same data is turned down once the version or the message type passed beside it differs,
    // so the body alone does not decide.
    EXPECT_FALSE(GazeboInvitationMessage::tryParse(data, QStringLiteral("gazebo_invitation"), 2));
    EXPECT_FALSE(GazeboInvitationMessage::tryParse(data, QStringLiteral("text"), 1));
    // Each edit spoils one part: an unknown state, an inviter without a name or not an object, a
    // null title, an unreadable time, and a version that is fractional or absent. One such fault
    // is enough to lose the whole message.
    const std::function<void(Json &)> breaks[] = {
        [](Json &j) { j["state"] = "gone"; },
        [](Json &j) { j["inviter"].erase("displayName"); },
        [](Json &j) { j["inviter"] = "u1"; },
        [](Json &j) { j["gazeboTitle"] = nullptr; },
        [](Json &j) { j["expiresAt"] = "later"; },
        [](Json &j) { j["invitationVersion"] = 1.5; },
        [](Json &j) { j.erase("invitationVersion"); },
    };
    for (const auto &change : breaks) {
        EXPECT_FALSE(GazeboInvitationMessage::tryParse(with(data, change),
                                                       QStringLiteral("gazebo_invitation"), 1));
    }
}

TEST(GazeboRecordingSessionSummary, AcceptsAnAbsentOrReadableEnd)
{
    const Json session = parseJson(
        R"({"id":"s1","availability":"ready","startedAt":"2026-01-01T10:00:00Z","endedAt":null})");
    // A null end and an absent end are equally fine, but an end that is present must be readable,
    // so the number 5 is refused. The refusals share one text, which does not tell which field was
    // at fault.
    const Case cases[] = {
        {"null end", [](Json &) {}, "<accepted>"},
        {"no end", [](Json &j) { j.erase("endedAt"); }, "<accepted>"},
        {"text end", [](Json &j) { j["endedAt"] = "2026-01-01T11:00:00Z"; }, "<accepted>"},
        {"numeric end", [](Json &j) { j["endedAt"] = 5; }, "recording session summary"},
        {"empty id", [](Json &j) { j["id"] = ""; }, "recording session summary"},
        {"bad start", [](Json &j) { j["startedAt"] = "x"; }, "recording session summary"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusalOf([&] { GazeboRecordingSessionSummary::fromJson(with(session, c.change)); }),
                  c.expected);
    }
    EXPECT_EQ(GazeboRecordingSessionSummary::fromJson(session).availability,
              GazeboRecordingAvailability::ready);
    // Availability is lenient where the other fields are strict: an unfamiliar word or a missing
    // key becomes unknown and the summary is still read.
    EXPECT_EQ(GazeboRecordingSessionSummary::fromJson(
                  with(session, [](Json &j) { j["availability"] = "archived"; }))
                  .availability,
              GazeboRecordingAvailability::unknown);
    EXPECT_EQ(GazeboRecordingSessionSummary::fromJson(with(session, [](Json &j) {
                  j.erase("availability");
              })).availability,
              GazeboRecordingAvailability::unknown);
}

TEST(RecordingReplay, NeedsDurationAndPathWhenReady)
{
    // The duration travels as decimal text, not as a JSON number; the numeric row below holds the
    // same 120000 and is refused for its type alone.
    const Json ready = parseJson(
        R"({"status":"ready","durationMs":"120000","playbackPath":"/v1/recordings/s1/replay"})");
    // Being ready makes path and duration mandatory, while processing may lack both. A path that
    // is present is checked whatever the status, which is why the row with /files/x is set to
    // processing: its refusal can then come only from the path.
    const Case cases[] = {
        {"ready", [](Json &) {}, "<accepted>"},
        {"ready without path", [](Json &j) { j.erase("playbackPath"); }, "recording replay"},
        {"ready without duration", [](Json &j) { j.erase("durationMs"); }, "recording replay"},
        {"processing without path",
         [](Json &j) { j["status"] = "processing"; j.erase("playbackPath"); j.erase("durationMs"); },
         "<accepted>"},
        {"path outside the API", [](Json &j) { j["status"] = "processing"; j["playbackPath"] = "/files/x"; },
         "recording replay"},
        {"numeric duration", [](Json &j) { j["durationMs"] = 120000; }, "recording replay"},
        {"negative duration", [](Json &j) { j["durationMs"] = "-1"; }, "recording replay"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusalOf([&] { RecordingReplay::fromJson(with(ready, c.change)); }), c.expected);
    }
    EXPECT_EQ(RecordingReplay::fromJson(ready).playbackPath, "/v1/recordings/s1/replay");
    // An unfamiliar status reads as unknown and, like processing, does not require a path.
    EXPECT_EQ(RecordingReplay::fromJson(with(ready, [](Json &j) { j["status"] = "weird"; j.erase("playbackPath"); }))
                  .status,
              RecordingReplayStatus::unknown);
}

TEST(RecordingSegments, TimesAreExactWholeNumbersAndTextIsTrimmed)
{
    // Times are text in milliseconds. This segment runs from 0 to 1500, and the edits below move
    // one end or the other against those two values.
    const Json speech = parseJson(R"({"id":"a","recordingId":"r","memberUserId":"u",
        "speakerDisplayName":"Анна","sessionStartMs":"0","sessionEndMs":"1500"})");
    // The end must lie strictly after the start: 0 to 0 is refused as empty, and 2000 to 1500 as
    // reversed.
    const Case cases[] = {
        {"valid", [](Json &) {}, "<accepted>"},
        {"end equals start", [](Json &j) { j["sessionEndMs"] = "0"; }, "recording speech segment"},
        {"end before start", [](Json &j) { j["sessionStartMs"] = "2000"; }, "recording speech segment"},
        {"negative start", [](Json &j) { j["sessionStartMs"] = "-1"; }, "recording speech segment"},
        {"numeric time", [](Json &j) { j["sessionEndMs"] = 1500; }, "recording speech segment"},
        {"empty speaker", [](Json &j) { j["speakerDisplayName"] = ""; }, "recording speech segment"},
        {"no recording id", [](Json &j) { j.erase("recordingId"); }, "recording speech segment"},
        {"beyond 64 bits",
         [](Json &j) {
             // Both values exceed 64 bits and differ by one in the last digit. A double would
             // round them to the same number and the strict comparison would then refuse the pair,
             // so acceptance shows that the digits are compared exactly.
             j["sessionStartMs"] = "18446744073709551616000";
             j["sessionEndMs"] = "18446744073709551616001";
         },
         "<accepted>"},
        {"beyond 64 bits reversed",
         [](Json &j) {
             // The same two values swapped: that single unit is now enough to make the segment
             // reversed.
             j["sessionStartMs"] = "18446744073709551616001";
             j["sessionEndMs"] = "18446744073709551616000";
         },
         "recording speech segment"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusalOf([&] { RecordingSpeechSegment::fromJson(with(speech, c.change)); }),
                  c.expected);
    }

    // A transcript line is a speech segment with text added, so the speech document is reused. The
    // edits to it build up from here on, and the last check depends on that.
    Json line = speech;
    line["text"] = "  Добрый день \n";
    const auto transcript = RecordingTranscriptSegment::fromJson(line);
    EXPECT_EQ(transcript.text, "Добрый день");
    EXPECT_EQ(transcript.sessionEndMs.text(), "1500");
    // Only whitespace is left, so the text is empty once trimmed and the line is refused under the
    // transcript's own message.
    line["text"] = " \t ";
    EXPECT_EQ(refusalOf([&] { RecordingTranscriptSegment::fromJson(line); }),
              "recording transcript segment");
    // The text is still blank and now the times are wrong too. The speech message wins, so the
    // shared segment fields are checked before the text.
    line["sessionEndMs"] = "0";
    EXPECT_EQ(refusalOf([&] { RecordingTranscriptSegment::fromJson(line); }),
              "recording speech segment");
}

TEST(GazeboRecordingExperience, ReadsEverySegmentOrRefusesTheWhole)
{
    // The replay is pending and has neither path nor duration, which its reader allows. The first
    // speech segment ends far later than the second, so the order of the list does not match the
    // order of the ends.
    const Json experience = parseJson(R"({
        "sessionId": "s1", "status": "partial", "replay": {"status": "pending"},
        "speechSegments": [
            {"id":"a","recordingId":"r","memberUserId":"u","speakerDisplayName":"Анна",
             "sessionStartMs":"0","sessionEndMs":"99999999999999999999"},
            {"id":"b","recordingId":"r","memberUserId":"v","speakerDisplayName":"Борис",
             "sessionStartMs":"10","sessionEndMs":"20"}],
        "segments": [
            {"id":"t","recordingId":"r","memberUserId":"u","speakerDisplayName":"Анна","text":"Привет",
             "sessionStartMs":"0","sessionEndMs":"10"}]})");
    const auto read = GazeboRecordingExperience::fromJson(experience);
    EXPECT_EQ(read.status, RecordingTranscriptStatus::partial);
    EXPECT_EQ(read.speechSegments.size(), 2);
    EXPECT_EQ(read.segments.size(), 1);
    // The overall end is the largest one, not that of the last segment, which would give 20.
    EXPECT_EQ(read.speechEndMs().text(), "99999999999999999999");
    // Twenty nines exceed the signed 64-bit maximum of about 9.2e18, so the conversion yields
    // nothing instead of a wrapped or clipped number.
    EXPECT_EQ(read.speechEndMs().toInt64(), std::nullopt);

    // Refusals from nested readers come through with their own text, so a blank transcript line is
    // reported as a transcript segment and not as the experience. A missing replay is treated like
    // one of the wrong type. An unfamiliar status does not refuse the document.
    const Case cases[] = {
        {"no session", [](Json &j) { j["sessionId"] = ""; }, "recording experience"},
        {"segments not a list", [](Json &j) { j["segments"] = nullptr; }, "recording experience"},
        {"replay not an object", [](Json &j) { j["replay"] = "x"; }, "recording object"},
        {"replay missing", [](Json &j) { j.erase("replay"); }, "recording object"},
        {"segment not an object", [](Json &j) { j["speechSegments"][1] = 3; }, "recording object"},
        {"one bad segment", [](Json &j) { j["segments"][0]["text"] = ""; },
         "recording transcript segment"},
        {"unknown status", [](Json &j) { j["status"] = "later"; }, "<accepted>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusalOf([&] { GazeboRecordingExperience::fromJson(with(experience, c.change)); }),
                  c.expected);
    }
    // Without speech segments the end falls back to 0, even though the transcript line still ends
    // at 10: only speech counts towards it.
    Json silent = experience;
    silent["speechSegments"] = Json::array();
    EXPECT_EQ(GazeboRecordingExperience::fromJson(silent).speechEndMs().text(), "0");
}

TEST(GazeboActiveRecordingState, IsAffirmativeOnlyWithAnIdAndAStart)
{
    // The first state has all three parts: the flag, an id and a start. The next three each drop
    // one of them, and losing any one is enough to make the answer negative.
    const Instant at = Instant::fromMillis(1000);
    EXPECT_TRUE((GazeboActiveRecordingState{true, QStringLiteral("s1"), at}).isAffirmative());
    EXPECT_FALSE((GazeboActiveRecordingState{true, QString(), at}).isAffirmative());
    EXPECT_FALSE((GazeboActiveRecordingState{true, QStringLiteral("s1"), std::nullopt}).isAffirmative());
    EXPECT_FALSE((GazeboActiveRecordingState{false, QStringLiteral("s1"), at}).isAffirmative());
    EXPECT_FALSE(GazeboActiveRecordingState::inactive().isAffirmative());
}

} // namespace
