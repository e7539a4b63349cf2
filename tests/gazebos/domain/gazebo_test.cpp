/*
 * Checks how a gazebo is read from JSON, written back, given a new recording state and put in
 * order. Most reading tests start from `validGazebo`, let `with` change a few members, and pass
 * the result to `Gazebo::fromJson`, directly or through `refusalOf`, which turns a refusal into
 * its text. Refusals and accepted range edges sit in two tables that mirror each other, so a
 * changed limit needs an edit in both. Values the reader does not recognise are a third outcome:
 * they are read as unknown or dropped, and reported through a callback.
 */
#include "core/json/json.h"
#include "features/gazebos/domain/gazebo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

using namespace quillora;

namespace {

// Must stay equal to the id written inside `validGazebo`, since the read test compares the two.
constexpr const char *kId = "0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b";
constexpr const char *kChatId = "6f1c2d3e-4b5a-4c6d-9e8f-7a6b5c4d3e2f";

// The screen-sharing and recording members are left out so that the read test can check their
// defaults. `createdAt` has microseconds and `updatedAt` has no fraction, which covers both forms
// of time.
Json validGazebo()
{
    return parseJson(R"({
        "id": "0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b",
        "chatId": null,
        "title": "Планёрка",
        "description": null,
        "position": 5,
        "maxParticipants": 10,
        "videoEnabled": true,
        "accessType": "public",
        "kind": "persistent",
        "status": "active",
        "expiresAt": null,
        "createdAt": "2026-01-02T03:04:05.123456Z",
        "updatedAt": "2026-01-02T03:04:05Z"
    })");
}

// Applies the change at once to a fresh object, so the table rows are independent and a lambda may
// capture locals by reference.
Json with(std::function<void(Json &)> change)
{
    Json json = validGazebo();
    change(json);
    return json;
}

// `piece` (UTF-8) repeated `times` times: lengths are counted in UTF-16 code units, so a
// Cyrillic letter counts 1 and an emoji 2, however many bytes they take.
std::string repeated(const char *piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// The "<accepted>" marker matches no refusal text in the table, so a reply that is wrongly
// accepted shows up as a plain mismatch. Exceptions other than FormatException pass through and
// fail the test.
QString refusalOf(const Json &json)
{
    try {
        Gazebo::fromJson(json);
    } catch (const FormatException &e) {
        return e.message();
    }
    return QStringLiteral("<accepted>");
}

// Has no `endedAt`, which the reader accepts and the writer later puts out as null. `status` and
// `availability` are left to the caller because they decide whether the session is recognised.
Json session(const char *id, const char *status, const char *availability)
{
    Json json = Json::object();
    json["id"] = id;
    json["status"] = status;
    json["availability"] = availability;
    json["startedAt"] = "2026-01-02T03:00:00Z";
    return json;
}

} // namespace

