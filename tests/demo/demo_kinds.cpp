/*
 * Builds one group chat that holds a sample of many message kinds: mentions, link previews,
 * replies, a forward, an edit, reactions, code, media, albums, deleted messages and a thread.
 * Pictures are drawn or taken from the media cache and registered with the fake server first, and
 * the messages then refer to them by URL. Two local helpers carry the flow: `add` appends a
 * message and returns its id, and `get` finds it again by id so that details can be set
 * afterwards. Such references must be used before the next `add`.
 */
#include "demo_kinds.h"

#include "demo_gazebos.h"
#include "demo_media_cache.h"
#include "demo_recordings.h"

#include "fake_server_attachments.h"
#include "fake_server_chats.h"
#include "fake_server_gifs.h"
#include "fake_server_messages.h"
#include "generated_gifs.h"
#include "message_samples.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <chrono>

namespace quillora::test {

namespace {

namespace s = samples;

// Every message below goes into this chat; the thread has its own id.
const QString kChat = QStringLiteral("c-kinds");

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Diagonal bands of two colours: a picture without text, so it needs no fonts.
QImage bands(int width, int height, QColor from, QColor to)
{
    // No alpha channel is needed, because the gradient fills the whole picture with opaque colour.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient fill(0, 0, width, height);
    fill.setColorAt(0, from);
    fill.setColorAt(1, to);
    painter.fillRect(image.rect(), fill);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 60));
    // Each band leans right by `height` from bottom to top, so the loop starts at -height to cover
    // the upper left corner too. For 1200 by 600 it starts at -600 and moves by 200 up to 1000,
    // giving nine bands 85 pixels wide. `width` must be at least 6: below that the integer step is
    // zero and the loop would not end.
    for (int x = -height; x < width; x += width / 6)
        painter.drawPolygon(QPolygon({QPoint(x, height), QPoint(x + height, 0),
                                      QPoint(x + height + width / 14, 0),
                                      QPoint(x + width / 14, height)}));
    return image;
}

// bands() as PNG, drawn once per build of the server (demo_media_cache.h).
QByteArray bandsPng(const QString &name, int width, int height, QColor from, QColor to)
{
    // The cache name is made from `name` alone, without size or colours, so two different pictures
    // must not share a name. The lambda captures by value and therefore holds its own copies of
    // the arguments.
    return cachedDemoMedia(QStringLiteral("kinds-") + name + QStringLiteral(".png"),
                           [=] { return png(bands(width, height, from, to)); });
}

// Registers the bytes under `id` and returns message content whose download path contains the same
// id, so the two always match. A width of 0 means there is no picture to preview.
Json attachmentData(FakeAttachmentsState &files, const QString &id, const char *type,
                    const char *fileName, const char *mime, const QByteArray &bytes, int width,
                    int height, const char *caption = nullptr)
{
    files.files.insert(id, bytes);
    Json content = s::attachment(type, toStd(id).c_str(), fileName, mime, bytes.size(),
                                 QStringLiteral("/v1/attachments/%1/download").arg(id), width,
                                 height, caption);
    // Scanned and clean: the client reads only "ready" as a passed scan.
    content["data"]["scanStatus"] = "ready";
    // The text file and the PDF pass 0 by 0 and come out as "unsupported"; a picture 1600 wide
    // comes out as "ready".
    content["data"]["previewStatus"] = width > 0 ? "ready" : "unsupported";
    content["data"]["playbackStatus"] = "unsupported";
    return content;
}

} // namespace

