// Group, member, capability and attachment-catalogue records read from the server's JSON.

#include "features/chats/domain/chat_attachment_entry.h"
#include "features/chats/domain/chat_member_page.h"
#include "features/chats/domain/group_chat_details.h"

#include "auth/qt_printers.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace quillora;

namespace {

// Returns the message of the format failure that the callable raises, or "<accepted>" if it
// returns normally. Only FormatException and types derived from it are caught; anything else
// escapes and fails the test, so a check against "<accepted>" also proves the kind of exception.
template<typename Read>
QString formatFailureOf(Read read)
{
    try {
        read();
    } catch (const FormatException &e) {
        return e.message();
    }
    return QStringLiteral("<accepted>");
}

ChatMember memberOf(const char *json)
{
    return ChatMember::fromJson(parseJson(json));
}

} // namespace

TEST(ChatMember, RequiredOptionalNullAndAbsent)
{
    const ChatMember full = memberOf(
        R"({"userId":"u1","displayName":"Анна","role":"admin","avatarUrl":"/a.png",)"
        R"("joinedAt":"2026-03-01T10:00:00+03:00","guest":true,)"
        R"("presence":{"status":"busy","lastSeenAt":"2026-03-01T12:00:00Z"},)"
        R"("capabilities":{"sendDirectMessage":true,"remove":false}})");
    EXPECT_EQ(full.userId, "u1");
    EXPECT_EQ(full.displayName, "Анна");
    EXPECT_TRUE(full.isAdmin());
    EXPECT_FALSE(full.isOwner());
    EXPECT_EQ(full.avatarUrl, "/a.png");
    // Times are compared as instants: 10:00 at +03:00 is 07:00 UTC.
    EXPECT_EQ(full.joinedAt, parseIso8601("2026-03-01T07:00:00Z"));
    EXPECT_TRUE(full.guest);
    EXPECT_EQ(full.presence, PresenceStatus::busy);
    EXPECT_EQ(full.lastSeenAt, parseIso8601("2026-03-01T12:00:00Z"));
    EXPECT_TRUE(full.canSendDirectMessage);
    // This permission has three states: allowed, refused and not stated. Comparing with false
    // passes only for an explicit refusal, whereas EXPECT_FALSE on the optional would test that it
    // is empty.
    EXPECT_EQ(full.canRemove, false);

    // Both inputs must read alike. The second shows what is forgiven: null text, an unreadable
    // date, and flags or a presence of the wrong type fall back to the same defaults as absent
    // members.
    for (const char *json : {R"({"userId":"u2"})",
                             R"({"userId":"u2","displayName":null,"role":null,"avatarUrl":null,)"
                             R"("joinedAt":"soon","guest":"yes","presence":"online",)"
                             R"("capabilities":{"sendDirectMessage":1,"remove":"no"}})"}) {
        SCOPED_TRACE(json);
        const ChatMember bare = memberOf(json);
        EXPECT_EQ(bare.displayName, "");
        EXPECT_EQ(bare.role, "member");
        EXPECT_FALSE(bare.avatarUrl);
        EXPECT_FALSE(bare.joinedAt);
        EXPECT_FALSE(bare.guest);
        EXPECT_FALSE(bare.presence); // no presence object at all
        EXPECT_FALSE(bare.canSendDirectMessage);
        EXPECT_FALSE(bare.canRemove); // the server did not say
    }

    // A presence object whose status is missing or not recognised gives unknown, while no object
    // gives an empty optional. Status names are case-sensitive, so "Online" is not online.
    EXPECT_EQ(memberOf(R"({"userId":"u3","presence":{"status":"Online"}})").presence,
              PresenceStatus::unknown);
    EXPECT_EQ(memberOf(R"({"userId":"u3","presence":{}})").presence, PresenceStatus::unknown);
    EXPECT_TRUE(memberOf(R"({"userId":"u3","role":"owner"})").isOwner());
}

TEST(ChatMember, MalformedMembersAreFormatFailures)
{
    for (const char *json : {R"({})", R"({"userId":""})", R"({"userId":7})",
                             R"({"userId":null,"displayName":"x"})"})
        EXPECT_EQ(formatFailureOf([&] { memberOf(json); }), "chat member without a userId") << json;
    // Text members may be null but not another type, unlike the flags above. Only the refusal is
    // checked here, not its wording.
    for (const char *json : {R"({"userId":"u1","displayName":5})", R"({"userId":"u1","role":[]})",
                             R"({"userId":"u1","avatarUrl":{}})"}) {
        EXPECT_NE(formatFailureOf([&] { memberOf(json); }), "<accepted>") << json;
    }
}

