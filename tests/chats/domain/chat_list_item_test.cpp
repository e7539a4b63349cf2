/*
 * Checks how a chat row is read from JSON, changed by copying and put in order. fromJson fills
 * typed fields and also keeps the object it read, so members it does not model survive being
 * written back. Some wrong values fail the whole row, with a FormatException or a TypeError, while
 * others fall back to a default. copyWith returns a changed copy and carries draft changes into
 * the kept object, so a row reread from it comes out equal. Most cases start from one full sample
 * row and alter a single member of it.
 */
#include "features/chats/domain/chat_list_item.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace quillora;

namespace {

// The sample the other cases are cut from, so a change here shifts the expected values below.
// lastActivityAt has an offset and microseconds on purpose, and futureMember is a member the row
// type has no field for.
const char *kFullRow = R"({
    "id": "c1",
    "type": "group",
    "accessType": "private",
    "title": "Команда",
    "pinned": true,
    "muted": true,
    "archived": false,
    "lastActivityAt": "2026-01-02T08:04:05.123456+05:00",
    "unreadCount": 4,
    "mentionCount": 1,
    "avatarUrl": "/v1/files/a.png",
    "lastMessage": {"id": "m9", "senderId": "u1", "senderName": "Аня", "preview": "Привет",
                    "receipt": "delivered", "createdAt": "2026-01-02T03:04:05Z", "sequence": 90,
                    "senderGuest": false},
    "gazebo": {"id": "0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b", "chatId": null, "title": "Созвон",
               "description": null, "position": 1, "maxParticipants": 10, "videoEnabled": true,
               "accessType": "private", "kind": "persistent", "status": "active",
               "expiresAt": null, "createdAt": "2026-01-01T00:00:00Z",
               "updatedAt": "2026-01-01T00:00:00Z"},
    "lastSequence": 90,
    "lastReadSequence": 86,
    "muteUntil": "2026-02-01T00:00:00Z",
    "notificationPreference": "mentions",
    "preferencesVersion": 3,
    "draftRevision": 7,
    "draft": {"revision": 7, "text": "черновик", "replyToMessageId": "m5",
              "updatedAt": "2026-01-02T03:00:00Z"},
    "draftSpentRevision": 6,
    "futureMember": {"kept": [1, 2]}
})";

// Parses afresh on each call, so a test that alters its copy does not affect another.
Json fullRow()
{
    return parseJson(kFullRow);
}

// Returns `base` with one change applied. The text is parsed anew each time, so cases stay
// independent. The thread test passes its own base in place of the full row.
Json with(std::function<void(Json &)> change, const char *base = kFullRow)
{
    Json json = parseJson(base);
    change(json);
    return json;
}

// Without a time the member is left out altogether, and fromJson then gives the row the default
// Instant{}, which sorts as the oldest.
ChatListItem row(const char *id, bool pinned, std::optional<qint64> activityMillis)
{
    Json json = Json::object();
    json["id"] = id;
    json["pinned"] = pinned;
    if (activityMillis)
        json["lastActivityAt"] = toStd(formatIso8601(Instant::fromMillis(*activityMillis)));
    return ChatListItem::fromJson(json);
}

// Sorts a copy of the rows with a three-way order and returns just the ids, so a mismatch prints
// as a short list.
QStringList idsOf(std::vector<ChatListItem> rows, int (*order)(const ChatListItem &,
                                                              const ChatListItem &))
{
    // std::sort wants a yes/no "comes before", so a negative result stands for true. The sort is
    // not stable: rows with equal times get a fixed place only because the order itself settles
    // ties by id.
    std::sort(rows.begin(), rows.end(),
              [order](const ChatListItem &a, const ChatListItem &b) { return order(a, b) < 0; });
    QStringList ids;
    for (const auto &item : rows)
        ids << item.id;
    return ids;
}

} // namespace

