// Server replies and event payloads: decodeJsonObject, then one of the record readers (chosen by
// the input's first byte). A reader may refuse the input only with a malformed-input failure;
// what the caches write back (messages, chat rows, gazebos, attachments) must read again as the
// same record.

#include "features/attachments/domain/attachment.h"
#include "features/auth/domain/session.h"
#include "features/auth/domain/session_context.h"
#include "features/auth/domain/signed_in_session.h"
#include "features/chats/domain/chat_attachment_entry.h"
#include "features/chats/domain/chat_list_item.h"
#include "features/chats/domain/chat_list_page.h"
#include "features/chats/domain/chat_member_page.h"
#include "features/chats/domain/chat_sync_page.h"
#include "features/chats/domain/group_chat_details.h"
#include "features/chats/domain/read_state.h"
#include "features/chats/domain/thread_page.h"
#include "features/gazebos/domain/gazebo.h"
#include "features/gazebos/domain/gazebo_invitation.h"
#include "features/gazebos/domain/gazebo_presence_snapshot.h"
#include "features/gazebos/domain/gazebo_recording_experience.h"
#include "features/gazebos/domain/gazebo_sync_page.h"
#include "features/gazebos/domain/gazebo_ticket.h"
#include "features/gazebos/domain/recording_replay.h"
#include "features/messages/domain/chat_event.h"
#include "features/messages/domain/chat_recovery_page.h"
#include "features/messages/domain/message.h"
#include "features/messages/domain/message_page.h"
#include "features/messages/domain/message_search_page.h"
#include "features/messages/domain/pinned_message.h"
#include "features/messages/domain/receipt_summary.h"
#include "features/realtime/domain/ws_ticket.h"
#include "fuzz_support.h"

#include <functional>
#include <vector>

using namespace quillora;