TEST(ChatMember, CopyWithAndRosterOrder)
{
    const ChatMember member = memberOf(
        R"({"userId":"u1","presence":{"status":"online","lastSeenAt":"2026-01-01T00:00:00Z"}})");
    // Fields left out of the change keep their value, so the presence survives a change of role.
    const ChatMember promoted = member.copyWith({.role = QStringLiteral("admin")});
    EXPECT_EQ(promoted.role, "admin");
    EXPECT_EQ(promoted.presence, PresenceStatus::online);
    EXPECT_EQ(promoted.lastSeenAt, member.lastSeenAt);
    // An empty optional in the change means "keep", so removing the time needs a flag of its own.
    // The role is still "member" because the earlier copy did not alter the source.
    const ChatMember away = member.copyWith({.presence = PresenceStatus::away,
                                             .lastSeenAt = Instant::fromMillis(5),
                                             .clearLastSeenAt = true});
    EXPECT_EQ(away.presence, PresenceStatus::away);
    EXPECT_FALSE(away.lastSeenAt); // clearing wins over a given time
    EXPECT_EQ(away.role, "member");

    std::vector<ChatMember> roster = {
        memberOf(R"({"userId":"b","displayName":"Борис","role":"member"})"),
        memberOf(R"({"userId":"a","displayName":"anna","role":"admin"})"),
        memberOf(R"({"userId":"z","displayName":"Zed","role":"owner"})"),
        memberOf(R"({"userId":"l","displayName":"Алла","role":"member"})"),
        memberOf(R"({"userId":"x","displayName":"Xavier","role":"guest"})"),
        memberOf(R"({"userId":"y","displayName":"bob","role":"admin"})"),
    };
    // compare is three-way, while std::sort needs a strict "comes before"; testing for below zero
    // provides it, and equal members are then not before each other.
    std::sort(roster.begin(), roster.end(),
              [](const ChatMember &a, const ChatMember &b) { return ChatMember::compare(a, b) < 0; });
    QStringList order;
    // Xavier's role "guest" ranks with plain members, so he is placed among them by name: "x" is
    // U+0078 and sorts before the Cyrillic "а" at U+0430.
    for (const auto &member : roster)
        order.append(member.displayName);
    // Owner, admins, then the rest; names lower-cased by UTF-16 code units (Latin first).
    EXPECT_EQ(order, (QStringList{"Zed", "anna", "bob", "Xavier", "Алла", "Борис"}));
    EXPECT_EQ(ChatMember::compare(roster[0], roster[0]), 0);
}

TEST(ChatMemberPage, ItemsAndCursor)
{
    // The string and the null are dropped without failing the page, so "u3" moves up to index 1.
    const auto page = ChatMemberPage::fromJson(
        parseJson(R"({"items":[{"userId":"u1"},"u2",null,{"userId":"u3"}],"nextCursor":"m:2"})"));
    ASSERT_EQ(page.items.size(), 2u);
    EXPECT_EQ(page.items[1].userId, "u3");
    EXPECT_EQ(page.nextCursor, "m:2");
    EXPECT_FALSE(ChatMemberPage::fromJson(parseJson(R"({"items":[],"nextCursor":null})")).nextCursor);

    for (const char *json : {R"({})", R"({"items":null})", R"({"items":{}})"})
        EXPECT_EQ(formatFailureOf([&] { ChatMemberPage::fromJson(parseJson(json)); }),
                  "members response without items")
            << json;
    // An object without a userId is not skipped like a string: it fails the page, good members
    // included.
    EXPECT_EQ(formatFailureOf([] {
                  ChatMemberPage::fromJson(parseJson(R"({"items":[{"userId":"u1"},{}]})"));
              }),
              "chat member without a userId");
    EXPECT_NE(formatFailureOf([] {
                  ChatMemberPage::fromJson(parseJson(R"({"items":[],"nextCursor":5})"));
              }),
              "<accepted>");
}

