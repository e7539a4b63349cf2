#include "demo_workspace.h"

#include "fake_server_attachments.h"
#include "fake_server_config.h"
#include "fake_server_gazebos.h"
#include "fake_server_uploads.h"

#include <chrono>
#include <functional>

namespace quillora::test {

namespace {

struct Person {
    const char *id;
    const char *name;
    const char *email;
    const char *jobTitle; // shown by the profile card
    const char *about;
};

const Person kPeople[] = {
    {"u2", "Борис Иванов", "boris@quillora.local", "Руководитель проекта",
     "Собираю планы и сроки релизов. Пишите по любым вопросам о сроках."},
    {"u3", "Вера Кузнецова", "vera@quillora.local", "Дизайнер интерфейсов",
     "Рисую экраны и слежу, чтобы тёмная тема не уступала светлой."},
    {"u4", "Глеб Орлов", "gleb@quillora.local", "Инженер сборки",
     "Отвечаю за сборки, проверки и выпуск обновлений."},
};

struct Line {
    const char *sender; // "me" for the demo account
    const char *text;
};

struct DemoChat {
    const char *id;
    const char *type;
    const char *title;
    QList<Line> lines;
};

QString text(const char *utf8) { return QString::fromUtf8(utf8); }

const QString kWorkspaceId = QStringLiteral("w1");

// Files sent in the demo upload to a fake storage of their own (another origin, owned by the
// server); once complete, the messages service knows each attachment and the download route
// serves its bytes, so the sent file shows.
void installFileRoutes(FakeWorkspaceServer &server, FakeMessagesState &messages)
{
    auto *storage = new FakeUploadStorage(&server);
    storage->keepLimit = 100'000'000; // the largest file the client sends
    FakeUploadsState &uploads = installUploadsRoutes(server, *storage);
    FakeAttachmentsState &downloads = installAttachmentRoutes(server, nullptr);
    uploads.onCompleted = [storage, &messages, &downloads](const QString &id,
                                                           const FakeUploadsState::Upload &upload) {
        messages.addAttachment(id, upload.fileName, upload.contentType, upload.size);
        if (const auto put = storage->stored(QStringLiteral("/bucket/") + id))
            downloads.files.insert(id, put->body);
    };
}

// The demo person, owner of the one workspace.
void seedAccount(DemoWorkspace &demo, const QString &email, const QString &password)
{
    const QString me = demo.auth.addAccount(email, password, text("Анна Смирнова"));
    demo.accountId = me;
    demo.auth.addWorkspace(kWorkspaceId, text("Команда Quillora"));
    demo.auth.addMembership(me, kWorkspaceId, QStringLiteral("owner"),
                            {QStringLiteral("workspace.members.read"),
                             QStringLiteral("workspace.invites.read"),
                             QStringLiteral("workspace.invites.write")});
    demo.workspace.workspaceName = text("Команда Quillora");
    demo.server.stateOf<FakeGazebosState>().accountId = me;
    demo.users.addUser(me, text("Анна Смирнова"), email,
                       Json{{"jobTitle", "Продакт-менеджер"}, {"about", "Веду команду Quillora."}});
    demo.workspace.addMember(me, text("Анна Смирнова"), QStringLiteral("owner"));
}

void seedEmpty(DemoWorkspace &demo, const QString &email, const QString &password)
{
    seedAccount(demo, email, password);
}

void seedDefault(DemoWorkspace &demo, const QString &email, const QString &password)
{
    seedAccount(demo, email, password);
    const QString me = demo.accountId;
    demo.auth.workspaceForNewAccounts = kWorkspaceId;
    QList<FakeChatMember> everyone{{me, text("Анна Смирнова"), QStringLiteral("owner")}};
    for (const Person &person : kPeople) {
        const QString id = QString::fromLatin1(person.id);
        demo.auth.addAccount(QString::fromLatin1(person.email), std::nullopt, text(person.name));
        demo.users.addUser(id, text(person.name), QString::fromLatin1(person.email),
                           Json{{"jobTitle", person.jobTitle}, {"about", person.about}});
        demo.workspace.addMember(id, text(person.name));
        everyone.append({id, text(person.name)});
    }

    const QList<DemoChat> demoChats = {
        {"c-team", "group", "Команда",
         {{"u2", "Всем привет! Планёрка сегодня в 11:00."},
          {"u3", "Буду, только чуть опоздаю."},
          {"me", "Отлично, тогда начнём без спешки."}}},
        {"c-design", "channel", "Дизайн",
         {{"u3", "Новые макеты главного экрана уже в папке проекта."},
          {"u4", "Посмотрел — тёмная тема выглядит очень аккуратно."}}},
        {"c-boris", "direct", "Борис Иванов",
         {{"u2", "Анна, пришлёшь отчёт до пятницы?"}, {"me", "Да, пришлю в четверг вечером."}}},
        {"c-release", "group", "Релиз 1.0",
         {{"u4", "Сборка прошла все проверки."}, {"u2", "Отлично! Готовим заметки к выпуску."}}},
    };
    qint64 minutesAgo = 200;
    for (const DemoChat &chat : demoChats) {
        const QString id = QString::fromLatin1(chat.id);
        QList<FakeChatMember> members = everyone;
        if (QString::fromLatin1(chat.type) == u"direct")
            members = {everyone.at(0), everyone.at(1)};
        QStringList memberIds;
        for (const FakeChatMember &member : members)
            memberIds << member.userId;
        demo.messages.addChat(id, memberIds);
        Json last;
        for (const Line &line : chat.lines) {
            const QString sender = QString::fromLatin1(line.sender) == u"me"
                                       ? me
                                       : QString::fromLatin1(line.sender);
            const FakeMessage &message = demo.messages.addText(id, sender, text(line.text));
            last = Json{{"id", toStd(message.id)},
                        {"senderId", toStd(sender)},
                        {"senderName", toStd(demoDisplayName(demo, sender))},
                        {"preview", toStd(text(line.text))},
                        {"sequence", message.sequence}};
        }
        FakeChatRecord &record =
            demo.chats.addChat(id, QString::fromLatin1(chat.type), text(chat.title), members);
        record.lastActivityAt = demo.clock.now() - std::chrono::minutes(minutesAgo);
        minutesAgo -= 45;
        record.extra["lastMessage"] = last;
    }
}

using Seed = std::function<void(DemoWorkspace &, const QString &, const QString &)>;

const QList<std::pair<QString, Seed>> &seeds()
{
    static const QList<std::pair<QString, Seed>> table = {
        {QStringLiteral("default"), seedDefault},
        {QStringLiteral("empty"), seedEmpty},
    };
    return table;
}

} // namespace

DemoWorkspace installDemoRoutes(FakeWorkspaceServer &server, Clock &clock)
{
    DemoWorkspace demo{
        .server = server,
        .clock = clock,
        .auth = installAuthRoutes(server, clock),
        .chats = installChatsRoutes(server, clock),
        .messages = installMessagesRoutes(server, clock),
        .realtime = installRealtimeRoutes(server, clock),
        .users = installUsersRoutes(server),
        .workspace = installWorkspaceRoutes(server, clock),
        .accountId = {},
    };
    installGazeboRoutes(server, clock);
    installConfigRoutes(server);
    installFileRoutes(server, demo.messages);
    return demo;
}

QStringList demoSeedNames()
{
    QStringList names;
    for (const auto &[name, seed] : seeds())
        names << name;
    return names;
}

bool seedDemo(DemoWorkspace &demo, const QString &seedName, const QString &email,
              const QString &password)
{
    for (const auto &[name, seed] : seeds()) {
        if (name == seedName) {
            seed(demo, email, password);
            return true;
        }
    }
    return false;
}

QString demoDisplayName(DemoWorkspace &demo, const QString &userId)
{
    const Json *user = demo.users.user(userId);
    if (!user)
        return {};
    return lenientString(*user, "displayName").value_or(QString());
}

} // namespace quillora::test