namespace {

// What a cache writes for a record and reads back later.
Json storedAndReadBack(const Json &value)
{
    // The value goes through real bytes instead of being compared in memory, so whatever the
    // writer loses or the parser refuses shows up in the callers' checks.
    return parseJson(writeCompactBytes(value));
}

// The first fromJson is unguarded: a malformed-input failure passes up to the entry point's
// readsOrRefuses and ends the reader there. Once fromJson has accepted a message, tryFrom may
// still refuse it, but the reread of its stored source may not.
void readMessage(const Json &json)
{
    const Message message = Message::fromJson(json);
    fuzz::check(message.source() != nullptr, "a server message lost its source object");
    fuzz::readsOrRefuses([&] { (void)Message::tryFrom(json); });
    // readsOrRefuses swallows a malformed-input failure, so this flag, set only after fromJson
    // returns, is what turns a refusal on the second read into a finding.
    bool readBack = false;
    fuzz::readsOrRefuses([&] {
        (void)Message::fromJson(storedAndReadBack(*message.source()));
        readBack = true;
    });
    fuzz::check(readBack, "a cached message does not read back");
}

// What reading a page gives, as text: the failure's text, or each message's members, its source
// object with the kinds of its numbers, and the page's cursors.
std::string pageOutcome(const std::function<MessagePage()> &read)
{
    std::string outcome;
    // Every std::exception becomes text here, malformed input or not: this function only makes the
    // two routes comparable and does not judge the kind of failure.
    try {
        const MessagePage page = read();
        for (const Message &m : page.messages) {
            outcome += m.id.toStdString() + '|' + m.chatId.toStdString() + '|'
                + m.senderId.toStdString() + '|' + std::to_string(m.createdAt.micros) + '|'
                + (m.sequence ? std::to_string(*m.sequence) : "-") + '|'
                + std::to_string(m.revision) + '|' + m.content.type.toStdString() + '|'
                + std::to_string(m.content.version) + '|' + m.content.fallback.toStdString()
                + '|' + (m.sender == std::nullopt ? "-" : m.sender->displayName.toStdString())
                + '|' + (m.replyTo == std::nullopt ? "-" : m.replyTo->messageId.toStdString())
                + '|' + (m.reactions ? std::to_string(m.reactions->counts.size()) : "-") + '|'
                + (m.thread ? m.thread->id.toStdString() : "-") + '|'
                + (m.forward ? m.forward->originalSenderName.value_or("-").toStdString() : "-") + '|'
                + writeCompact(*m.source()) + '|' + writeCompact(m.content.data) + '\n';
            // The kinds of numbers, which the text above cannot tell apart.
            for (const Json *value : {m.source(), &m.content.data}) {
                // A std::function because the lambda has to call itself by name to walk nested
                // arrays and objects.
                std::function<void(const Json &)> kinds = [&](const Json &v) {
                    // One character per value, parents before children. A signed and an unsigned 1
                    // both print as 1 but have different types, so they add different characters.
                    outcome += char('0' + int(v.type()));
                    if (v.is_structured()) {
                        for (const Json &child : v)
                            kinds(child);
                    }
                };
                kinds(*value);
            }
        }
        // An absent cursor is written as "-", so a page with neither ends in "--".
        outcome += (page.olderCursor ? page.olderCursor->toStdString() : "-")
            + (page.chatSequence ? std::to_string(*page.chatSequence) : "-");
    } catch (const std::exception &error) {
        // Assigned, not appended: anything gathered before the failure is dropped, and two failing
        // routes compare by their messages alone.
        outcome = std::string("failed: ") + error.what();
    }
    return outcome;
}

// A page read straight from its text ends exactly as parsing it and reading the tree ends.
void readPageBothWays(const QByteArray &body)
{
    const std::string_view text(body.constData(), static_cast<std::size_t>(body.size()));
    const std::string quick = pageOutcome([&] { return MessagePage::fromText(text); });
    // parseJson runs inside the lambda, so a syntax error becomes this route's outcome instead of
    // leaving the function; fromText must then fail with the same message.
    const std::string tree = pageOutcome([&] { return MessagePage::fromJson(parseJson(text)); });
    fuzz::check(quick == tree, "a page read from its text differs from the page read from its tree");
}

void readChatRow(const Json &json)
{
    // The round trip below starts from the decoded item, not from json, so a member of json that
    // the reader ignores does not count as a difference.
    const ChatListItem item = ChatListItem::fromJson(json);
    // Starts false, so a refused reread fails the check just as an unequal row does.
    bool same = false;
    fuzz::readsOrRefuses([&] { same = ChatListItem::fromJson(storedAndReadBack(item.toJson())) == item; });
    fuzz::check(same, "a cached chat row does not read back as itself");
}

void readGazebo(const Json &json)
{
    int diagnostics = 0;
    Gazebo gazebo = Gazebo::fromJson(json, [&](const QString &) { ++diagnostics; });
    // The cache keeps a gazebo without its running recording session.
    gazebo.activeRecordingSession.reset();
    bool same = false;
    // The same gazebo is written and then compared with its copy, so the reset has to come before
    // this step to affect both sides alike.
    fuzz::readsOrRefuses(
        [&] { same = Gazebo::fromJson(storedAndReadBack(gazebo.toJson(false))) == gazebo; });
    fuzz::check(same, "a cached gazebo does not read back as itself");
}

void readAttachment(const Json &json)
{
    const Attachment attachment = Attachment::fromJson(json);
    // The result is dropped: only a failure other than malformed input matters here.
    fuzz::readsOrRefuses([&] { (void)Attachment::tryFrom(json); });
    bool same = false;
    fuzz::readsOrRefuses([&] { same = Attachment::fromJson(storedAndReadBack(attachment.toJson())) == attachment; });
    fuzz::check(same, "a written attachment does not read back as itself");
}

// A fixed instant instead of the current time, so the session readers get the same arguments each
// time an input is run again.
const Instant kReadAt = Instant::fromMillis(1'767'225'600'000);

// Positions in this list are part of the input format: the entry point takes the first byte modulo
// the list's size. With the 30 entries here, byte 38 picks index 8, readChatRow. Adding, removing
// or moving an entry can give saved inputs another reader, and MessagePage has to stay at index 1,
// which the entry point tests for by number.
const std::vector<std::function<void(const Json &)>> kReaders = {
    readMessage,
    [](const Json &j) { (void)MessagePage::fromJson(j); },
    [](const Json &j) { (void)ChatEvent::fromJson(j); },
    [](const Json &j) { (void)ChatEvent::tryFrom(j); },
    [](const Json &j) { (void)ChatRecoveryPage::fromJson(j); },
    [](const Json &j) { (void)MessageSearchPage::fromJson(j); },
    [](const Json &j) { (void)PinnedMessagePage::fromJson(j); },
    [](const Json &j) { (void)ReceiptSummary::fromJson(j); },
    readChatRow,
    [](const Json &j) { (void)ChatListItem::listFromJson(j.contains("items") ? j["items"] : j); },
    [](const Json &j) { (void)ChatListPage::fromJson(j); },
    [](const Json &j) { (void)ChatSyncPage::fromJson(j); },
    [](const Json &j) { (void)ChatMemberPage::fromJson(j); },
    [](const Json &j) { (void)GroupChatDetails::fromJson(j); },
    [](const Json &j) { (void)ThreadPage::fromJson(j); },
    [](const Json &j) { (void)ReadState::fromJson(j); },
    [](const Json &j) { (void)ChatAttachmentPage::fromJson(j); },
    readAttachment,
    readGazebo,
    [](const Json &j) { (void)GazeboSyncPage::fromJson(j); },
    [](const Json &j) { (void)GazeboInvitation::fromJson(j); },
    [](const Json &j) { (void)GazeboPresenceSnapshot::fromJson(j); },
    [](const Json &j) { (void)GazeboRecordingExperience::fromJson(j); },
    [](const Json &j) { (void)GazeboTicket::fromJson(j); },
    [](const Json &j) { (void)RecordingReplay::fromJson(j); },
    [](const Json &j) {
        // The queries on the decoded context run inside the reader too, so a failure in them is
        // judged like a failure to decode.
        const auto context = SessionContext::fromJson(j, QStringLiteral("w1"));
        (void)context.pendingMemberships();
        for (const auto &membership : context.memberships)
            (void)context.activeIn(membership);
    },
    [](const Json &j) { (void)SessionContext::maybeFrom(j, std::nullopt); },
    [](const Json &j) { (void)Session::fromJson(j, kReadAt); },
    [](const Json &j) { (void)SignedInSession::fromJson(j, kReadAt); },
    [](const Json &j) { (void)WsTicket::fromJson(j); },
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Without this guard data[0] would read past the input and size - 1 would wrap round to a huge
    // length.
    if (size == 0)
        return 0;
    const auto &reader = kReaders[data[0] % kReaders.size()];
    const QByteArray body = fuzz::bytesOf(data + 1, size - 1);
    // Works on the raw body before the decoding below, so text that is not a JSON object also
    // reaches both page routes. First bytes 1, 31 and 61 all lead here; if the body then decodes,
    // the list's own MessagePage reader runs as well.
    if (data[0] % kReaders.size() == 1) // the history page
        readPageBothWays(body);
    Json object;
    // An unreadable body is the reply's format failure, raised before any reader runs.
    if (!fuzz::readsOrRefuses([&] { object = decodeJsonObject(body); }))
        return 0;
    fuzz::check(object.is_object(), "decodeJsonObject gave something other than an object");
    // The result is ignored because a refusal is a valid end. A failed round-trip check inside a
    // reader cannot be swallowed here, since fuzz::check aborts instead of throwing.
    fuzz::readsOrRefuses([&] { reader(object); });
    return 0;
}