TEST(GroupCapabilities, DefaultsAndTheTwoExceptions)
{
    // The reader takes a pointer, where null stands for no capabilities, so the parsed value is
    // kept in a local that lives until the call returns.
    const auto of = [](const char *json) {
        const Json value = parseJson(json);
        return GroupCapabilities::fromJson(&value);
    };
    // Two flags do not simply default to false: without its own key manageGazebo follows edit, and
    // forwardMessages is on unless refused. The expected record is therefore none() plus three
    // flags.
    const GroupCapabilities onlyEdit = of(R"({"edit":true})");
    EXPECT_TRUE(onlyEdit.edit);
    EXPECT_TRUE(onlyEdit.manageGazebo);
    EXPECT_TRUE(onlyEdit.forwardMessages);
    GroupCapabilities expected = GroupCapabilities::none();
    expected.edit = expected.manageGazebo = expected.forwardMessages = true;
    EXPECT_EQ(onlyEdit, expected);

    EXPECT_FALSE(of(R"({"edit":true,"manageGazebo":false})").manageGazebo);
    // The fallback to edit depends on the key being absent, not on its value, so null turns
    // manageGazebo off.
    EXPECT_FALSE(of(R"({"edit":true,"manageGazebo":null})").manageGazebo); // the key is there
    EXPECT_FALSE(of(R"({"forwardMessages":false})").forwardMessages);
    // Here null does count as not stated, and the default of true remains; only the explicit false
    // above turns forwarding off.
    EXPECT_TRUE(of(R"({"forwardMessages":null})").forwardMessages);
    // Text is not taken for a boolean, so "true" does not grant deletion.
    EXPECT_FALSE(of(R"({"delete":"true","leave":1})").deleteGroup);

    // A null pointer and a value that is not an object give the same result: everything off except
    // forwarding.
    GroupCapabilities nothing = GroupCapabilities::none();
    nothing.forwardMessages = true;
    EXPECT_EQ(GroupCapabilities::fromJson(nullptr), nothing);
    const Json notAnObject = parseJson("[true]");
    EXPECT_EQ(GroupCapabilities::fromJson(&notAnObject), nothing);

    const GroupCapabilities all = of(
        R"({"edit":true,"addMembers":true,"removeMembers":true,"manageAdmins":true,)"
        R"("pinMessages":true,"transferOwnership":true,"delete":true,"manageGazebo":true,)"
        R"("leave":true,"readInvites":true,"inviteGuests":true,"removeGuests":true,)"
        R"("changeAccessType":true,"forwardMessages":true})");
    // Sets each key and checks that it reaches its field, including "delete", which is stored as
    // deleteGroup. The three flags missing from this condition are covered by the checks above.
    EXPECT_TRUE(all.addMembers && all.removeMembers && all.manageAdmins && all.pinMessages
                && all.transferOwnership && all.deleteGroup && all.leave && all.readInvites
                && all.inviteGuests && all.removeGuests && all.changeAccessType);
}

TEST(GroupChatDetails, FieldsDefaultsAndFailures)
{
    const auto details = GroupChatDetails::fromJson(parseJson(
        R"({"id":"g1","title":"Команда","description":"О нас","avatarUrl":"/g.png",)"
        R"("accessType":"public","role":"owner","memberCount":12,"onlineCount":3,)"
        R"("external":true,"capabilities":{"edit":true}})"));
    EXPECT_EQ(details.id, "g1");
    EXPECT_EQ(details.title, "Команда");
    EXPECT_EQ(details.description, "О нас");
    EXPECT_EQ(details.accessType, "public");
    EXPECT_EQ(details.role, "owner");
    EXPECT_EQ(details.memberCount, 12);
    EXPECT_EQ(details.onlineCount, 3);
    EXPECT_TRUE(details.external);
    // The nested object follows the same rules: only edit was sent, and manageGazebo comes with
    // it.
    EXPECT_TRUE(details.capabilities.manageGazebo);
    // copyWith takes the new member count and carries the other fields over.
    EXPECT_EQ(details.copyWith(13).memberCount, 13);
    EXPECT_EQ(details.copyWith(13).title, "Команда");

    // Null gives a default here: "private", "member" and 0. The online count has none and stays
    // empty, so an unknown number is not shown as nobody online.
    const auto bare = GroupChatDetails::fromJson(
        parseJson(R"({"id":"g2","title":null,"accessType":null,"role":null,"memberCount":null,)"
                  R"("external":"true"})"));
    EXPECT_EQ(bare.title, "");
    EXPECT_EQ(bare.accessType, "private");
    EXPECT_EQ(bare.role, "member");
    EXPECT_EQ(bare.memberCount, 0);
    EXPECT_FALSE(bare.onlineCount);
    EXPECT_FALSE(bare.external);
    // Without a capabilities member the group gets the same set as for a null pointer: forwarding
    // on, edit off.
    EXPECT_TRUE(bare.capabilities.forwardMessages);
    EXPECT_FALSE(bare.capabilities.edit);

    for (const char *json : {R"({})", R"({"id":""})", R"({"id":1})"})
        EXPECT_EQ(formatFailureOf([&] { GroupChatDetails::fromJson(parseJson(json)); }),
                  "group details without an id")
            << json;
    // Counts must be whole JSON numbers, so "12" and 2.5 are refused, whereas a text value for
    // external merely reads as false.
    for (const char *json : {R"({"id":"g","memberCount":"12"})", R"({"id":"g","title":1})",
                             R"({"id":"g","onlineCount":2.5})"})
        EXPECT_NE(formatFailureOf([&] { GroupChatDetails::fromJson(parseJson(json)); }),
                  "<accepted>")
            << json;
}

