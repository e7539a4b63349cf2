/*
 * Seeds the fake server's gazebo state and the chat data that refers to it. seedDemoGazebos has to
 * run first: the other functions find its gazebos again by title, and they return an empty id or
 * do nothing when the title is not there. The group gazebo gets a fresh chat id, which
 * seedDemoGazeboGroup later reads back to create the matching chat. The invitation is written
 * twice, as a record in the gazebo state and as a message in the team chat, joined by shared ids.
 */
#include "demo_gazebos.h"

#include "demo_recordings.h"
#include "demo_text.h"

#include "fake_server_gazebos.h"
#include "fake_server_messages.h"

#include <chrono>

namespace quillora::test {

namespace {

// A voice gazebo of the workspace list: persistent, public, without a chat.
Json voiceGazebo(FakeGazebosState &gazebos, const char *title, qint64 position)
{
    Json gazebo = FakeGazebosState::gazebo(gazebos.newId(), demoText(title), position);
    gazebo["videoEnabled"] = false;
    return gazebo;
}

// Scans the gazebos in order and returns the first one whose title matches, or null. The pointer
// leads into the server's own state rather than to a copy, so use it before that entry is changed
// or removed.
const Json *gazeboTitled(FakeGazebosState &gazebos, const QString &title)
{
    for (const auto &[id, gazebo] : gazebos.gazebos) {
        if (lenientString(gazebo, "title") == title)
            return &gazebo;
    }
    return nullptr;
}

} // namespace

// The key by which the call's gazebo is looked up. seedDemoGazebos spells the same title out
// itself, so both must change together; otherwise demoCallGazeboId returns an empty string and no
// invitation is seeded.
QString demoCallGazeboTitle() { return demoText("Планёрка"); }

void seedDemoGazebos(DemoWorkspace &demo, const QString &teamChatId)
{
    using namespace std::chrono;
    FakeGazebosState &gazebos = demo.server.stateOf<FakeGazebosState>();
    const Instant now = demo.clock.now();

    Json call = voiceGazebo(gazebos, "Планёрка", 1);
    call["description"] = toStd(demoText("Ежедневная встреча команды в 11:00."));
    call["recordingEnabled"] = true;
    call["screenSharingEnabled"] = true; // the call's own screen can be shown (--open call-share)
    call["recordingStateRevision"] = "1";
    // Started 12 minutes ago, after both people below had joined (14 and 13 minutes ago), so the
    // recording never predates its participants.
    call["activeRecordingSession"] =
        Json{{"id", "rec-standup"},
             {"status", "active"},
             {"availability", "pending"},
             {"startedAt", toStd(formatIso8601(now - minutes(12)))},
             {"endedAt", nullptr}};
    // voiceGazebo draws the id internally, so it is read back from the JSON for the joins and the
    // recordings.
    const QString callId = QString::fromStdString(call["id"].get<std::string>());
    gazebos.seed(call);
    // Joined after the gazebo is seeded, and in the order of the join times, earliest first.
    gazebos.join(callId, FakeGazebosState::participant(QStringLiteral("u3"),
                                                       demoText("Вера Кузнецова"), now - minutes(14)));
    gazebos.join(callId, FakeGazebosState::participant(QStringLiteral("u2"), demoText("Борис Иванов"),
                                                       now - minutes(13)));

    gazebos.seed(voiceGazebo(gazebos, "Утренний кофе", 2));

    Json off = voiceGazebo(gazebos, "Архив решений", 3);
    off["status"] = "disabled";
    gazebos.seed(off);

    // Gazebos name their chat by a UUID; the demo's chat ids are short names, so the group
    // gazebo carries an id of its own form (the list leaves it out all the same).
    Q_UNUSED(teamChatId);
    Json group = voiceGazebo(gazebos, "Команда", 0);
    // This id is the link to seedDemoGazeboGroup, which creates a chat under exactly this value.
    group["chatId"] = toStd(gazebos.newId());
    gazebos.seed(group);

    Json closed = voiceGazebo(gazebos, "Совет директоров", 0);
    closed["accessType"] = "private";
    gazebos.seed(closed);

    // Comes last because the recordings refer to the ids of gazebos seeded above.
    seedDemoRecordings(demo, callId, QString::fromStdString(group["id"].get<std::string>()));
}

QString demoCallGazeboId(DemoWorkspace &demo)
{
    // Looked up on each call, so no id has to be kept between seeding and use.
    const Json *gazebo =
        gazeboTitled(demo.server.stateOf<FakeGazebosState>(), demoCallGazeboTitle());
    return gazebo ? lenientString(*gazebo, "id").value_or(QString()) : QString();
}

// Takes the chat id from the seeded gazebo instead of a parameter, so the two sides cannot drift
// apart. Without that gazebo, or with a chat id that is not a string, nothing is added.
void seedDemoGazeboGroup(DemoWorkspace &demo, const QList<FakeChatMember> &members)
{
    FakeGazebosState &gazebos = demo.server.stateOf<FakeGazebosState>();
    const Json *group = gazeboTitled(gazebos, demoText("Команда"));
    if (!group || !(*group)["chatId"].is_string())
        return;
    const QString chatId = QString::fromStdString((*group)["chatId"].get<std::string>());
    QStringList ids;
    for (const FakeChatMember &member : members)
        ids << member.userId;
    // The message store and the chat list are separate, so the chat is added to both under one id.
    demo.messages.addChat(chatId, ids);
    FakeChatRecord &chat =
        demo.chats.addChat(chatId, QStringLiteral("group"), demoText("Созвоны команды"), members);
    // The oldest of the list, so the rows other flows read keep their places.
    chat.lastActivityAt = demo.clock.now() - std::chrono::hours(24 * 300);
    chat.extra["lastMessage"] = nullptr;
    // The row carries the group's gazebo, as the server's rows do: its header offers the call.
    chat.extra["gazebo"] = *group;
}

void seedDemoGazeboInvitation(DemoWorkspace &demo, const QString &teamChatId)
{
    using namespace std::chrono;
    FakeGazebosState &gazebos = demo.server.stateOf<FakeGazebosState>();
    const Json *target = gazeboTitled(gazebos, demoCallGazeboTitle());
    FakeChat *chat = demo.messages.chat(teamChatId);
    // Needs both the gazebo and the team chat; if either is absent, neither the record nor the
    // message is made.
    if (!target || !chat)
        return;
    // Computed once, so the record and the message carry the same expiry, eight hours ahead of the
    // demo clock.
    const Instant expires = demo.clock.now() + hours(8);
    // Both ids are drawn before anything is stored, because the record names the message and the
    // message names the record.
    const std::string invitationId = toStd(gazebos.newId());
    const std::string messageId = toStd(demo.messages.newId(QStringLiteral("m-invite-")));
    const Json gazeboId = (*target)["id"];
    gazebos.invitations.append(Json{{"id", invitationId},
                                    {"gazeboId", gazeboId},
                                    {"chatId", toStd(teamChatId)},
                                    {"messageId", messageId},
                                    {"inviterId", "u2"},
                                    {"recipientId", toStd(demo.accountId)},
                                    {"version", 1},
                                    {"expiresAt", toStd(formatIso8601(expires))},
                                    {"presentation", "message"},
                                    {"state", "active"}});
    FakeMessage message;
    message.id = QString::fromStdString(messageId);
    message.senderId = QStringLiteral("u2");
    // These fields repeat the record above: ids, expiry, state and version 1 must stay equal in
    // both places.
    const Json data{{"invitationId", invitationId},
                    {"gazeboId", gazeboId},
                    {"gazeboTitle", toStd(demoCallGazeboTitle())},
                    {"inviter", Json{{"userId", "u2"}, {"displayName", toStd(demoText("Борис Иванов"))}}},
                    {"expiresAt", toStd(formatIso8601(expires))},
                    {"state", "active"},
                    {"invitationVersion", 1}};
    message.content = Json{{"type", "gazebo_invitation"},
                           {"version", 1},
                           {"data", data},
                           {"fallback", toStd(demoText("Приглашение в беседку «Планёрка»"))}};
    // Appended at the chat's current end, so the moment of this call decides where the invitation
    // stands in the conversation.
    demo.messages.appendMessage(*chat, std::move(message));
}

} // namespace quillora::test