TEST(ChatListItemFromJson, ReadsEveryFieldAndKeepsTheRawMap)
{
    const ChatListItem item = ChatListItem::fromJson(fullRow());
    EXPECT_EQ(item.id, "c1");
    EXPECT_EQ(item.kind, ChatKind::group);
    EXPECT_EQ(item.accessType, "private");
    EXPECT_EQ(item.title, QStringLiteral("Команда"));
    EXPECT_TRUE(item.pinned);
    EXPECT_TRUE(item.muted);
    EXPECT_FALSE(item.archived);
    // 08:04:05.123456 at +05:00 is 03:04:05.123456 UTC, that is 1767323045 s after the epoch plus
    // 123456 µs. Dropping the offset or rounding to milliseconds would show here.
    EXPECT_EQ(item.lastActivityAt.micros, 1'767'323'045'123'456);
    EXPECT_EQ(item.unreadCount, 4);
    EXPECT_EQ(item.mentionCount, 1);
    EXPECT_EQ(item.avatarUrl, "/v1/files/a.png");
    ASSERT_TRUE(item.lastMessage);
    EXPECT_EQ(*item.lastMessage, (ChatLastMessage{"m9", "u1", QStringLiteral("Аня"),
                                                  QStringLiteral("Привет"),
                                                  ChatListReceipt::delivered}));
    ASSERT_TRUE(item.gazebo);
    EXPECT_EQ(item.gazebo->title, QStringLiteral("Созвон"));
    EXPECT_EQ(item.lastSequence, 90);
    EXPECT_EQ(item.lastReadSequence, 86);
    EXPECT_EQ(item.muteUntil, parseIso8601("2026-02-01T00:00:00Z"));
    EXPECT_EQ(item.notificationPreference, "mentions");
    EXPECT_EQ(item.preferencesVersion, 3);
    EXPECT_EQ(item.draftRevision, 7);
    ASSERT_TRUE(item.draft);
    EXPECT_EQ(*item.draft, (ChatDraft{7, QStringLiteral("черновик"), QStringLiteral("m5"),
                                      parseIso8601("2026-01-02T03:00:00Z")}));

    // The raw map is the object as read: order and unmodelled members survive.
    EXPECT_EQ(writeCompact(item.toJson()), writeCompact(fullRow()));
    // Reading the written form again gives an equal row, which is what lets a row be stored as
    // JSON and restored.
    EXPECT_EQ(ChatListItem::fromJson(item.toJson()), item);

    EXPECT_EQ(item.toString(), QStringLiteral("ChatListItem(c1, Команда)"));
    // The text form gives the length of the draft, 8 for "черновик", and not what the user typed.
    EXPECT_EQ(item.draft->toString(), "ChatDraft(rev 7, 8 chars)");
}

TEST(ChatListItemFromJson, DefaultsOfAMinimalRow)
{
    // The id alone is enough for a valid row; an absent member is never an error beyond that.
    const ChatListItem item = ChatListItem::fromJson(parseJson(R"({"id":"c2"})"));
    EXPECT_EQ(item.kind, ChatKind::unknown);
    EXPECT_FALSE(item.accessType);
    EXPECT_EQ(item.title, "");
    EXPECT_FALSE(item.pinned || item.muted || item.archived);
    // The time is not optional, so "no activity" is the default Instant.
    EXPECT_EQ(item.lastActivityAt, Instant{});
    EXPECT_EQ(item.unreadCount, 0);
    EXPECT_FALSE(item.lastMessage || item.gazebo || item.draft || item.muteUntil);
    EXPECT_FALSE(item.lastSequence || item.lastReadSequence);
    EXPECT_EQ(item.notificationPreference, "all");
    EXPECT_EQ(item.preferencesVersion, 0);
    EXPECT_EQ(item.draftRevision, 0);
}

TEST(ChatListItemFromJson, FormatAndTypeFailures)
{
    // The two ways a row is refused: `format` for a missing id or a time that cannot be parsed,
    // `type` for a member whose JSON type is wrong.
    enum Outcome { format, type };
    struct Case {
        const char *name;
        Json json;
        Outcome outcome;
        const char *message = nullptr;
    };
    const char *noId = "chat list item without an id";
    // A bad id counts as a format failure even when it is a number. A time fails only as
    // unreadable text, and 30 February is unreadable although it has the right shape. Integers are
    // strict about the JSON type: 7.0 is a real and is refused, whole as it is. A bad member
    // inside lastMessage or draft fails the whole row.
    const Case cases[] = {
        {"id absent", with([](Json &j) { j.erase("id"); }), format, noId},
        {"id null", with([](Json &j) { j["id"] = nullptr; }), format, noId},
        {"id empty", with([](Json &j) { j["id"] = ""; }), format, noId},
        {"id a number", with([](Json &j) { j["id"] = 5; }), format, noId},
        {"not an object", Json::array(), format, noId},
        {"unreadable lastActivityAt", with([](Json &j) { j["lastActivityAt"] = "yesterday"; }), format},
        {"unreadable muteUntil", with([](Json &j) { j["muteUntil"] = "2026-02-30T00:00:00Z"; }), format},
        {"unreadable lastMessage.createdAt", with([](Json &j) { j["lastMessage"]["createdAt"] = "x"; }),
         format},
        {"unreadable draft.updatedAt", with([](Json &j) { j["draft"]["updatedAt"] = "x"; }), format},
        {"accessType a number", with([](Json &j) { j["accessType"] = 1; }), type},
        {"title a number", with([](Json &j) { j["title"] = 1; }), type},
        {"pinned a text", with([](Json &j) { j["pinned"] = "true"; }), type},
        {"muted a number", with([](Json &j) { j["muted"] = 1; }), type},
        {"archived a text", with([](Json &j) { j["archived"] = "no"; }), type},
        {"avatarUrl an object", with([](Json &j) { j["avatarUrl"] = Json::object(); }), type},
        {"lastSequence a text", with([](Json &j) { j["lastSequence"] = "90"; }), type},
        {"lastReadSequence a real", with([](Json &j) { j["lastReadSequence"] = 86.5; }), type},
        {"notificationPreference a list",
         with([](Json &j) { j["notificationPreference"] = Json::array(); }), type},
        {"preferencesVersion a text", with([](Json &j) { j["preferencesVersion"] = "3"; }), type},
        {"draftRevision a real", with([](Json &j) { j["draftRevision"] = 7.0; }), type},
        {"lastMessage.senderId a number", with([](Json &j) { j["lastMessage"]["senderId"] = 1; }), type},
        {"lastMessage.senderName a number", with([](Json &j) { j["lastMessage"]["senderName"] = 1; }),
         type},
        {"lastMessage.preview an object",
         with([](Json &j) { j["lastMessage"]["preview"] = Json::object(); }), type},
        {"lastMessage.sequence a text", with([](Json &j) { j["lastMessage"]["sequence"] = "90"; }), type},
        {"draft.replyToMessageId a number",
         with([](Json &j) { j["draft"]["replyToMessageId"] = 5; }), type},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Reaching the next line means the row was accepted, which is wrong for each case in
            // the table.
            ChatListItem::fromJson(c.json);
            ADD_FAILURE() << "accepted";
        } catch (const FormatException &e) {
            // Which handler runs shows the kind of failure, and the case says which was expected.
            // An exception of another kind is caught by neither and fails the test.
            EXPECT_EQ(c.outcome, format) << e.what();
            // Only the id cases fix the message; the others leave it null and check the kind
            // alone.
            if (c.message) {
                EXPECT_EQ(e.message(), c.message);
            }
        } catch (const TypeError &e) {
            EXPECT_EQ(c.outcome, type) << e.what();
        }
    }
}