TEST(ChatAttachmentEntry, RequiredFieldsDecideWhetherAnEntryIsKept)
{
    const char *complete =
        R"({"attachmentId":"a1","messageId":"m1","fileName":"clip.mp4","mimeType":"video/mp4",)"
        R"("byteSize":2048,"downloadUrl":"/v1/attachments/a1/download",)"
        R"("messageCreatedAt":"2026-02-03T04:05:06+01:00","previewUrl":"/p.jpg",)"
        R"("previewStatus":"ready","author":{"displayName":"Анна"},"durationMs":3725000})";
    // An unusable entry comes back as an empty optional and not as an exception, which lets a page
    // drop it and keep the rest.
    const auto entry = ChatAttachmentEntry::tryFrom(parseJson(complete));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->messageCreatedAt, parseIso8601("2026-02-03T03:05:06Z"));
    EXPECT_EQ(entry->previewStatus, PreviewStatus::ready);
    EXPECT_EQ(entry->authorName, "Анна");
    EXPECT_TRUE(entry->isVideo());
    EXPECT_FALSE(entry->isImage());
    // 3725000 ms are 3725 s, that is 3600 + 2 * 60 + 5.
    EXPECT_EQ(entry->readableDuration(), "1:02:05");

    // The converted attachment is given ready as upload and scan status, while playback is
    // unsupported. Its duration stays empty although the entry has one, so code that needs the
    // length must read it from the entry.
    const Attachment attachment = entry->asAttachment();
    EXPECT_EQ(attachment.id, "a1");
    EXPECT_EQ(attachment.fileName, "clip.mp4");
    EXPECT_EQ(attachment.byteSize, 2048);
    EXPECT_EQ(attachment.downloadUrl, "/v1/attachments/a1/download");
    EXPECT_EQ(attachment.previewUrl, "/p.jpg");
    EXPECT_EQ(attachment.status, UploadStatus::ready);
    EXPECT_EQ(attachment.scanStatus, ScanStatus::ready);
    EXPECT_EQ(attachment.playbackStatus, PreviewStatus::unsupported);
    EXPECT_FALSE(attachment.width || attachment.height || attachment.durationMs
                 || attachment.localLocator);

    // Each required member missing, empty where it must not be, or of the wrong type.
    const struct {
        const char *key;
        Json value;
    } broken[] = {
        {"attachmentId", ""}, {"attachmentId", nullptr}, {"messageId", ""},
        {"fileName", 5},      {"mimeType", nullptr},     {"byteSize", "2048"},
        {"byteSize", 2048.0}, {"downloadUrl", false},    {"messageCreatedAt", "yesterday"},
        {"messageCreatedAt", 1700000000}, {"previewUrl", 7},
    };
    // The literal is parsed afresh on each pass, so an entry is broken in one place only and an
    // earlier change cannot cause the rejection. 2048.0 fails because it is stored as a
    // floating-point number, though its value is whole. previewUrl may be absent, as the next test
    // shows, but a wrong type still rejects the entry.
    for (const auto &change : broken) {
        Json json = parseJson(complete);
        json[change.key] = change.value;
        EXPECT_FALSE(ChatAttachmentEntry::tryFrom(json)) << change.key << " " << change.value;
    }
    EXPECT_FALSE(ChatAttachmentEntry::tryFrom(parseJson("[]")));
}