// Reading stops at the first broken rule, so a row with two faults pins the order of the checks
// and not just their texts.
TEST(GazeboFromJson, RefusesWithTheTextOfTheFirstBrokenRule)
{
    // One unit above the limit of 80 that the title, id and enumeration texts share. For the id it
    // also shows that length is checked before the UUID form: this text breaks both rules, and the
    // refusal is "gazebo.id".
    const std::string longText(81, 'x');
    struct Case {
        const char *name;
        Json json;
        const char *message;
    };
    // A null `chatId` or `expiresAt` is fine, but the key itself must be present. A position of
    // 5.0 is refused although it is a whole number, because the JSON type counts and not just the
    // value. The rows ending in a line break matter because `$` in many regular expression engines
    // also matches just before a final line break, so a loosely anchored pattern would let "1\n"
    // through.
    const Case cases[] = {
        {"not an object", Json::array(), "gazebo fields"},
        {"expiresAt key missing", with([](Json &j) { j.erase("expiresAt"); }), "gazebo fields"},
        {"chatId key missing", with([](Json &j) { j.erase("chatId"); }), "gazebo fields"},
        {"empty accessType", with([](Json &j) { j["accessType"] = ""; }), "gazebo.accessType"},
        {"long accessType", with([&](Json &j) { j["accessType"] = longText; }), "gazebo.accessType"},
        {"numeric accessType", with([](Json &j) { j["accessType"] = 1; }), "gazebo.accessType"},
        {"null kind", with([](Json &j) { j["kind"] = nullptr; }), "gazebo.kind"},
        {"numeric status", with([](Json &j) { j["status"] = 1; }), "gazebo.status"},
        {"text videoEnabled", with([](Json &j) { j["videoEnabled"] = "true"; }), "gazebo.videoEnabled"},
        {"null videoEnabled", with([](Json &j) { j["videoEnabled"] = nullptr; }), "gazebo.videoEnabled"},
        {"numeric screenSharingEnabled", with([](Json &j) { j["screenSharingEnabled"] = 1; }),
         "gazebo.screenSharingEnabled"},
        {"text recordingEnabled", with([](Json &j) { j["recordingEnabled"] = "no"; }),
         "gazebo.recordingEnabled"},
        {"numeric revision", with([](Json &j) { j["recordingStateRevision"] = 5; }),
         "gazebo.recordingStateRevision"},
        {"revision with leading zero", with([](Json &j) { j["recordingStateRevision"] = "05"; }),
         "gazebo.recordingStateRevision"},
        {"negative revision", with([](Json &j) { j["recordingStateRevision"] = "-1"; }),
         "gazebo.recordingStateRevision"},
        {"revision with line break", with([](Json &j) { j["recordingStateRevision"] = "1\n"; }),
         "gazebo.recordingStateRevision"},
        {"session not an object", with([](Json &j) { j["activeRecordingSession"] = Json::array(); }),
         "gazebo.activeRecordingSession"},
        {"recognised session with empty id",
         with([](Json &j) { j["activeRecordingSession"] = session("", "grace", "ready"); }),
         "gazebo.activeRecordingSession"},
        {"recognised session without startedAt", with([](Json &j) {
             // Both `status` and `availability` are recognised here, so a missing `startedAt`
             // refuses the whole gazebo. A session with an unrecognised value in either is dropped
             // instead, as the read test shows.
             j["activeRecordingSession"] = session("s1", "active", "pending");
             j["activeRecordingSession"].erase("startedAt");
         }),
         "gazebo.activeRecordingSession"},
        {"empty id", with([](Json &j) { j["id"] = ""; }), "gazebo.id"},
        {"long id", with([&](Json &j) { j["id"] = longText; }), "gazebo.id"},
        {"numeric chatId", with([](Json &j) { j["chatId"] = 7; }), "gazebo.chatId"},
        {"version digit 0", with([](Json &j) { j["id"] = "0190a1b2-c3d4-0e5f-8a9b-0c1d2e3f4a5b"; }),
         "gazebo UUID"},
        {"version digit 9", with([](Json &j) { j["id"] = "0190a1b2-c3d4-9e5f-8a9b-0c1d2e3f4a5b"; }),
         "gazebo UUID"},
        {"variant c", with([](Json &j) { j["id"] = "0190a1b2-c3d4-7e5f-ca9b-0c1d2e3f4a5b"; }),
         "gazebo UUID"},
        {"id with trailing line break",
         with([](Json &j) { j["id"] = "0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b\n"; }), "gazebo UUID"},
        {"chatId not a UUID", with([](Json &j) { j["chatId"] = "chat-1"; }), "gazebo UUID"},
        {"empty title", with([](Json &j) { j["title"] = ""; }), "gazebo.title"},
        {"long title", with([&](Json &j) { j["title"] = longText; }), "gazebo.title"},
        {"long description", with([](Json &j) { j["description"] = std::string(501, 'd'); }),
         "gazebo.description"},
        {"numeric description", with([](Json &j) { j["description"] = 3; }), "gazebo.description"},
        {"position 10001", with([](Json &j) { j["position"] = 10001; }), "gazebo.position"},
        {"position -1", with([](Json &j) { j["position"] = -1; }), "gazebo.position"},
        {"position with fraction", with([](Json &j) { j["position"] = 5.0; }), "gazebo.position"},
        {"maxParticipants 1", with([](Json &j) { j["maxParticipants"] = 1; }),
         "gazebo.maxParticipants"},
        {"maxParticipants 501", with([](Json &j) { j["maxParticipants"] = 501; }),
         "gazebo.maxParticipants"},
        {"expiresAt unreadable", with([](Json &j) { j["expiresAt"] = "soon"; }), "gazebo.expiresAt"},
        {"createdAt without zone", with([](Json &j) { j["createdAt"] = "2026-01-02T03:04:05"; }),
         "gazebo.createdAt"},
        {"createdAt date only", with([](Json &j) { j["createdAt"] = "2026-01-02"; }),
         "gazebo.createdAt"},
        {"createdAt impossible month", with([](Json &j) { j["createdAt"] = "2026-13-02T03:04:05Z"; }),
         "gazebo.createdAt"},
        {"createdAt with line break", with([](Json &j) { j["createdAt"] = "2026-01-02T03:04:05Z\n"; }),
         "gazebo.createdAt"},
        {"updatedAt offset without colon",
         with([](Json &j) { j["updatedAt"] = "2026-01-02T03:04:05+0500"; }), "gazebo.updatedAt"},
        {"41 emoji title (82 units)", with([](Json &j) { j["title"] = repeated("😀", 41); }),
         "gazebo.title"},
        {"81 Cyrillic letters of title", with([](Json &j) { j["title"] = repeated("ж", 81); }),
         "gazebo.title"},
        {"251 emoji description (502 units)",
         with([](Json &j) { j["description"] = repeated("🎉", 251); }), "gazebo.description"},
        {"41 emoji kind (82 units)", with([](Json &j) { j["kind"] = repeated("🔥", 41); }),
         "gazebo.kind"},
        {"updatedAt lower-case z", with([](Json &j) { j["updatedAt"] = "2026-01-02T03:04:05z"; }),
         "gazebo.updatedAt"},
        // The steps run in a fixed order: enumerations before the id, the UUID before the title.
        {"bad kind and bad id", with([](Json &j) { j["kind"] = ""; j["id"] = ""; }), "gazebo.kind"},
        {"bad UUID and bad title", with([](Json &j) { j["chatId"] = "x"; j["title"] = ""; }),
         "gazebo UUID"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusalOf(c.json), c.message);
    }
}