TEST(ChatListItemFromJson, LenientMembers)
{
    // Counters never fail a row. Negative, fractional, text and null values all read as 0, and "4"
    // is not converted. lastSequence is stricter: there a text is a TypeError.
    for (const Json &count : {Json(-3), Json(2.5), Json("4"), Json(nullptr)}) {
        const auto item = ChatListItem::fromJson(with([&](Json &j) {
            j["unreadCount"] = count;
            j["mentionCount"] = count;
        }));
        EXPECT_EQ(item.unreadCount, 0) << count.dump();
        EXPECT_EQ(item.mentionCount, 0) << count.dump();
    }

    // Each case reads an altered row that must be accepted and then checks the one part it
    // touched.
    struct Case {
        const char *name;
        Json json;
        std::function<void(const ChatListItem &)> check;
    };
    // A time given as a number is treated as absent, while unreadable text in the same member
    // fails the row. A lastMessage without a text id, a malformed gazebo and a draft without text
    // are dropped whole, and the rest of the row stays. An empty draft text is still a draft, so
    // absent and "" must not be confused.
    const Case cases[] = {
        {"unknown type", with([](Json &j) { j["type"] = "bot"; }),
         [](const ChatListItem &i) { EXPECT_EQ(i.kind, ChatKind::unknown); }},
        {"numeric type", with([](Json &j) { j["type"] = 2; }),
         [](const ChatListItem &i) { EXPECT_EQ(i.kind, ChatKind::unknown); }},
        {"numeric lastActivityAt", with([](Json &j) { j["lastActivityAt"] = 1700000000; }),
         [](const ChatListItem &i) { EXPECT_EQ(i.lastActivityAt, Instant{}); }},
        {"numeric muteUntil", with([](Json &j) { j["muteUntil"] = 5; }),
         [](const ChatListItem &i) { EXPECT_FALSE(i.muteUntil); }},
        {"lastMessage a text", with([](Json &j) { j["lastMessage"] = "m9"; }),
         [](const ChatListItem &i) { EXPECT_FALSE(i.lastMessage); }},
        {"lastMessage without id", with([](Json &j) { j["lastMessage"].erase("id"); }),
         [](const ChatListItem &i) { EXPECT_FALSE(i.lastMessage); }},
        {"lastMessage with numeric id", with([](Json &j) { j["lastMessage"]["id"] = 9; }),
         [](const ChatListItem &i) { EXPECT_FALSE(i.lastMessage); }},
        {"unknown receipt", with([](Json &j) { j["lastMessage"]["receipt"] = "seen"; }),
         [](const ChatListItem &i) { EXPECT_FALSE(i.lastMessage->receipt); }},
        {"null sender and preview", with([](Json &j) {
             j["lastMessage"]["senderId"] = nullptr;
             j["lastMessage"]["senderName"] = nullptr;
             j["lastMessage"]["preview"] = nullptr;
             // A numeric time is ignored, unlike the text "x" in the table of failures, so the
             // message itself is kept.
             j["lastMessage"]["createdAt"] = 5;
         }),
         [](const ChatListItem &i) {
             // A null sender id and preview become empty texts, but the sender's name stays
             // absent.
             EXPECT_EQ(i.lastMessage->senderId, "");
             EXPECT_FALSE(i.lastMessage->senderName);
             EXPECT_EQ(i.lastMessage->preview, "");
         }},
        {"gazebo a text", with([](Json &j) { j["gazebo"] = "g"; }),
         [](const ChatListItem &i) { EXPECT_FALSE(i.gazebo); }},
        {"malformed gazebo", with([](Json &j) { j["gazebo"]["title"] = 5; }),
         [](const ChatListItem &i) { EXPECT_FALSE(i.gazebo); EXPECT_EQ(i.id, "c1"); }},
        {"draft without text", with([](Json &j) { j["draft"].erase("text"); }),
         [](const ChatListItem &i) { EXPECT_FALSE(i.draft); }},
        {"draft a text", with([](Json &j) { j["draft"] = "черновик"; }),
         [](const ChatListItem &i) { EXPECT_FALSE(i.draft); }},
        {"draft revision a text", with([](Json &j) { j["draft"]["revision"] = "7"; }),
         [](const ChatListItem &i) { EXPECT_EQ(i.draft->revision, 0); }},
        {"draft with empty text", with([](Json &j) { j["draft"]["text"] = ""; }),
         [](const ChatListItem &i) { ASSERT_TRUE(i.draft); EXPECT_EQ(i.draft->text, ""); }},
        {"draft with numeric updatedAt", with([](Json &j) { j["draft"]["updatedAt"] = 5; }),
         [](const ChatListItem &i) { EXPECT_FALSE(i.draft->updatedAt); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.check(ChatListItem::fromJson(c.json));
    }
}

TEST(ChatListItem, ExternalChatsAndTheirHost)
{
    struct Case {
        const char *raw;
        bool external;
        std::optional<QString> host;
    };
    // Only a JSON true makes a chat external, and the host is given for external chats alone, so
    // the last row has none although its name is readable. A name of blanks and a byte order mark
    // is empty once trimmed and counts as missing. The escapes sit in a raw literal, so the JSON
    // parser decodes them, not the compiler.
    const Case cases[] = {
        {R"({"id":"c","external":true,"hostWorkspace":{"name":"Партнёры"}})", true,
         QStringLiteral("Партнёры")},
        {R"({"id":"c","external":"true","hostWorkspace":{"name":"Партнёры"}})", false, std::nullopt},
        {R"({"id":"c","external":true,"hostWorkspace":{"name":" \t\uFEFF"}})", true, std::nullopt},
        {R"({"id":"c","external":true,"hostWorkspace":{"name":5}})", true, std::nullopt},
        {R"({"id":"c","external":true,"hostWorkspace":"Партнёры"})", true, std::nullopt},
        {R"({"id":"c","hostWorkspace":{"name":"Партнёры"}})", false, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.raw);
        const auto item = ChatListItem::fromJson(parseJson(c.raw));
        EXPECT_EQ(item.external(), c.external);
        EXPECT_EQ(item.hostWorkspaceName(), c.host);
    }
}

TEST(ChatListItem, ThreadAccessors)
{
    // Adjacent literals join into one object. None of these thread members is a field; the
    // accessors read them from the kept object when asked.
    const char *raw = R"({"id":"t1","type":"thread","parentChatId":"c1","rootMessageId":"m1",)"
                      R"("createdBy":"u1","lastReplyAt":"2026-01-02T08:04:05+05:00","joined":true,)"
                      R"("replyCount":12,"notify":"mentions"})";
    const auto thread = ChatListItem::fromJson(parseJson(raw));
    EXPECT_EQ(thread.parentChatId(), "c1");
    EXPECT_EQ(thread.rootMessageId(), "m1");
    EXPECT_EQ(thread.threadCreatedBy(), "u1");
    // The offset is applied here too: 08:04:05 at +05:00 equals 03:04:05 UTC.
    EXPECT_EQ(thread.threadLastReplyAt(), parseIso8601("2026-01-02T03:04:05Z"));
    EXPECT_TRUE(thread.threadJoined());
    EXPECT_EQ(thread.threadReplyCount(), 12);
    EXPECT_EQ(thread.threadNotify(), "mentions");

    // Another kind of row with the same members: only `notify` is read.
    const auto other = ChatListItem::fromJson(with([](Json &j) { j["type"] = "topic"; }, raw));
    // The type decides, not the presence of the members: the values are still in the object, but a
    // topic reports no parent, no replies and not joined.
    EXPECT_FALSE(other.parentChatId());
    EXPECT_FALSE(other.rootMessageId());
    EXPECT_FALSE(other.threadLastReplyAt());
    EXPECT_FALSE(other.threadJoined());
    EXPECT_EQ(other.threadReplyCount(), 0);
    EXPECT_EQ(other.threadNotify(), "mentions");

    // Still a thread, with unusable values. The accessors answer with "absent" or a default and do
    // not throw, so an unreadable lastReplyAt leaves the row valid where an unreadable
    // lastActivityAt would refuse it. An empty parent id counts as none, -1 replies as 0, and an
    // empty notify as "all".
    const auto odd = ChatListItem::fromJson(with([](Json &j) {
        j["parentChatId"] = "";
        j["lastReplyAt"] = "not a time";
        j["joined"] = "true";
        j["replyCount"] = -1;
        j["notify"] = "";
    }, raw));
    EXPECT_FALSE(odd.parentChatId());
    EXPECT_FALSE(odd.threadLastReplyAt());
    EXPECT_FALSE(odd.threadJoined());
    EXPECT_EQ(odd.threadReplyCount(), 0);
    EXPECT_EQ(odd.threadNotify(), "all");
}

TEST(ChatListItem, CopyWithAndTheRawMap)
{
    const ChatListItem item = ChatListItem::fromJson(fullRow());

    // Members not named here keep their value. The unread count is clamped, so -2 becomes 0.
    // Designated initialisers must follow the order in which the members are declared.
    const auto pinned = item.copyWith({.pinned = false, .unreadCount = -2, .lastReadSequence = 90});
    EXPECT_FALSE(pinned.pinned);
    EXPECT_EQ(pinned.unreadCount, 0);
    EXPECT_EQ(pinned.lastReadSequence, 90);
    EXPECT_EQ(pinned.json, item.json); // only draft changes reach the raw map

    // Clearing has a flag of its own, because an empty draft in the change means "leave it as it
    // is".
    const auto cleared = item.copyWith({.clearDraft = true});
    EXPECT_FALSE(cleared.draft);
    // The member is set to null and not erased, and the revision stays at 7. The reread row
    // therefore equals the copy.
    EXPECT_TRUE(cleared.json["draft"].is_null());
    EXPECT_EQ(cleared.json["draftRevision"], 7);
    EXPECT_EQ(ChatListItem::fromJson(cleared.json), cleared);

    const ChatDraft next{8, QStringLiteral("новый"), std::nullopt, std::nullopt};
    // The revision is passed beside the draft; both the field and the kept object take the new
    // one.
    const auto redrafted = item.copyWith({.draftRevision = 8, .draft = next});
    EXPECT_EQ(redrafted.draft, next);
    EXPECT_EQ(redrafted.draftRevision, 8);
    // A missing reply and time are written as explicit nulls, not left out.
    EXPECT_EQ(writeCompact(redrafted.json["draft"]),
              R"({"revision":8,"text":"новый","replyToMessageId":null,"updatedAt":null})");
    // The members keep their places in the raw map; the cache's own member survives.
    EXPECT_EQ(writeCompact(redrafted.json),
              writeCompact(with([](Json &j) {
                  j["draftRevision"] = 8;
                  j["draft"] = parseJson(
                      R"({"revision":8,"text":"новый","replyToMessageId":null,"updatedAt":null})");
              })));
    // The fields and the kept object must agree after a draft change, otherwise a stored row would
    // come back with the old draft.
    EXPECT_EQ(ChatListItem::fromJson(redrafted.json), redrafted);

    // An equal draft at the same revision leaves the raw map as it was read.
    EXPECT_EQ(item.copyWith({.draftRevision = 7, .draft = *item.draft}).json, item.json);

    // An object given explicitly wins: it is taken as it is, and clearing the draft adds no
    // "draft": null to it.
    const Json replacement = parseJson(R"({"id":"c1","custom":1})");
    EXPECT_EQ(item.copyWith({.clearDraft = true, .json = replacement}).json, replacement);

    // Muted with no end time means muted for good, so even a moment a hundred years on is still
    // inside the mute.
    const auto unmuted = item.copyWith({.muted = true, .clearMuteUntil = true});
    EXPECT_FALSE(unmuted.muteUntil);
    EXPECT_TRUE(unmuted.mutedAt(Instant::fromMillis(1) + std::chrono::hours(24 * 365 * 100)));
    // The end is exclusive. One microsecond before muteUntil the chat is muted, and at muteUntil
    // itself it no longer is.
    EXPECT_TRUE(item.mutedAt(*item.muteUntil - std::chrono::microseconds(1)));
    EXPECT_FALSE(item.mutedAt(*item.muteUntil));
    // With the flag off, the muteUntil left in the copy has no effect, though Instant{} lies well
    // before it.
    EXPECT_FALSE(item.copyWith({.muted = false}).mutedAt(Instant{}));

    // A row built in code without a raw map keeps it empty.
    ChatListItem bare;
    bare.id = "x";
    // Writing the draft into an empty object would leave one with a draft but no id, which
    // fromJson refuses.
    EXPECT_TRUE(bare.copyWith({.draft = next}).json.empty());
}

TEST(ChatListItem, ChatOrderAndThreadOrder)
{
    // The rows hold two ties, b with c at 1000 and B with d at 2000, and two rows without a time,
    // e and f. They are listed out of order, so the result cannot come from the input.
    const std::vector<ChatListItem> rows = {
        row("e", false, std::nullopt), row("d", false, 2000), row("c", true, 1000),
        row("b", true, 1000),          row("a", false, 3000), row("f", true, std::nullopt),
        row("B", false, 2000),
    };
    // Pinned first; then later activity; equal times by id in code units ("B" < "d").
    EXPECT_EQ(idsOf(rows, &ChatListItem::compare),
              QStringList({"b", "c", "f", "a", "B", "d", "e"}));
    // Threads ignore the pin: a at 3000 leads, then B and d, then the pinned b and c. With no
    // time, e and f come last, ordered by id.
    EXPECT_EQ(idsOf(rows, &ChatListItem::compareThreads),
              QStringList({"a", "B", "d", "b", "c", "e", "f"}));
    // A row must compare equal to itself; std::sort has undefined behaviour if an element is
    // reported as coming before itself.
    EXPECT_EQ(ChatListItem::compare(rows[0], rows[0]), 0);
}