TEST(ChatAttachmentEntry, OptionalMembersAndDurations)
{
    // The smallest entry that is kept; a size of 0 is valid. It counts as an image by its MIME
    // type, although the file is called "a.bin".
    Json json = parseJson(
        R"({"attachmentId":"a1","messageId":"m1","fileName":"a.bin","mimeType":"image/png",)"
        R"("byteSize":0,"downloadUrl":"u","messageCreatedAt":"2026-02-03T04:05:06Z"})");
    auto entry = ChatAttachmentEntry::tryFrom(json);
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->isImage());
    EXPECT_FALSE(entry->previewUrl);
    EXPECT_EQ(entry->previewStatus, PreviewStatus::pending);
    EXPECT_FALSE(entry->authorName);
    EXPECT_FALSE(entry->duration);
    EXPECT_FALSE(entry->readableDuration());

    // Only the exact lower-case names are recognised. Another case, an unlisted word or a number
    // falls back to pending, and the entry is kept.
    const struct {
        Json status;
        PreviewStatus expected;
    } statuses[] = {{"ready", PreviewStatus::ready},
                    {"failed", PreviewStatus::failed},
                    {"unsupported", PreviewStatus::unsupported},
                    {"pending", PreviewStatus::pending},
                    {"READY", PreviewStatus::pending},
                    {"processing", PreviewStatus::pending},
                    {3, PreviewStatus::pending}};
    // The same object is changed on each pass and reused below. The result is dereferenced
    // directly, which relies on no status causing a rejection.
    for (const auto &status : statuses) {
        json["previewStatus"] = status.status;
        EXPECT_EQ(ChatAttachmentEntry::tryFrom(json)->previewStatus, status.expected)
            << status.status;
    }

    // Zero, negative and text values give no duration, but 999 ms does and reads "0:00", since
    // seconds are cut and not rounded. Hours appear from 3'600'000 ms on, and minutes are then
    // padded to two digits: one millisecond less still reads "59:59".
    const struct {
        Json ms;
        std::optional<QString> text;
    } durations[] = {{0, std::nullopt},     {-5, std::nullopt},      {"900", std::nullopt},
                     {999, "0:00"},         {59'999, "0:59"},        {65'000, "1:05"},
                     {3'599'999, "59:59"},  {3'600'000, "1:00:00"},  {3'725'000, "1:02:05"},
                     {36'000'000, "10:00:00"}};
    for (const auto &duration : durations) {
        json["durationMs"] = duration.ms;
        EXPECT_EQ(ChatAttachmentEntry::tryFrom(json)->readableDuration(), duration.text)
            << duration.ms;
    }
    // The author has to be an object; a bare name is ignored without rejecting the entry.
    json["author"] = "Анна";
    EXPECT_FALSE(ChatAttachmentEntry::tryFrom(json)->authorName);
}

TEST(ChatAttachmentPage, SkipsIncompleteEntries)
{
    // Unlike a member without a userId, an object lacking required members ("a2") is skipped just
    // like the string "a3".
    const auto page = ChatAttachmentPage::fromJson(parseJson(
        R"({"items":[{"attachmentId":"a1","messageId":"m1","fileName":"f","mimeType":"t",)"
        R"("byteSize":1,"downloadUrl":"d","messageCreatedAt":"2026-01-01T00:00:00Z"},)"
        R"({"attachmentId":"a2"},"a3"],"nextCursor":"a:1"})"));
    ASSERT_EQ(page.items.size(), 1u);
    EXPECT_EQ(page.items[0].attachmentId, "a1");
    EXPECT_EQ(page.nextCursor, "a:1");
    // Missing or unusable items mean an empty page here, where the members page reports a failure.
    for (const char *json : {R"({})", R"({"items":null})", R"({"items":"x"})"}) {
        const auto empty = ChatAttachmentPage::fromJson(parseJson(json));
        EXPECT_TRUE(empty.items.empty()) << json;
        EXPECT_FALSE(empty.nextCursor);
    }
    // The leniency ends at the cursor: one of the wrong type is still refused.
    EXPECT_NE(formatFailureOf([] {
                  ChatAttachmentPage::fromJson(parseJson(R"({"items":[],"nextCursor":[]})"));
              }),
              "<accepted>");
}
