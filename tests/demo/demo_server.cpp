// The local demo workspace server: the loopback fake server of the tests, seeded with a small
// workspace (people, a few chats with messages), run as a program of its own. It prints its
// address as one line "QUILLORA_SERVER_URL=http://127.0.0.1:<port>" once it listens and serves
// until it is stopped. The demo account's e-mail and password come from the environment
// (QUILLORA_DEMO_EMAIL, QUILLORA_DEMO_PASSWORD); scripts/run --demo sets both.

#include "core/time/clock.h"
#include "fake_server.h"
#include "fake_server_auth.h"
#include "fake_server_chats.h"
#include "fake_server_config.h"
#include "fake_server_gazebos.h"
#include "fake_server_messages.h"
#include "fake_server_realtime.h"
#include "fake_server_users.h"
#include "fake_server_workspace.h"

#include <QCoreApplication>
#include <QTextStream>

#include <chrono>

using namespace quillora;
using namespace quillora::test;

namespace {

struct Person {
    const char *id;
    const char *name;
    const char *email;
};

const Person kPeople[] = {
    {"u2", "Борис Иванов", "boris@quillora.local"},
    {"u3", "Вера Кузнецова", "vera@quillora.local"},
    {"u4", "Глеб Орлов", "gleb@quillora.local"},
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

void seed(FakeWorkspaceServer &server, Clock &clock, const QString &email, const QString &password)
{
    FakeAuthState &auth = installAuthRoutes(server, clock);
    FakeChatsState &chats = installChatsRoutes(server, clock);
    FakeMessagesState &messages = installMessagesRoutes(server, clock);
    installRealtimeRoutes(server, clock);
    FakeUsersState &users = installUsersRoutes(server);
    FakeWorkspaceState &workspace = installWorkspaceRoutes(server, clock);
    FakeGazebosState &gazebos = installGazeboRoutes(server, clock);
    installConfigRoutes(server);

    const QString me = auth.addAccount(email, password, text("Анна Смирнова"));
    auth.addWorkspace(QStringLiteral("w1"), text("Команда Quillora"));
    auth.addMembership(me, QStringLiteral("w1"), QStringLiteral("owner"),
                       {QStringLiteral("workspace.members.read"),
                        QStringLiteral("workspace.invites.read"),
                        QStringLiteral("workspace.invites.write")});
    workspace.workspaceName = text("Команда Quillora");
    gazebos.accountId = me;
    users.addUser(me, text("Анна Смирнова"), email);
    workspace.addMember(me, text("Анна Смирнова"), QStringLiteral("owner"));
    QList<FakeChatMember> everyone{{me, text("Анна Смирнова"), QStringLiteral("owner")}};
    for (const Person &person : kPeople) {
        const QString id = QString::fromLatin1(person.id);
        auth.addAccount(QString::fromLatin1(person.email), std::nullopt, text(person.name));
        users.addUser(id, text(person.name), QString::fromLatin1(person.email));
        workspace.addMember(id, text(person.name));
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
    for (const DemoChat &demo : demoChats) {
        const QString id = QString::fromLatin1(demo.id);
        QList<FakeChatMember> members = everyone;
        if (QString::fromLatin1(demo.type) == u"direct")
            members = {everyone.at(0), everyone.at(1)};
        QStringList memberIds;
        for (const FakeChatMember &member : members)
            memberIds << member.userId;
        messages.addChat(id, memberIds);
        Json last;
        for (const Line &line : demo.lines) {
            const QString sender = QString::fromLatin1(line.sender) == u"me"
                                       ? me
                                       : QString::fromLatin1(line.sender);
            const FakeMessage &message = messages.addText(id, sender, text(line.text));
            QString senderName;
            for (const FakeChatMember &member : members) {
                if (member.userId == sender)
                    senderName = member.displayName;
            }
            last = Json{{"id", message.id.toStdString()},
                        {"senderId", sender.toStdString()},
                        {"senderName", senderName.toStdString()},
                        {"preview", text(line.text).toStdString()},
                        {"sequence", message.sequence}};
        }
        FakeChatRecord &chat = chats.addChat(id, QString::fromLatin1(demo.type), text(demo.title),
                                             members);
        chat.lastActivityAt = clock.now() - std::chrono::minutes(minutesAgo);
        minutesAgo -= 45;
        chat.extra["lastMessage"] = last;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString email = qEnvironmentVariable("QUILLORA_DEMO_EMAIL", QStringLiteral("anna@quillora.local"));
    const QString password = qEnvironmentVariable("QUILLORA_DEMO_PASSWORD");
    if (password.isEmpty()) {
        QTextStream(stderr) << "QUILLORA_DEMO_PASSWORD is not set\n";
        return 2;
    }
    SystemClock clock;
    FakeWorkspaceServer server;
    if (server.port() == 0)
        return 1;
    seed(server, clock, email, password);
    QTextStream out(stdout);
    out << "QUILLORA_SERVER_URL=" << server.baseUrl().toString() << Qt::endl;
    return app.exec();
}
