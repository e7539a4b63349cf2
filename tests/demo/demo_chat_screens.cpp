/*
 * Seeds the data behind the chat screens: a long archive, a group with a catalogue of media and
 * files, its threads, and answers for group invite links. One record is often spread over several
 * stores that are joined by id: the chat list, the message store, the user directory and the
 * attachment bytes. The ids used in them must therefore match. The entry point builds the group
 * and registers it for messages before the catalogue and the threads are hung on it.
 */
#include "demo_chat_screens.h"

#include "demo_media_cache.h"
#include "demo_text.h"

#include "fake_server_attachments.h"

#include <QBuffer>
#include <QImage>

#include <cstdlib>

namespace quillora::test {

namespace {

// A picture of soft colour bands and a diagonal, so the tiles tell apart. Drawn without fonts:
// the server has no GUI application to reach the font database through.
QByteArray generatedPicture(int n)
{
    // The number alone determines the picture. The hue steps by 37 degrees and wraps, so 1 gives
    // 37 and 10 gives 370 % 360 = 10, which sets neighbouring tiles well apart.
    QImage image(480, 360, QImage::Format_RGB32);
    const QColor base = QColor::fromHsv((n * 37) % 360, 90, 215);
    for (int y = 0; y < image.height(); ++y) {
        // Integer division cuts the 360 rows into six bands of 60, with factors from 100 (the base
        // colour itself) to 160.
        const QColor band = base.darker(100 + (y / 60) * 12);
        // The white line is where x - y is within 5 pixels of n * 7, so it moves right by 7 pixels
        // from one picture to the next.
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, std::abs(x - y - n * 7) < 6 ? QColor(Qt::white) : band);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file extension to take it from.
    image.save(&buffer, "JPG", 80);
    return bytes;
}

void seedArchive(DemoWorkspace &demo, const QList<FakeChatMember> &members, Instant now)
{
    const QString me = demo.accountId;
    for (int n = 1; n <= 32; ++n) {
        const QString id = QStringLiteral("c-archived-%1").arg(n, 2, 10, QChar(u'0'));
        FakeChatRecord &chat = demo.chats.addChat(id, QStringLiteral("group"),
                                                  demoText("Архивная группа ") + QString::number(n),
                                                  members);
        // Group 1 was last active 3 days ago and group 32 34 days ago, so a newest-first order
        // follows the numbers. The external chat below, at 30 hours, comes before them.
        chat.lastActivityAt = now - std::chrono::hours(24 * (n + 2));
        // Archiving is recorded per person: only the demo person has put the chat away, not its
        // other members.
        chat.archivedBy.insert(me);
        demo.messages.addChat(id, {me});
    }
    FakeChatRecord &external = demo.chats.addChat(QStringLiteral("c-archived-partners"),
                                                  QStringLiteral("group"),
                                                  demoText("Совместный запуск"), members);
    external.lastActivityAt = now - std::chrono::hours(30);
    external.archivedBy.insert(me);
    external.extra["external"] = true;
    external.extra["hostWorkspace"] = Json{{"id", "w-partners"}, {"name", "Партнёры «Восток»"}};
    demo.messages.addChat(external.id, {me});
}

// `authors` are the display names of `authorIds`, in the same order.
void seedCatalogue(DemoWorkspace &demo, const QString &chatId, const QStringList &authorIds,
                   const QStringList &authors)
{
    // Expects both lists to be non-empty and equally long, since they are indexed with n modulo
    // their size.
    FakeAttachmentsState &files = demo.server.stateOf<FakeAttachmentsState>();
    // A fixed start instead of the demo clock, so the catalogue's dates stay the same from run to
    // run. Media follow every 5 hours and files every 11, which spreads them over about 9 and 16
    // days.
    const Instant start = *parseIso8601("2026-01-12T09:00:00Z");
    for (int n = 1; n <= 44; ++n) {
        const QString id = QStringLiteral("rv-media-%1").arg(n, 2, 10, QChar(u'0'));
        // Makes 9, 18, 27 and 36 the videos among the 44 entries.
        const bool video = n % 9 == 0;
        Json &entry = demo.chats.addAttachment(chatId, QStringLiteral("media"), id,
                                               QStringLiteral("Макет %1.%2").arg(n).arg(video ? "mp4" : "jpg"),
                                               video ? "video/mp4" : "image/jpeg");
        entry["messageCreatedAt"] = toStd(formatIso8601(start + std::chrono::hours(5 * n)));
        entry["author"] = Json{{"displayName", toStd(authors.at(n % authors.size()))}};
        if (video) {
            // No preview: the tile shows its badge on the background.
            entry["previewStatus"] = "failed";
            // The first video lasts 1:02:05, so a duration with hours is shown too; number 18
            // lasts 83 seconds, or 1:23.
            entry["durationMs"] = n == 9 ? 3'725'000 : 65'000 + n * 1000;
            entry["byteSize"] = 4'800'000;
            continue;
        }
        entry["byteSize"] = 180'000 + n * 3'100;
        // One picture is gone from the server: its tile leaves the grid.
        if (n == 4)
            continue;
        files.files.insert(id, cachedDemoMedia(id + QStringLiteral(".jpg"),
                                               [n] { return generatedPicture(n); }));
    }
    const char *names[] = {"Бриф.pdf", "Смета.xlsx", "Договор.docx", "Отчёт за квартал.pdf",
                           "Презентация.pptx", "Заметки.txt", "Исходники.zip"};
    for (int n = 1; n <= 36; ++n) {
        const QString id = QStringLiteral("rv-file-%1").arg(n, 2, 10, QChar(u'0'));
        // The first seven take a name from the table at n - 1; the bound must match the table's
        // length, or the index would run past it.
        const QString name = n <= 7 ? demoText(names[n - 1])
                                    : QStringLiteral("Материалы %1.pdf").arg(n);
        Json &entry = demo.chats.addAttachment(chatId, QStringLiteral("files"), id, name,
                                               n % 7 == 2 ? "application/vnd.ms-excel" : "application/pdf");
        // Sizes grow with the square, from 16,384 bytes for the second file to about 5.3 million
        // for the last, so the list shows different units.
        entry["byteSize"] = n == 1 ? 12'800 : 4'096 * n * n;
        entry["messageCreatedAt"] = toStd(formatIso8601(start + std::chrono::hours(11 * n)));
        // Every fourth file has no author, which the screen has to cope with. The others are
        // picked with the same index as the message senders below, so name and sender agree.
        if (n % 4 == 0)
            entry["author"] = nullptr;
        else
            entry["author"] = Json{{"displayName", toStd(authors.at(n % authors.size()))}};
        files.files.insert(id, QByteArray("Демо-файл ") + name.toUtf8());
        // The named files' messages are in the chat, so "Показать в чате" finds them.
        if (n <= 7)
            demo.messages.addText(chatId, authorIds.at(n % authorIds.size()),
                                  QStringLiteral("Прикладываю ") + name,
                                  QStringLiteral("m-") + id);
    }
}

void seedThreads(DemoWorkspace &demo, const QString &chatId, Instant now)
{
    // Started by a colleague, so the demo person follows none of them and the chat list's rows
    // stay as they were.
    const QString creator = QStringLiteral("u3");
    struct Thread {
        const char *id;
        const char *title;
        int replies;
        int unread;
        int minutesAgo;
        bool archived;
    };
    // Ages are in minutes, so 60 * 26 is 26 hours. The rows cover unread and read threads, one
    // without replies and two archived ones.
    const Thread threads[] = {
        {"t-rv-icons", "Иконки приложения", 21, 7, 4, false},
        {"t-rv-colors", "Палитра тёмной темы", 12, 0, 90, false},
        {"t-rv-fonts", "Шрифты интерфейса", 3, 1, 60 * 26, false},
        {"t-rv-empty", "Пустые состояния", 0, 0, 60 * 24 * 5, false},
        {"t-rv-old-logo", "Старый логотип", 8, 0, 60 * 24 * 40, true},
        {"t-rv-old-grid", "Сетка 2025", 2, 0, 60 * 24 * 90, true},
    };
    for (const Thread &t : threads) {
        const QString id = QString::fromLatin1(t.id);
        FakeChatRecord &thread = demo.chats.addThread(chatId, id, QStringLiteral("m-") + id,
                                                      creator, demoText(t.title));
        thread.threadArchived = t.archived;
        thread.lastActivityAt = now - std::chrono::minutes(t.minutesAgo);
        // The counts are set directly; no reply messages are added for them here.
        thread.extra["replyCount"] = t.replies;
        thread.extra["unreadCount"] = t.unread;
        // A thread without replies gets no last reply time at all, though it still has a last
        // activity.
        if (t.replies > 0)
            thread.extra["lastReplyAt"] =
                toStd(formatIso8601(now - std::chrono::minutes(t.minutesAgo)));
        demo.messages.addChat(id, {demo.accountId, creator});
    }
}

} // namespace

void seedDemoChatScreens(DemoWorkspace &demo, const QList<FakeChatMember> &members)
{
    // Read once and passed on, so the ages in the archive, the group and the threads count from
    // the same moment.
    const Instant now = demo.clock.now();
    seedArchive(demo, members, now);

    // The group of the information screen's tabs, with a guest from another workspace.
    QList<FakeChatMember> review = members;
    FakeChatMember guest{QStringLiteral("u-guest"), demoText("Ольга Петрова"), QStringLiteral("member")};
    guest.guest = true;
    review.append(guest);
    // The guest is not among the members passed in, so the user directory gets an entry of its own
    // here.
    demo.users.addUser(guest.userId, guest.displayName, QStringLiteral("olga@vostok.example"));
    const QString chatId = QStringLiteral("c-mockups");
    FakeChatRecord &group = demo.chats.addChat(chatId, QStringLiteral("group"), kDemoReviewChatTitle,
                                               review);
    // The oldest of the list, so the rows other flows read keep their places.
    group.lastActivityAt = now - std::chrono::hours(24 * 200);
    group.extra["lastMessage"] = nullptr;
    // Filled in one loop so that position i means the same person in both lists, as seedCatalogue
    // requires. The guest is included and so appears as an author too.
    QStringList memberIds;
    QStringList authors;
    for (const FakeChatMember &member : std::as_const(review)) {
        memberIds << member.userId;
        authors << member.displayName;
    }
    // Comes before seedCatalogue, which adds the messages of the named files to this chat.
    demo.messages.addChat(chatId, memberIds);
    seedCatalogue(demo, chatId, memberIds, authors);
    seedThreads(demo, chatId, now);

    // Group invite links: one whose acceptance asks for a home, one unknown, one whose answer
    // cannot be read.
    demo.workspace.chatInvites.insert(kDemoChatInviteChooseHome,
                                      Json{{"accepted", false}, {"next", "choose_home_workspace"}});
    // Only two links get an entry; the unknown one is simply absent from the map.
    demo.workspace.chatInvites.insert(kDemoChatInviteFailed,
                                      Json{{"accepted", false}, {"next", "retry_later"}});
}

} // namespace quillora::test