// These rows lie just inside the limits that the refusal table crosses: position 0 and 10000
// against -1 and 10001, participants 2 and 500 against 1 and 501.
TEST(GazeboFromJson, AcceptsTheEdgesOfEveryRange)
{
    struct Case {
        const char *name;
        Json json;
    };
    // The thirty-digit revision does not fit a 64-bit integer, so the revision has to be handled
    // as text. An empty description is allowed, unlike an empty title. The upper-case id also has
    // B as its variant digit, where the refusal table has c.
    const Case cases[] = {
        {"position 0, maxParticipants 500",
         with([](Json &j) { j["position"] = 0; j["maxParticipants"] = 500; })},
        {"position 10000, maxParticipants 2",
         with([](Json &j) { j["position"] = 10000; j["maxParticipants"] = 2; })},
        {"upper-case id", with([](Json &j) { j["id"] = "0190A1B2-C3D4-7E5F-BA9B-0C1D2E3F4A5B"; })},
        {"80-unit title", with([](Json &j) { j["title"] = std::string(80, 't'); })},
        {"80 Cyrillic letters of title", with([](Json &j) { j["title"] = repeated("ж", 80); })},
        {"40 emoji title (80 units)", with([](Json &j) { j["title"] = repeated("😀", 40); })},
        {"250 emoji description (500 units)",
         with([](Json &j) { j["description"] = repeated("🎉", 250); })},
        {"empty description", with([](Json &j) { j["description"] = ""; })},
        {"500-unit description", with([](Json &j) { j["description"] = std::string(500, 'd'); })},
        {"thirty-digit revision",
         with([](Json &j) { j["recordingStateRevision"] = "123456789012345678901234567890"; })},
        {"revision 0", with([](Json &j) { j["recordingStateRevision"] = "0"; })},
        {"null optional members", with([](Json &j) {
             // For these four members null means the same as a missing key. `videoEnabled` is
             // stricter: null there is refused.
             j["screenSharingEnabled"] = nullptr;
             j["recordingEnabled"] = nullptr;
             j["recordingStateRevision"] = nullptr;
             j["activeRecordingSession"] = nullptr;
         })},
        {"expiry with offset", with([](Json &j) { j["expiresAt"] = "2026-01-02T08:04:05+05:00"; })},
        {"microseconds with a negative offset",
         with([](Json &j) { j["updatedAt"] = "2026-01-01T22:04:05.000001-05:00"; })},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusalOf(c.json), "<accepted>");
    }
}

