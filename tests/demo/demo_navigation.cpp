#include "demo_navigation.h"

#include "message_samples.h"

namespace quillora::test {

void seedDemoNavigation(DemoWorkspace &demo)
{
    using namespace std::chrono;
    namespace s = samples;
    const QString team = QStringLiteral("c-team");
    const QString me = demo.accountId;
    const Instant now = demo.clock.now();
    FakeChat &chat = *demo.messages.chat(team);

    // Three pins, newest first as the server keeps them.
    const QList<FakeMessage> &messages = chat.messages;
    const qsizetype size = messages.size();
    const qsizetype pinned[] = {size - 5, size - 40, size - 300};
    for (qsizetype at : pinned)
        chat.pins.append({messages.at(at).id, QStringLiteral("u2"), now - minutes(at)});

    // Taken now: adding a chat moves the chats, and `chat` with them.
    const QString designRoot = messages.at(size - 12).id;
    const QString oldMessage = messages.at(200).id;

    // A thread of the group that the demo person does not follow.
    demo.messages.message(team, designRoot)->thread =
        s::thread("t-design", "Разбор макетов", 2, now - minutes(50), {"u3", "u4"});
    FakeChatRecord &design = demo.chats.addThread(team, QStringLiteral("t-design"), designRoot,
                                                  QStringLiteral("u3"), kDemoUnfollowedThreadTitle);
    design.lastActivityAt = now - minutes(50);
    design.extra["replyCount"] = 2;
    QStringList memberIds;
    for (const FakeChatMember &member : design.members)
        memberIds << member.userId;
    demo.messages.addChat(QStringLiteral("t-design"), memberIds);
    demo.messages.addText(QStringLiteral("t-design"), QStringLiteral("u3"),
                          QStringLiteral("Выложила новые макеты экрана входа."));
    demo.messages.addText(QStringLiteral("t-design"), QStringLiteral("u4"),
                          QStringLiteral("Посмотрю сегодня вечером."));

    // The followed thread of the group listens to mentions only.
    if (FakeChatRecord *plan = demo.chats.chat(QStringLiteral("t-plan")))
        plan->notify.insert(me, QStringLiteral("mentions"));

    // The newest line of the group answers a message far above the first page.
    FakeMessage &reply = demo.messages.addText(team, QStringLiteral("u3"), kDemoOldReplyText);
    reply.replyToMessageId = oldMessage;
}

} // namespace quillora::test
