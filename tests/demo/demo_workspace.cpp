#include "demo_workspace.h"

#include "demo_admin.h"
#include "demo_chat_screens.h"
#include "demo_conversation.h"
#include "demo_groups.h"
#include "demo_kinds.h"
#include "demo_media.h"
#include "demo_media_cache.h"
#include "demo_navigation.h"
#include "demo_text.h"

#include "fake_server_attachments.h"
#include "fake_server_bots.h"
#include "fake_server_config.h"
#include "demo_gazebos.h"
#include "fake_server_gazebos.h"
#include "fake_server_gifs.h"
#include "fake_server_uploads.h"

#include <QSet>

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
    const char *presence;     // "online", "away", "busy", "offline"
    const char *directChatId; // the demo person's direct chat with them; null: none
};

// Every presence once; Вера and Дарья have no direct chat with the demo person, and the one
// with Глеб has no messages yet (so he is listed among the people, not as a row).
const Person kPeople[] = {
    {"u2", "Борис Иванов", "boris@quillora.local", "Руководитель проекта",
     "Собираю планы и сроки релизов. Пишите по любым вопросам о сроках.", "online", "c-boris"},
    {"u3", "Вера Кузнецова", "vera@quillora.local", "Дизайнер интерфейсов",
     "Рисую экраны и слежу, чтобы тёмная тема не уступала светлой.", "away", nullptr},
    {"u4", "Глеб Орлов", "gleb@quillora.local", "Инженер сборки",
     "Отвечаю за сборки, проверки и выпуск обновлений.", "busy", "c-gleb"},
    {"u5", "Дарья Морозова", "darya@quillora.local", "Аналитик",
     "Считаю метрики и пишу отчёты по использованию.", "offline", nullptr},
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
    const char *directWith = nullptr; // a direct chat's colleague
};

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
    const QString me = demo.auth.addAccount(email, password, demoText("Анна Смирнова"));
    demo.accountId = me;
    demo.auth.addWorkspace(kWorkspaceId, demoText("Команда Quillora"));
    demo.auth.addMembership(me, kWorkspaceId, QStringLiteral("owner"), demoOwnerCapabilities());
    demo.workspace.workspaceName = demoText("Команда Quillora");
    if (Json *workspace = demo.workspace.workspace(kWorkspaceId))
        (*workspace)["name"] = toStd(demo.workspace.workspaceName);
    demo.server.stateOf<FakeGazebosState>().accountId = me;
    demo.server.stateOf<FakeGazebosState>().accountName = demoText("Анна Смирнова");
    demo.users.addUser(me, demoText("Анна Смирнова"), email,
                       Json{{"jobTitle", "Продакт-менеджер"}, {"about", "Веду команду Quillora."}});
    demo.workspace.addMember(me, demoText("Анна Смирнова"), QStringLiteral("owner"));
}

void seedEmpty(DemoWorkspace &demo, const QString &email, const QString &password)
{
    seedAccount(demo, email, password);
}

Json presenceOf(const char *status, const Instant &now)
{
    const bool online = QString::fromLatin1(status) == u"online";
    return Json{{"status", status},
                {"lastSeenAt", online ? Json(nullptr)
                                      : Json(toStd(formatIso8601(now - std::chrono::hours(3))))}};
}

// A message in the chat, made the row's last message.
void say(DemoWorkspace &demo, const QString &chatId, const QString &sender, const QString &body)
{
    const FakeMessage &message = demo.messages.addText(chatId, sender, body);
    demo.chats.chat(chatId)->extra["lastMessage"] =
        Json{{"id", toStd(message.id)},
             {"senderId", toStd(sender)},
             {"senderName", toStd(demoDisplayName(demo, sender))},
             {"preview", toStd(body)},
             {"sequence", message.sequence}};
}

void sayLines(DemoWorkspace &demo, const QString &chatId, const QList<Line> &lines)
{
    for (const Line &line : lines) {
        const QString sender = QString::fromLatin1(line.sender) == u"me"
                                   ? demo.accountId
                                   : QString::fromLatin1(line.sender);
        say(demo, chatId, sender, demoText(line.text));
    }
}