TEST(GazeboFromJson, ReadsValuesAndReportsWhatItDoesNotKnow)
{
    // Shared by both reporters below, so it has to be cleared before lines from a new read are
    // compared.
    QStringList lines;
    const Gazebo::Diagnostics collect = [&](const QString &line) { lines << line; };

    const Gazebo plain = Gazebo::fromJson(validGazebo(), collect);
    // Missing optional members are normal and must not be reported.
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(plain.id, kId);
    EXPECT_FALSE(plain.chatId);
    EXPECT_EQ(plain.title, QStringLiteral("Планёрка"));
    EXPECT_FALSE(plain.description);
    EXPECT_EQ(plain.position, 5);
    EXPECT_EQ(plain.maxParticipants, 10);
    EXPECT_TRUE(plain.videoEnabled);
    EXPECT_FALSE(plain.screenSharingEnabled);
    EXPECT_FALSE(plain.recordingEnabled);
    // A missing revision reads as the text "0", not as an empty string.
    EXPECT_EQ(plain.recordingStateRevision, "0");
    EXPECT_FALSE(plain.activeRecordingSession);
    EXPECT_EQ(plain.accessType, GazeboAccessType::publicAccess);
    EXPECT_EQ(plain.kind, GazeboKind::persistent);
    EXPECT_EQ(plain.status, GazeboStatus::active);
    EXPECT_FALSE(plain.expiresAt);
    EXPECT_EQ(plain.createdAt.micros, 1'767'323'045'123'456);

    // 08:04:05 at +05:00 is 03:04:05 UTC, so this must equal the time read from the plain gazebo,
    // down to the microsecond.
    const Gazebo offset = Gazebo::fromJson(with([](Json &j) {
        j["createdAt"] = "2026-01-02T08:04:05.123456+05:00";
        j["chatId"] = kChatId;
    }));
    EXPECT_EQ(offset.createdAt, plain.createdAt);
    // 22:04:05 on 1 January at -05:00 is five hours later in UTC, which crosses midnight to
    // 03:04:05 on 2 January. The single microsecond must survive both reading and formatting.
    const Gazebo west = Gazebo::fromJson(
        with([](Json &j) { j["updatedAt"] = "2026-01-01T22:04:05.000001-05:00"; }));
    EXPECT_EQ(formatIso8601(west.updatedAt), "2026-01-02T03:04:05.000001Z");
    EXPECT_EQ(offset.chatId, kChatId);

    // Unrecognised enumeration texts become `unknown` instead of a refusal, and even the literal
    // text "unknown" is reported as unrecognised. The session is dropped because "ended" is not a
    // status the reader keeps.
    const Gazebo odd = Gazebo::fromJson(with([](Json &j) {
        j["accessType"] = "guests";
        j["kind"] = "unknown";
        j["status"] = "archived";
        j["extra"] = 1;
        j["another"] = Json::object();
        j["activeRecordingSession"] = session("s1", "ended", "ready");
    }), [&](const QString &line) {
        // The line is stored before the throw, so the list checked below still fills up and shows
        // that reading went on after each failed report.
        lines << line;
        throw std::runtime_error("a failing reporter does not stop the read");
    });
    EXPECT_EQ(odd.accessType, GazeboAccessType::unknown);
    EXPECT_EQ(odd.kind, GazeboKind::unknown);
    EXPECT_EQ(odd.status, GazeboStatus::unknown);
    EXPECT_FALSE(odd.activeRecordingSession);
    // The order is part of the check. The two extra keys come first as one count, without their
    // names, and the fields follow one line apiece.
    EXPECT_EQ(lines, QStringList({"event=model_unknown additionalFields=2",
                                  "event=model_unknown field=accessType",
                                  "event=model_unknown field=kind",
                                  "event=model_unknown field=status",
                                  "event=model_unknown field=activeRecordingSession"}));
    // The writer puts out "unknown", not the "guests" that was read, so an unrecognised text does
    // not survive a round trip.
    EXPECT_EQ(odd.toJson()["accessType"], "unknown");

    // Without this the five lines of the previous read would still be in the list and the next
    // comparison would fail.
    lines.clear();
    // "grace" is a recognised status, so the unrecognised availability alone is enough to drop the
    // session.
    const Gazebo unknownAvailability = Gazebo::fromJson(
        with([](Json &j) { j["activeRecordingSession"] = session("s1", "grace", "archived"); }),
        collect);
    EXPECT_FALSE(unknownAvailability.activeRecordingSession);
    EXPECT_EQ(lines, QStringList({"event=model_unknown field=activeRecordingSession"}));

    const Gazebo recording = Gazebo::fromJson(
        with([](Json &j) { j["activeRecordingSession"] = session("s1", "grace", "partial"); }));
    // The lines below dereference the optional, so the test must end here if the session is
    // absent.
    ASSERT_TRUE(recording.activeRecordingSession);
    EXPECT_EQ(recording.activeRecordingSession->id, "s1");
    EXPECT_EQ(recording.activeRecordingSession->status, "grace");
    EXPECT_EQ(recording.activeRecordingSession->availability, "partial");
    EXPECT_EQ(recording.activeRecordingSession->startedAt.micros, 1'767'322'800'000'000);
}

TEST(GazeboToJson, WritesTheFixedOrderAndReadsBack)
{
    // Gives the optional members values other than their defaults, so that they appear in the
    // output and their place in the order can be checked.
    const Gazebo gazebo = Gazebo::fromJson(with([](Json &j) {
        j["chatId"] = kChatId;
        j["description"] = "Еженедельная";
        j["screenSharingEnabled"] = true;
        j["recordingEnabled"] = true;
        j["recordingStateRevision"] = "42";
        j["activeRecordingSession"] = session("s1", "active", "ready");
        j["accessType"] = "link";
        j["kind"] = "instant";
        j["status"] = "disabled";
        j["expiresAt"] = "2026-01-03T00:00:00Z";
    }));
    // Comparing the compact text also pins the order of the keys, which comparing parsed objects
    // might miss. Times are written in UTC with at least three decimals: "03:04:05Z" becomes
    // "03:04:05.000Z", while .123456 keeps its six digits. The session gets an `endedAt` of null
    // although the input had none.
    EXPECT_EQ(writeCompact(gazebo.toJson()),
              std::string(R"({"id":"0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b",)"
                          R"("chatId":"6f1c2d3e-4b5a-4c6d-9e8f-7a6b5c4d3e2f","title":"Планёрка",)"
                          R"("description":"Еженедельная","position":5,"maxParticipants":10,)"
                          R"("videoEnabled":true,"screenSharingEnabled":true,"recordingEnabled":true,)"
                          R"("recordingStateRevision":"42","activeRecordingSession":{"id":"s1",)"
                          R"("status":"active","availability":"ready",)"
                          R"("startedAt":"2026-01-02T03:00:00.000Z","endedAt":null},)"
                          R"("accessType":"link","kind":"instant","status":"disabled",)"
                          R"("expiresAt":"2026-01-03T00:00:00.000Z",)"
                          R"("createdAt":"2026-01-02T03:04:05.123456Z",)"
                          R"("updatedAt":"2026-01-02T03:04:05.000Z"})"));
    // The text form may differ from the input, but the value may not: reading the output must give
    // an equal gazebo.
    EXPECT_EQ(Gazebo::fromJson(gazebo.toJson()), gazebo);

    // The cache writes without the session; it reads back without one.
    const Json cached = gazebo.toJson(false);
    EXPECT_FALSE(cached.contains("activeRecordingSession"));
    // Leaving out the session does not reset the revision, which is still "42" after the read.
    EXPECT_EQ(Gazebo::fromJson(cached), gazebo.withRecordingState(std::nullopt, "42"));

    // A false screen-sharing flag is left out and reads back as false.
    const Gazebo plain = Gazebo::fromJson(validGazebo());
    EXPECT_FALSE(plain.toJson().contains("screenSharingEnabled"));
    EXPECT_EQ(Gazebo::fromJson(plain.toJson()), plain);
}

// The call returns a changed copy and leaves `gazebo` as it was, which the last check relies on.
TEST(GazeboWithRecordingState, ReplacesOnlyTheSessionAndRevision)
{
    const Gazebo gazebo = Gazebo::fromJson(validGazebo());
    const ActiveRecordingSession recording{"s9", "active", "pending", Instant::fromMillis(5)};
    const Gazebo changed = gazebo.withRecordingState(recording, "7");
    EXPECT_EQ(changed.activeRecordingSession, recording);
    EXPECT_EQ(changed.recordingStateRevision, "7");
    // `gazebo` started with no session and revision "0". Putting those two back must give an equal
    // object, which would fail if another compared field had been altered on the way.
    EXPECT_EQ(changed.withRecordingState(std::nullopt, "0"), gazebo);
}

TEST(GazeboCompare, PositionThenLowerCasedTitleThenId)
{
    // Fills in just the three fields that decide the order; the rest keep the values of a
    // default-constructed gazebo.
    const auto make = [](qint64 position, const char *title, const char *id) {
        Gazebo gazebo;
        gazebo.position = position;
        gazebo.title = QString::fromUtf8(title);
        gazebo.id = QString::fromLatin1(id);
        return gazebo;
    };
    // The "a" row has the lowest id and an early title but position 2, so it must come last.
    // "Альфа" and "АЛЬФА" are equal once lower-cased, so their ids decide, and they are listed as
    // e, d to make the sort swap them. Lower-casing also matters for "Чай" and "бета": by raw code
    // units the capital Ч would come first.
    std::vector<Gazebo> gazebos = {
        make(2, "альфа", "a"),
        make(1, "Чай", "b"),
        make(1, "бета", "c"),
        make(1, "Альфа", "e"),
        make(1, "АЛЬФА", "d"),
    };
    // std::sort needs a strict ordering, so the result is tested with `< 0`; `<= 0` would call
    // equal elements less than each other, which is undefined behaviour. The sort is not stable
    // either, so ties must be settled inside `compare`.
    std::sort(gazebos.begin(), gazebos.end(),
              [](const Gazebo &a, const Gazebo &b) { return Gazebo::compare(a, b) < 0; });
    QStringList ids;
    for (const auto &gazebo : gazebos)
        ids << gazebo.id;
    EXPECT_EQ(ids, QStringList({"d", "e", "c", "b", "a"}));
    // An element compared with itself must give exactly 0, or the `< 0` test above could place it
    // before itself.
    EXPECT_EQ(Gazebo::compare(gazebos[0], gazebos[0]), 0);
}