// Run this after the gazebos and their recordings are seeded: the recording summary near the end
// looks up their ids, and demoCallGazeboId returns an empty string before that.
void seedDemoKinds(DemoWorkspace &demo, const QList<FakeChatMember> &members)
{
    using namespace std::chrono;
    QStringList ids;
    for (const FakeChatMember &member : members)
        ids << member.userId;
    // The chat has to exist in the message store before the first `add`, which dereferences it
    // directly.
    demo.messages.addChat(kChat, ids);
    const Instant now = demo.clock.now();
    FakeChatRecord &record = demo.chats.addChat(kChat, QStringLiteral("group"), kDemoKindsChatTitle,
                                                members);
    record.lastActivityAt = now - hours(9);
    record.extra["lastMessage"] = nullptr;
    const QString me = demo.accountId;
    const std::string meId = toStd(me);
    FakeAttachmentsState &files = demo.server.stateOf<FakeAttachmentsState>();
    FakeGifsState &pictures = demo.server.stateOf<FakeGifsState>();
    // Absolute URLs built on the server's own address, so that address must be settled before this
    // runs.
    const QString media = demo.server.baseUrl().toString() + QStringLiteral("/media/gifs/");
    // The key is the last part of the URL used in the messages; renaming one side alone would
    // break the picture.
    pictures.pictures.insert(QStringLiteral("kinds-wide.png"),
                             bandsPng(QStringLiteral("wide"), 1200, 600, QColor(60, 120, 220),
                                      QColor(120, 200, 160)));
    pictures.pictures.insert(QStringLiteral("kinds-tall.png"),
                             bandsPng(QStringLiteral("tall"), 600, 1200, QColor(220, 120, 80),
                                      QColor(240, 200, 90)));
    pictures.pictures.insert(QStringLiteral("kinds-wave.gif"),
                             cachedDemoMedia(QStringLiteral("kinds-wave.gif"),
                                             [] { return generateAnimatedGif(7, 240, 160); }));

    // The sizes stated to the client repeat those drawn above, 1200 by 600 and 600 by 1200, and
    // must be changed together with them.
    const s::Picture wide{media + QStringLiteral("kinds-wide.png"), 1200, 600};
    const s::Picture tall{media + QStringLiteral("kinds-tall.png"), 600, 1200};
    // `add` moves this forward before it stamps a message, so the first one lands at 11 hours 53
    // minutes ago. The 33 gaps of seven minutes, plus the seconds inside albums, take under four
    // hours, so the last message is still about eight hours old.
    Instant at = now - hours(12);
    // Each add returns the message's id: a reference into the chat would not survive the next.
    // Pictures of one album are sent together, seconds apart: minutes apart, midnight could fall
    // inside an album at some hours of the day and split it under a day divider.
    const auto add = [&](const QString &sender, Json content, seconds gap = minutes(7)) {
        FakeMessage message;
        message.id = demo.messages.newId(QStringLiteral("k-"));
        message.senderId = sender;
        message.content = std::move(content);
        FakeMessage &added = demo.messages.appendMessage(*demo.messages.chat(kChat), std::move(message));
        at = at + gap;
        added.createdAt = at;
        return added.id;
    };
    // Returns the id as `add` does, so a call can be wrapped in `get` to change the message just
    // sent.
    const auto say = [&](const QString &sender, const char *text) {
        return add(sender, Json{{"type", "text"}, {"version", 1}, {"data", {{"text", text}}}});
    };
    // Searches the chat anew on each call, which is why ids stay usable while references do not.
    // An unknown id ends the program at once, so a mistake in the seed cannot pass unnoticed.
    const auto get = [&](const QString &id) -> FakeMessage & {
        for (FakeMessage &message : demo.messages.chat(kChat)->messages)
            if (message.id == id)
                return message;
        std::abort();
    };
    const QString boris = QStringLiteral("u2");
    const QString vera = QStringLiteral("u3");
    const QString gleb = QStringLiteral("u4");

    // The id is kept for the reply further down. The last field of the mention, "@Анна", repeats
    // the text as it stands in the message.
    const QString hello = add(boris, s::textWithMentions(
        QStringLiteral("Привет, @Анна! Собрал здесь все виды сообщений, посмотри, пожалуйста 🙂"),
        {{meId.c_str(), "Анна Смирнова", "@Анна"}}));
    // The three link previews differ on purpose in what they carry: this one has every field and a
    // wide picture, the next has an empty description and a tall picture, and the last has no site
    // name and no picture.
    add(vera, s::textWithPreview(
        QStringLiteral("Hi all! Release notes are here: https://notes.example.com/release"),
        QStringLiteral("https://notes.example.com/release"), "Release notes", "Quillora 1.0",
        "What is new in the first release of the desktop client.",
        &wide));
    get(say(me, "Посмотрела, всё на месте. Отвечаю на первое сообщение.")).replyToMessageId = hello;
    // Stays an ordinary text while the reply to it is added; the id is kept so the end of the
    // function can replace its content.
    const QString gone = say(gleb, "Это сообщение потом удалят");
    get(say(boris, "А на что был этот ответ?")).replyToMessageId = gone;
    get(say(vera, "Отвечаю на сообщение, которого уже нет в истории")).replyToMessageId =
        QStringLiteral("k-lost");
    get(say(gleb, "Планёрка переносится на 12:00.")).forward =
        s::forwardFrom("m-elsewhere", "Дарья Морозова");
    // The reference is used up before the next `add`. The edit time is taken from the message's
    // own time, so it always follows it.
    FakeMessage &edited = get(say(me, "Исправила опечатку в этом сообщении"));
    edited.editedAt = edited.createdAt + minutes(2);
    get(say(boris, "Выкатили сборку 1.0!")).reactions = {{me, QStringLiteral("🎉")}, {vera, QStringLiteral("🎉")},
                       {gleb, QStringLiteral("👍")}, {vera, QStringLiteral("🔥")}};
    add(boris, s::textWithPreview(QStringLiteral("Портрет команды https://photos.example.com/team"),
                                  QStringLiteral("https://photos.example.com/team"), "Фото",
                                  "Команда на выставке", "",
                                  &tall));
    add(vera, s::textWithPreview(QStringLiteral("Документация: https://www.docs.example.com/start"),
                                 QStringLiteral("https://www.docs.example.com/start"), "",
                                 "Начало работы", "Как установить клиент и войти.", nullptr));
    // Sixteen numbered lines make a message tall enough to test long text; trimming removes the
    // newline after the last one.
    QString longText;
    for (int i = 1; i <= 16; ++i)
        longText += QStringLiteral("%1. Проверить сборку, вход по ссылке, тёмную тему и уведомления.\n").arg(i);
    say(gleb, longText.trimmed().toUtf8().constData());
    // Alternates the sender: turn 0 is Борис, turn 1 is Вера, and so on. The samples run from one
    // emoji, including one with a skin tone, up to five in a row.
    int turn = 0;
    for (const char *emoji : {"❤️", "👋🏽", "👍👍", "🎉🎉🎉", "🔥🔥🔥🔥", "😂😂😂😂😂"})
        say(turn++ % 2 ? vera : boris, emoji);
    // The last line of the script is much longer than the others, which shows how the code block
    // deals with width.
    add(me, s::snippet("release.sh", "bash",
                       "#!/bin/sh\nset -e\n./scripts/build --release\n./scripts/test\n"
                       "echo \"Сборка 1.0 готова к выпуску, осталось загрузить её в магазин приложений\"\n"));
    // The file name and the 240 by 160 size match the animation registered at the top of the
    // function.
    add(vera, s::gif("kinds-wave", media + QStringLiteral("kinds-wave.gif"), 240, 160,
                     "Кот машет лапой", "KLIPY"));
    // The id serves as both the attachment's id and the cache name, and the drawn size is the size
    // reported in the message.
    add(boris, attachmentData(files, QStringLiteral("k-pic"), "image", "Закат.png", "image/png",
                              bandsPng(QStringLiteral("k-pic"), 1600, 900, QColor(250, 140, 80),
                                       QColor(90, 60, 160)),
                              1600, 900));
    add(vera, attachmentData(files, QStringLiteral("k-pic2"), "image", "Схема.png", "image/png",
                             bandsPng(QStringLiteral("k-pic2"), 800, 800, QColor(80, 160, 120),
                                      QColor(40, 80, 160)),
                             800, 800,
                             "Схема экранов клиента"));
    // Passes no width or height, so attachmentData marks the preview as unsupported.
    add(gleb, attachmentData(files, QStringLiteral("k-doc"), "file", "Отчёт.txt", "text/plain",
                             QByteArrayLiteral("Отчёт о выпуске 1.0\n"), 0, 0));
    add(boris, attachmentData(files, QStringLiteral("k-clip"), "video", "Демо.webm", "video/webm",
                              QByteArray(), 640, 360));
    // The albums' colours.
    const QColor albumColours[][2] = {{QColor(240, 120, 90), QColor(250, 200, 90)},
                                      {QColor(70, 150, 220), QColor(40, 70, 150)},
                                      {QColor(90, 180, 120), QColor(30, 110, 90)},
                                      {QColor(200, 110, 200), QColor(90, 60, 160)}};
    // Albums of two, three and five photos (the fifth counted on the fourth tile, "+1"), and a
    // photo sent with a PDF, which makes a stack of files; the demo person's own album reads its
    // receipts in the metadata row under it. They come before the album of four, which stays in
    // sight when the chat opens.
    const struct {
        // Used both as the group id shared by the photos and as the start of each photo's own id,
        // for example "k-five-1" to "k-five-5".
        const char *album;
        QString sender;
        int count;
        const char *caption;
    } albums[] = {{"k-two", me, 2, "Два снимка с выпуска"},
                  {"k-three", vera, 3, nullptr},
                  {"k-five", boris, 5, "Пять кадров со сцены"}};
    for (const auto &album : albums) {
        for (int i = 0; i < album.count; ++i) {
            const QString id = QStringLiteral("%1-%2").arg(QLatin1String(album.album)).arg(i + 1);
            const QString name = QStringLiteral("Кадр %1.png").arg(i + 1);
            // There are four colour pairs, so the index wraps: the fifth photo (i = 4) starts with
            // the first colour of pair 0 and ends with the second colour of pair 1. Only the first
            // photo gets the album's caption.
            Json item = attachmentData(files, id, "image", name.toUtf8().constData(), "image/png",
                                       bandsPng(id, 900, 700, albumColours[i % 4][0],
                                                albumColours[(i + 1) % 4][1]),
                                       900, 700, i == 0 ? album.caption : nullptr);
            // The shared group id is what marks separate messages as one album; each photo is
            // still a message of its own.
            item["data"]["groupId"] = album.album;
            // The usual seven minutes separate the album from what came before, then five seconds
            // separate its photos, so five photos span 20 seconds.
            add(album.sender, std::move(item), i == 0 ? minutes(7) : seconds(5));
        }
    }
    // The loop below runs over a list without an index, so this flag tells the first item, which
    // gets the long gap.
    bool firstOfMixed = true;
    for (Json item : {attachmentData(files, QStringLiteral("k-mixed-1"), "image", "Обложка.png",
                                      "image/png",
                                      bandsPng(QStringLiteral("k-mixed-1"), 800, 600,
                                               QColor(90, 180, 120), QColor(40, 70, 150)),
                                      800, 600, "Обложка и текст релиза"),
                      attachmentData(files, QStringLiteral("k-mixed-2"), "file", "Релиз.pdf",
                                     "application/pdf", QByteArrayLiteral("%PDF-1.4\n%%EOF\n"),
                                     0, 0)}) {
        // `item` is a copy, because the elements of a braced list are constant; that allows the
        // group id to be added and the content to be moved.
        item["data"]["groupId"] = "k-mixed";
        add(gleb, std::move(item), firstOfMixed ? minutes(7) : seconds(5));
        firstOfMixed = false;
    }
    // An album: four pictures sent together, the first with a caption.
    for (int i = 0; i < 4; ++i) {
        const QString id = QStringLiteral("k-album-%1").arg(i + 1);
        const QString name = QStringLiteral("Выпуск %1.png").arg(i + 1);
        // Uses the colour pairs without wrapping, so the loop's bound of four must not exceed the
        // number of pairs.
        Json item = attachmentData(files, id, "image", name.toUtf8().constData(), "image/png",
                                   bandsPng(id, 1200, 900, albumColours[i][0], albumColours[i][1]),
                                   1200, 900, i == 0 ? "Фото с выпуска" : nullptr);
        item["data"]["groupId"] = "k-album";
        add(boris, std::move(item), i == 0 ? minutes(7) : seconds(5));
    }
    // Sent as ordinary text and emptied right away, with the deletion dated one minute after
    // sending. No reply quotes this one, so the change need not wait.
    FakeMessage &deleted = get(say(gleb, "удалено"));
    deleted.content = s::tombstone();
    deleted.deletedAt = deleted.createdAt + minutes(1);
    // The expiry is counted from the demo clock, not from the message's time, so the invitation
    // still has two hours to run although it was sent hours ago.
    add(boris, s::gazeboInvitation("k-inv", "gz-team", "Планёрка", "u2", "Борис Иванов",
                                   now + hours(2)));
    // The summary of "Планёрка"'s ready recording, which the card opens.
    add(QString(), s::recordingSummary(toStd(demoCallGazeboId(demo)).c_str(),
                                       toStd(demoReadyRecordingSession()).c_str()));
    // The thread hangs on this message, so its id goes into both the lookup that sets the thread
    // summary and the thread's record.
    const QString root = add(vera, s::textWithMentions(
        QStringLiteral("@Борис, давайте обсудим выпуск в ветке"), {{"u2", "Борис Иванов", "@Борис"}}));
    get(root).thread = s::thread("t-kinds", "Выпуск 1.0", 3, now - minutes(25),
                                 {"u2", meId.c_str(), "u4"});
    // The thread is described in two places, the summary on the root message and this record. The
    // id, the title, the count of 3 and the activity time of 25 minutes ago must agree in both.
    FakeChatRecord &thread = demo.chats.addThread(kChat, QStringLiteral("t-kinds"), root, vera,
                                                  QStringLiteral("Выпуск 1.0"));
    thread.lastActivityAt = now - minutes(25);
    thread.extra["replyCount"] = 3;
    // The thread is also a chat of its own in the message store, with the same members as the
    // group.
    demo.messages.addChat(QStringLiteral("t-kinds"), ids);
    // The deleted original turns into a tombstone after the reply quoting it.
    get(gone).content = s::tombstone();
    get(gone).deletedAt = get(gone).createdAt + minutes(30);
}

} // namespace quillora::test