void seedDefault(DemoWorkspace &demo, const QString &email, const QString &password)
{
    seedAccount(demo, email, password);
    const QString me = demo.accountId;
    demo.auth.workspaceForNewAccounts = kWorkspaceId;
    const Instant now = demo.clock.now();
    if (Json *anna = demo.users.user(me))
        (*anna)["presence"] = presenceOf("online", now);
    const FakeChatMember annaMember{me, demoText("Анна Смирнова"), QStringLiteral("owner")};
    demo.messages.displayNames.insert(me, demoText("Анна Смирнова"));
    QList<FakeChatMember> everyone{annaMember};
    QHash<QString, FakeChatMember> byId;
    for (const Person &person : kPeople) {
        const QString id = QString::fromLatin1(person.id);
        demo.auth.addAccount(QString::fromLatin1(person.email), std::nullopt, demoText(person.name));
        demo.users.addUser(id, demoText(person.name), QString::fromLatin1(person.email),
                           Json{{"jobTitle", person.jobTitle},
                                {"about", person.about},
                                {"presence", presenceOf(person.presence, now)},
                                {"directChatId", person.directChatId ? Json(person.directChatId)
                                                                     : Json(nullptr)}});
        demo.workspace.addMember(id, demoText(person.name));
        // Messages carry their author's name, as the server's sender records do.
        demo.messages.displayNames.insert(id, demoText(person.name));
        everyone.append({id, demoText(person.name)});
        byId.insert(id, everyone.last());
    }

    // The most recent first.
    const QList<DemoChat> demoChats = {
        {"c-team", "group", "Команда",
         {{"u2", "Всем привет! Планёрка сегодня в 11:00."},
          {"u3", "Буду, только чуть опоздаю."},
          {"me", "Отлично, тогда начнём без спешки."}}},
        {"c-release", "group", "Релиз 1.0",
         {{"u4", "Сборка прошла все проверки."},
          {"u2", "Отлично! Готовим заметки к выпуску."},
          {"me", "Заметки начну в ветке, присоединяйтесь."},
          {"u3", "Иконки для магазина приложений готовы."},
          {"u4", "Анна Смирнова, посмотри, пожалуйста, список изменений."},
          {"u2", "Выпуск назначаем на понедельник."}}},
        {"c-design", "channel", "Дизайн",
         {{"u3", "Новые макеты главного экрана уже в папке проекта."},
          {"u4", "Посмотрел — тёмная тема выглядит очень аккуратно."}}},
        {"c-boris", "direct", "Борис Иванов",
         {{"u2", "Анна, пришлёшь отчёт до пятницы?"}, {"me", "Да, пришлю в четверг вечером."}},
         "u2"},
        {"c-flood", "group", "Флудилка",
         {{"u4", "Кто идёт на обед?"},
          {"u3", "Я! Через десять минут."},
          {"u2", "Возьмите мне кофе."},
          {"u5", "И мне, пожалуйста."}}},
        {"c-news", "channel", "Новости компании", {}},
        {"c-gleb", "direct", "Глеб Орлов", {}, "u4"},
        {"c-old", "group", "Старый проект",
         {{"u2", "Проект закрыт, спасибо всем!"}, {"me", "Спасибо, было здорово."}}},
    };
    qint64 minutesAgo = 20;
    for (const DemoChat &chat : demoChats) {
        const QString id = QString::fromLatin1(chat.id);
        QList<FakeChatMember> members = everyone;
        if (chat.directWith)
            members = {annaMember, byId.value(QString::fromLatin1(chat.directWith))};
        demo.messages.addChat(id, demoMemberIds(members));
        FakeChatRecord &record =
            demo.chats.addChat(id, QString::fromLatin1(chat.type), demoText(chat.title), members);
        record.lastActivityAt = now - std::chrono::minutes(minutesAgo);
        record.extra["lastMessage"] = nullptr;
        if (id == u"c-team") {
            seedConversationHistory(demo, id, {QStringLiteral("u2"), QStringLiteral("u3"), me,
                                               QStringLiteral("u4"), QStringLiteral("u5")});
            seedDemoGazebos(demo, id);
            seedDemoGazeboInvitation(demo, id);
        }
        sayLines(demo, id, chat.lines);
        minutesAgo += 40;
    }
    // The groups of the group information screen: a private one with guests and a public one.
    seedDemoGroups(demo, annaMember, everyone.mid(1));
    // The chat of pictures, a video and a document, the oldest of the list.
    seedDemoMedia(demo, everyone);
    // The chat that holds every kind of message, older still.
    seedDemoKinds(demo, everyone);
    // The archive, the group of the information tabs and the group invite links.
    seedDemoChatScreens(demo, everyone);
    // The group of the group gazebo, older still.
    seedDemoGazeboGroup(demo, everyone);

    // A channel far behind: 120 announcements the demo person has not read ("99+").
    for (int n = 1; n <= 120; ++n)
        say(demo, QStringLiteral("c-news"), QStringLiteral("u2"),
            demoText("Новость дня №") + QString::number(n));

    // The states of the rows, as the demo person sees them.
    auto counts = [&demo](const char *id, int unread, int mentions) {
        FakeChatRecord *record = demo.chats.chat(QString::fromLatin1(id));
        record->extra["unreadCount"] = unread;
        record->extra["mentionCount"] = mentions;
    };
    counts("c-release", 3, 1);
    counts("c-flood", 4, 0);
    counts("c-news", 120, 0);
    demo.chats.chat(QStringLiteral("c-team"))->pinnedBy.insert(me);
    // "Кто прочитал" of the demo person's messages in "Команда": Boris and Vera have read
    // everything, Gleb has received it, Darya has not been back since.
    if (FakeChat *team = demo.messages.chat(QStringLiteral("c-team"))) {
        const qint64 newest = team->messages.isEmpty() ? 0 : team->messages.last().sequence;
        team->readSequence.insert(QStringLiteral("u2"), newest);
        team->readSequence.insert(QStringLiteral("u3"), newest);
        team->deliveredSequence.insert(QStringLiteral("u4"), newest);
    }
    demo.chats.chat(QStringLiteral("c-flood"))->mutedBy.insert(me);
    demo.chats.chat(QStringLiteral("c-old"))->archivedBy.insert(me);
    FakeChatRecord &design = *demo.chats.chat(QStringLiteral("c-design"));
    design.draftRevision[me] = 1;
    design.drafts[me] = Json{{"text", toStd(demoText("Макеты посмотрела, пару замечаний пришлю"))},
                             {"replyToMessageId", nullptr},
                             {"revision", 1}};

    // A thread of "Релиз 1.0" that the demo person started and follows, with replies.
    const QString release = QStringLiteral("c-release");
    const QString notes = QStringLiteral("t-notes");
    const QString root = demo.messages.chat(release)->messages.at(2).id;
    FakeChatRecord &thread =
        demo.chats.addThread(release, notes, root, me, demoText("Заметки к выпуску"));
    thread.lastActivityAt = now - std::chrono::minutes(10);
    thread.extra["replyCount"] = 3;
    thread.extra["unreadCount"] = 1;
    demo.messages.addChat(notes, demoMemberIds(thread.members));
    sayLines(demo, notes,
             {{"me", "Собираю здесь пункты для заметок."},
              {"u2", "Добавь исправление входа по ссылке."},
              {"u4", "И ускорение запуска на 30%."}});

    // Threads of "Команда": one the demo person follows, and one archived.
    const QString team = QStringLiteral("c-team");
    const QList<FakeMessage> &teamMessages = demo.messages.chat(team)->messages;
    const QString planRoot = teamMessages.at(teamMessages.size() - 20).id;
    FakeChatRecord &plan = demo.chats.addThread(team, QStringLiteral("t-plan"), planRoot, me,
                                                demoText("План на квартал"));
    plan.lastActivityAt = now - std::chrono::minutes(30);
    plan.extra["replyCount"] = 2;
    demo.messages.addChat(QStringLiteral("t-plan"), demoMemberIds(plan.members));
    sayLines(demo, QStringLiteral("t-plan"),
             {{"u2", "Предлагаю три цели на квартал."}, {"me", "Согласна, распишу по неделям."}});
    const QString oldRoot = teamMessages.at(100).id;
    FakeChatRecord &old = demo.chats.addThread(team, QStringLiteral("t-archived"), oldRoot, me,
                                               demoText("Старая ветка"));
    old.lastActivityAt = now - std::chrono::hours(24 * 300);
    old.archivedBy.insert(me);
    demo.messages.addChat(QStringLiteral("t-archived"), demoMemberIds(old.members));
    sayLines(demo, QStringLiteral("t-archived"), {{"u3", "Обсуждение закрыто."}});

    // Pins, an old reply, and threads followed or not in "Команда".
    seedDemoNavigation(demo);
    // The page a link typed in the composer previews.
    demo.messages.addLinkPreview(QStringLiteral("https://quillora.example/release"),
                                 demoText("Выпуск 1.0: что нового"), QStringLiteral("Quillora"));

    // The workspace's bots, which the group information lists.
    FakeBotsState &bots = demo.server.stateOf<FakeBotsState>();
    bots.addBot(QStringLiteral("b-deploy"), demoText("Сборщик"));
    bots.addBot(QStringLiteral("b-digest"), demoText("Дайджест"));

    // The administration screens' members, invites and workspaces.
    seedDemoAdministration(demo, password);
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
    installBotsRoutes(server, clock);
    installConfigRoutes(server);
    installFileRoutes(server, demo.messages);
    followDemoLifecycle(demo);
    // GIF search answers about sixty animations of our own, made here: shapes moving over a
    // few frames, served by this server. Some are cats, so a search for "кот" finds them.
    const auto cached = [](const QString &name, const std::function<QByteArray()> &draw) {
        return cachedDemoMedia(QStringLiteral("gifs-") + name, draw);
    };
    seedGeneratedGifs(server, installGifRoutes(server), 60,
                      {QStringLiteral("Кот машет лапой"), QStringLiteral("Танцующий круг"),
                       QStringLiteral("Ура!"), QStringLiteral("Спасибо"),
                       QStringLiteral("Рыжий кот"), QStringLiteral("Привет")},
                      6, cached);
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
            // Seeds of different screens that picked the same chat id would serve one chat
            // under two titles (every route finds the first): stop at once instead.
            QSet<QString> chatIds;
            for (const FakeChatRecord &chat : std::as_const(demo.chats.chats)) {
                if (chatIds.contains(chat.id))
                    qFatal("demo seed %s: the chat id %s is used twice", qPrintable(seedName),
                           qPrintable(chat.id));
                chatIds.insert(chat.id);
            }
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
