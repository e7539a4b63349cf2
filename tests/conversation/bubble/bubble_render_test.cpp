// Message bubbles drawn in the conversation over the real root on the loopback server, in both
// themes: texts with mentions, links and metadata (inline and wrapped), runs and delivery marks,
// replies and a forward, link cards, media, emoji, a folded text, a snippet, an invitation,
// notices, thread chips and reactions. The pictures go to build/screenshots/.

#include "conversation_render_fixture.h"
#include "fake_server_gifs.h"
#include "generated_gifs.h"
#include "message_samples.h"
#include "render_input.h"

#include "core/async/spawn.h"
#include "features/messages/data/timeline_store.h"

#include <QAccessible>
#include <QBuffer>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>

namespace quillora::test {
namespace {

namespace s = samples;

// The same ids stand as literals in the samples below ("u3" in the mentions, "u2" as an inviter,
// both in the thread participants), so changing one here means changing those too.
const QString kBoris = QStringLiteral("u2");
const QString kVera = QStringLiteral("u3");

// A test works in a fixed order: add messages to the loopback server's state, call signInLive()
// and makeHome(), then shootChat(), which needs the home to exist. Each test gets a fresh fixture,
// so nothing added in one is seen by another, even where two tests use the same chat.
struct BubbleRender : ConversationRenderFixture {
    // Counts the messages added by the test, over all its chats, and serves as each one's offset
    // in minutes from 09:00.
    int minute = 0;
    BubbleRender()
    {
        // Ages and deadlines are judged against this noon. A thread whose last time is 11:20 reads
        // "40 мин", and an invitation dated 18:00 still lies ahead. Moving the clock changes the
        // expected strings below.
        h.clock.setNow(utc("2026-03-10T12:00:00Z"));
        h.messagesState.displayNames.insert(kBoris, QStringLiteral("Борис Иванов"));
        h.messagesState.displayNames.insert(kVera, QStringLiteral("Вера Кузнецова"));
        h.messagesState.displayNames.insert(h.ann, QStringLiteral("Анна"));
        // One chat per id, so the messages of different subjects do not mix in a picture. A new
        // test with its own chat needs its id here first: add() and msg() use the chat they look
        // up without testing for a missing one.
        for (const char *id : {"bt", "br", "bq", "bl", "bm", "be", "bf", "bs", "bi", "by", "bh", "bx",
                               "ba", "bp", "bc", "bn"}) {
            const QString chat = QString::fromLatin1(id);
            h.chatsState.addChat(chat, QStringLiteral("group"), QStringLiteral("Пузыри ") + chat,
                                 {{h.ann, QStringLiteral("Анна"), QStringLiteral("owner")},
                                  {kBoris, QStringLiteral("Борис Иванов")},
                                  {kVera, QStringLiteral("Вера Кузнецова")}});
            // The chat is registered twice, with the chats state and with the messages state,
            // under the same id and with the same three people. Keep the two member lists in step.
            h.messagesState.addChat(chat, {h.ann, kBoris, kVera});
        }
    }

    // Adds a message and returns its id (a reference would not survive the next add).
    QString add(const char *chat, const QString &sender, Json content)
    {
        // The chat must be one the constructor registered, as the pointer is dereferenced at once.
        FakeChat &c = *h.messagesState.chat(QString::fromLatin1(chat));
        FakeMessage m;
        m.id = h.messagesState.newId(QStringLiteral("m"));
        m.senderId = sender;
        m.content = std::move(content);
        FakeMessage &added = h.messagesState.appendMessage(c, std::move(m));
        // The time is set after the append, so it is this one that stands. Messages lie a minute
        // apart in the order they were added: the first at 09:00, the second at 09:01, and so on,
        // all well before the fixture's noon.
        added.createdAt = utc("2026-03-10T09:00:00Z") + std::chrono::minutes(minute++);
        return added.id;
    }
    QString say(const char *chat, const QString &sender, const char *text)
    {
        // The smallest text content: no mentions, preview or other metadata, just the string.
        // Tests that need more build the content with a sample helper and call add().
        return add(chat, sender, Json{{"type", "text"}, {"version", 1}, {"data", {{"text", text}}}});
    }
    // Finds a stored message so that a test can change it before the client loads it. In a call
    // such as msg(chat, say(...)) the message is added first, as an argument, and only then looked
    // up. The reference holds until the next add, so take it afresh for each change.
    FakeMessage &msg(const char *chat, const QString &id)
    {
        for (FakeMessage &m : h.messagesState.chat(QString::fromLatin1(chat))->messages)
            if (m.id == id)
                return m;
        // There is no message to return a reference to, so an unknown id, which can only be a
        // mistake in the test, ends the whole run here.
        std::abort();
    }

    // Opens the chat in the home and takes its pictures. `prepare` brings the conversation into
    // the state to be drawn, and `inspect` checks the items. Since a picture is taken in each
    // theme, the callbacks can run more than once in a call: a step that must happen once, such as
    // sending or deleting, has to guard itself with a flag declared outside the lambda.
    void shootChat(const char *chat, const QString &name, QSize size = QSize(1280, 720),
                   const std::function<void(QQuickItem &)> &prepare = {},
                   const std::function<void(QQuickItem &)> &inspect = {})
    {
        const QString id = QString::fromLatin1(chat);
        home->selectChat(id);
        // The fourth argument is true for a window narrower than 600: a width of 480 gives true,
        // 1280 gives false.
        shoot(name, size, id, size.width() < 600,
              [&](QQuickItem &root) {
                  // The wait comes before `prepare`, which looks up items and view models of the
                  // open conversation and would otherwise run too early.
                  waitFor(root, QStringLiteral("list"));
                  if (prepare)
                      prepare(root);
                  // Lets the events that `prepare` queued be handled before the picture is taken,
                  // so that it shows their effect.
                  drainEventLoop();
              },
              inspect);
    }
};

// Encodes a plain picture of one colour in memory, so the tests need no image files. The buffer
// writes straight into `bytes`, which is therefore declared before it and outlives it.
QByteArray png(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An attachment of an album whose picture the loopback server serves at `url`.
Json albumItem(const char *type, const char *id, const char *mime, const QString &url,
               const char *album, const char *caption = nullptr, qint64 durationMs = 0,
               const char *status = "ready")
{
    // The id is passed twice, the second time as the file name. That is why a tile is later heard
    // as "Изображение o3". The declared size of 1200 by 900 has the same 4:3 shape as the 600 by
    // 450 pictures the album test serves.
    Json content = samples::attachment(type, id, id, mime, 50000, url, 1200, 900, caption);
    // The scan is finished for every item, while `status` is the caller's choice. An item that is
    // still uploading thus differs from its neighbours in that one field.
    content["data"]["scanStatus"] = "ready";
    content["data"]["status"] = status;
    // Items with the same group id form one album. The album test uses "A" to "D" and expects
    // four.
    content["data"]["groupId"] = album;
    // Without a duration the key is left out altogether instead of being sent as zero, as for
    // pictures and documents.
    if (durationMs > 0)
        content["data"]["durationMs"] = durationMs;
    return content;
}

// Every item of the window, delegates included (a list's delegates are not its QObject
// children), in visual order.
QList<QQuickItem *> allItems(QQuickItem &root)
{
    QList<QQuickItem *> out;
    // The walk starts at the window's content item, so it also reaches items that lie beside
    // `root`. With no window yet it starts at `root` itself. Hidden items are listed too, so
    // callers that count what is drawn must test isVisible().
    QList<QQuickItem *> todo{root.window() ? root.window()->contentItem() : &root};
    while (!todo.isEmpty()) {
        // Taking from the front and appending the children at the back lists a whole level of the
        // tree before the next one. A parent comes before its children.
        QQuickItem *item = todo.takeFirst();
        out << item;
        todo << item->childItems();
    }
    return out;
}

// Names of the accessible list items, used to count albums and to explain a failed lookup. Items
// without an accessible interface are skipped, and hidden rows are included.
QStringList listItems(QQuickItem &root)
{
    QStringList names;
    for (QQuickItem *item : allItems(root))
        if (QAccessibleInterface *face = QAccessible::queryAccessibleInterface(item))
            if (face->role() == QAccessible::ListItem)
                names << face->text(QAccessible::Name);
    return names;
}

// The transcript's row that reads `text`, as a screen reader finds it.
QQuickItem *bubbleOf(QQuickItem &root, const QString &text)
{
    // The first match wins and visibility is not tested, so `text` should occur in one message of
    // the chat only. Callers must check for nullptr before they ask the item for its interface.
    for (QQuickItem *item : allItems(root)) {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(item);
        if (face && face->role() == QAccessible::ListItem
            && face->text(QAccessible::Name).contains(text))
            return item;
    }
    return nullptr;
}

TEST_F(BubbleRender, TextsWithMentionsLinksAndMetadata)
{
    // Each mention gives the user id, the display name and the text as typed. For Вера the last
    // two differ ("Вера Кузнецова" and "@Вера"), which lets the description check below tell which
    // of them is read out.
    add("bt", kBoris,
        s::textWithMentions(QStringLiteral("Привет, @Анна! Посмотри, пожалуйста, макет 🙂 и скажи @Вера, что думаешь."),
                            {{"u1", "Анна", "@Анна"}, {"u3", "Вера Кузнецова", "@Вера"}}));
    say("bt", kVera, "Hi team! The build is at https://builds.example.com/1.0 and notes at www.example.org/notes");
    // A two-letter text and one of a full sentence, since the place of the metadata depends on the
    // room left beside the words.
    say("bt", h.ann, "Ок");
    say("bt", h.ann, "Сейчас посмотрю и отвечу через пару минут, как только закончу с отчётом");
    signInLive();
    makeHome();
    shootChat("bt", QStringLiteral("message-text"), QSize(1280, 720), {}, [](QQuickItem &root) {
        QQuickItem *mention = bubbleOf(root, QStringLiteral("Привет"));
        ASSERT_NE(mention, nullptr) << listItems(root).join(QLatin1Char('\n')).toStdString();
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(mention);
        EXPECT_TRUE(face->text(QAccessible::Name).startsWith(QStringLiteral("Борис Иванов: Привет")));
        EXPECT_EQ(face->text(QAccessible::Description),
                  QStringLiteral("Упоминание: Анна, Упоминание: Вера Кузнецова"));
        QQuickItem *links = bubbleOf(root, QStringLiteral("Hi team"));
        ASSERT_NE(links, nullptr);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(links)->text(QAccessible::Description),
                  QStringLiteral("Ссылка: builds.example.com, Ссылка: www.example.org"));
        // Every surface stays within the 420 px cap.
        for (QQuickItem *item : allItems(root))
            if (item->objectName() == QLatin1String("message-bubble-surface") && item->isVisible())
                EXPECT_LE(item->width(), 420);
    });
    // The same chat again in a narrow window, for the picture alone: no checks are passed.
    shootChat("bt", QStringLiteral("message-text-compact"), QSize(480, 800));
}

TEST_F(BubbleRender, RunsCornersAndDeliveryMarks)
{
    // Three messages in a row from one person, a minute apart, make a run with a first, a middle
    // and a last bubble. Анна's three that follow make a second run on the other side.
    say("br", kBoris, "Первое сообщение серии");
    say("br", kBoris, "Второе");
    say("br", kBoris, "Третье, последнее в серии");
    say("br", h.ann, "Мой ответ, уже прочитан");
    // The reference stays good here because `editedAt` is set before the next say(). The edit is
    // dated a minute after the message itself.
    FakeMessage &edited = msg("br", say("br", h.ann, "Исправленное сообщение"));
    edited.editedAt = edited.createdAt + std::chrono::minutes(1);
    const QString doomed = say("br", h.ann, "Это сообщение удаляется");
    signInLive();
    makeHome();
    // Keeps the delete to a single one: `prepare` may be called again for the next picture, when
    // the message is already in the deleting state and must simply stay there.
    bool started = false;
    shootChat("br", QStringLiteral("message-runs"), QSize(1280, 720), [&](QQuickItem &root) {
        if (started)
            return;
        started = true;
        // A delete held at the server: the deleting state.
        auto *chat = qvariant_cast<OpenChatViewModel *>(root.property("chat"));
        ASSERT_NE(chat, nullptr);
        TimelineStore &store = *chat->timeline();
        // The hold is set before the delete is sent. The request then stays unanswered and the
        // deleting state lasts as long as the pictures need. Set later, the answer could come
        // first and take the message away.
        h.server.hold(QStringLiteral("/v1/chats/br/messages/:messageId"));
        const Message *message = store.messageById(doomed);
        ASSERT_NE(message, nullptr);
        // Started without waiting for its end, which cannot come before the hold is released at
        // the bottom of the test.
        spawn(store.deleteMessage(*message), "delete");
        // Waits for the store to report the state and looks the message up anew at each poll, so
        // it does not lean on the pointer taken before the delete.
        ASSERT_TRUE(runUntil([&] {
            const Message *deleting = store.messageById(doomed);
            return deleting && store.isDeleting(*deleting);
        }));
    }, [&](QQuickItem &root) {
        // Collects the heard names of the visible receipts and failure buttons. Анна has three
        // messages here, and the one being deleted has no "Отправлено", so two are expected.
        QStringList marks;
        for (QQuickItem *item : allItems(root))
            if (item->isVisible() && (item->objectName() == QLatin1String("message-receipts")
                || item->objectName() == QLatin1String("failed-message-actions")))
                marks << QAccessible::queryAccessibleInterface(item)->text(QAccessible::Name);
        // Own stored messages are marked sent; the deleting one shows its ring and "Удаляется…".
        EXPECT_EQ(marks.count(QStringLiteral("Отправлено")), 2);
        EXPECT_FALSE(marks.contains(QStringLiteral("Отправляется")));
        QQuickItem *deleting = bubbleOf(root, QStringLiteral("Это сообщение удаляется"));
        ASSERT_NE(deleting, nullptr);
        // The edited mark is heard with its message, and is a text of its own in the bubble.
        QQuickItem *edited = bubbleOf(root, QStringLiteral("Исправленное сообщение"));
        ASSERT_NE(edited, nullptr);
        EXPECT_TRUE(QAccessible::queryAccessibleInterface(edited)->text(QAccessible::Name)
                        .endsWith(QStringLiteral(", изменено")));
        EXPECT_NE(heardElement(root, QAccessible::StaticText, QStringLiteral("изменено"), edited),
                  nullptr);
    });
    // The held delete is let go only after the pictures. Draining then gives the spawned task a
    // chance to finish while the fixture is still there.
    h.server.release();
    drainEventLoop();
}

TEST_F(BubbleRender, RepliesAndAForward)
{
    const QString original = say("bq", kBoris, "Когда релиз?");
    const QString gone = say("bq", kVera, "Это сообщение потом удалили");
    // The three replies cover the three cases of a quoted message: one that is there, one that
    // gets deleted further down, and one whose id the chat does not know.
    msg("bq", say("bq", h.ann, "В пятницу, если тесты пройдут.")).replyToMessageId = original;
    msg("bq", say("bq", kBoris, "А что тут было?")).replyToMessageId = gone;
    msg("bq", say("bq", kVera, "Отвечаю на старое сообщение")).replyToMessageId =
        QStringLiteral("unknown-message");
    msg("bq", say("bq", kBoris, "Напоминаю про планёрку в 11:00")).forward =
        s::forwardFrom("m-src", "Дарья Морозова");
    // The message is deleted after the reply to it was added, as would happen in a real chat. The
    // content becomes a tombstone and `deletedAt` is set five minutes after `createdAt`.
    msg("bq", gone).content = s::tombstone();
    msg("bq", gone).deletedAt = msg("bq", gone).createdAt + std::chrono::minutes(5);
    signInLive();
    makeHome();
    shootChat("bq", QStringLiteral("message-replies"), QSize(1280, 720), {}, [](QQuickItem &root) {
        int quotes = 0;
        for (QQuickItem *item : allItems(root))
            if (item->objectName() == QLatin1String("reply-quote-surface") && item->isVisible())
                ++quotes;
        // One quote for each of the three replies, so a deleted or unknown original still gets a
        // quote. The forward is not a reply and adds none.
        EXPECT_EQ(quotes, 3);
        EXPECT_NE(findItem(root, "bubble-forwarded"), nullptr);
    });
}

TEST_F(BubbleRender, LinkCards)
{
    const QString base = h.server.baseUrl().toString();
    // A reference to the server's own state, so pictures put in it now are there when the cards
    // ask for them.
    FakeGifsState &served = installGifRoutes(h.server);
    served.pictures.insert(QStringLiteral("wide.png"), png(1200, 600, QColor(60, 120, 220)));
    served.pictures.insert(QStringLiteral("tall.png"), png(600, 1200, QColor(220, 120, 80)));
    // The sizes declared in the previews match the generated pictures: 2:1 for the wide one and
    // 1:2 for the tall one. A card thus gets the same shape from the metadata and from the loaded
    // picture.
    const s::Picture wide{base + QStringLiteral("/media/gifs/wide.png"), 1200, 600};
    const s::Picture tall{base + QStringLiteral("/media/gifs/tall.png"), 600, 1200};
    // An address on the local disk instead of the server. The test checks that the message still
    // has its card, one of the four counted below.
    const s::Picture local{QStringLiteral("file:///etc/hosts"), 800, 400};
    add("bl", kBoris, s::textWithPreview(QStringLiteral("Статья: https://news.example.com/a"), QStringLiteral("https://news.example.com/a"),
                                         "Новости", "Вышла версия 1.0", "Что нового в первой версии клиента.", &wide));
    add("bl", kVera, s::textWithPreview(QStringLiteral("Портрет https://photos.example.com/p"), QStringLiteral("https://photos.example.com/p"),
                                        "Фото", "Портрет", "", &tall));
    // The card without any picture: nullptr stands where the others pass one.
    add("bl", h.ann, s::textWithPreview(QStringLiteral("Документация: https://www.docs.example.com/start"), QStringLiteral("https://www.docs.example.com/start"),
                                        "", "Начало работы", "Как установить и войти.", nullptr));
    add("bl", kBoris, s::textWithPreview(QStringLiteral("Локальная картинка https://evil.example/x"), QStringLiteral("https://evil.example/x"),
                                         "Сайт", "Картинка не загрузится", "", &local));
    signInLive();
    makeHome();
    shootChat("bl", QStringLiteral("message-links"), QSize(1280, 720), {}, [](QQuickItem &root) {
        int cards = 0;
        for (QQuickItem *item : allItems(root)) {
            // Hidden cards are passed over, so the count is of those on show. All four must
            // appear, with or without a usable picture, and each must be heard as a link.
            if (item->objectName() != QLatin1String("link-preview-card") || !item->isVisible())
                continue;
            ++cards;
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(item);
            EXPECT_EQ(face->role(), QAccessible::Link);
        }
        EXPECT_EQ(cards, 4);
    });
}

TEST_F(BubbleRender, MediaFilesAndGifs)
{
    const QString base = h.server.baseUrl().toString();
    add("bm", kBoris, s::attachment("image", "a1", "закат.jpg", "image/jpeg", 120000, base + QStringLiteral("/files/a1"), 1600, 900));
    add("bm", h.ann, s::attachment("image", "a2", "схема.png", "image/png", 80000, base + QStringLiteral("/files/a2"), 800, 800, "Схема экранов"));
    // A document has no picture size, so width and height are zero.
    add("bm", kVera, s::attachment("file", "a3", "отчёт.pdf", "application/pdf", 2400000, base + QStringLiteral("/files/a3"), 0, 0));
    add("bm", kBoris, s::attachment("video", "a4", "демо.mp4", "video/mp4", 9000000, base + QStringLiteral("/files/a4"), 1280, 720));
    // The animation is generated at 240 by 135, half the 480 by 270 its message declares, so the
    // proportions agree. It must be in the server's state before the chat is opened and the
    // address is requested.
    installGifRoutes(h.server).pictures.insert(QStringLiteral("cat.gif"), generateAnimatedGif(3, 240, 135));
    add("bm", kVera, s::gif("g1", base + QStringLiteral("/media/gifs/cat.gif"), 480, 270, "Кот машет лапой", "KLIPY"));
    // This address is an application resource and not one on the server, unlike the cat above. It
    // is the message for which the "gif-unavailable" placeholder is looked up below.
    add("bm", kBoris, s::gif("g2", QStringLiteral("qrc:/assets/branding/klipy-watermark.svg"), 300, 200, "Танцующий робот", nullptr));
    signInLive();
    makeHome();
    shootChat("bm", QStringLiteral("message-media"), QSize(1280, 720), {}, [](QQuickItem &root) {
        EXPECT_NE(findItem(root, "gif-unavailable"), nullptr);
    });
}

TEST_F(BubbleRender, EmojiOnlyMessages)
{
    // The messages hold 1, 1, 2, 3, 4 and 5 emoji. The first two are each one emoji made of two
    // code points, a heart with a variation selector and a hand with a skin tone, so counting code
    // points would give the wrong number. There are no checks, only the pictures.
    say("be", kBoris, "❤️");
    say("be", h.ann, "👋🏽");
    say("be", kVera, "👍👍");
    say("be", h.ann, "🎉🎉🎉");
    say("be", kBoris, "🔥🔥🔥🔥");
    say("be", kVera, "😂😂😂😂😂");
    signInLive();
    makeHome();
    shootChat("be", QStringLiteral("message-emoji"));
}

TEST_F(BubbleRender, ALongTextFoldedAndUnfolded)
{
    // Fourteen lines, each ending in a line break, make a text long enough to be folded. Both
    // messages get the same text, so the two bubbles differ only in sender and state.
    QString longText;
    for (int i = 1; i <= 14; ++i)
        longText += QStringLiteral("Пункт %1: проверить сборку, вход и тёмную тему.\n").arg(i);
    const QString folded = say("bf", kBoris, longText.toUtf8().constData());
    const QString unfolded = say("bf", h.ann, longText.toUtf8().constData());
    signInLive();
    makeHome();
    // Only Анна's message is toggled. Борис's stays as it opens, folded, so the picture shows both
    // states and each of the two labels appears once.
    shootChat("bf", QStringLiteral("message-long-text"), QSize(1280, 720),
              [&](QQuickItem &root) { conversationOf(root)->toggleExpanded(unfolded); },
              [&](QQuickItem &root) {
                  QStringList labels;
                  for (QQuickItem *item : allItems(root))
                      if (item->objectName() == QLatin1String("collapsed-text-toggle") && item->isVisible())
                          labels << QAccessible::queryAccessibleInterface(item)->text(QAccessible::Name);
                  // Sorting makes the comparison independent of the order in which the items are
                  // walked.
                  labels.sort();
                  EXPECT_EQ(labels, (QStringList{"Показать полностью", "Свернуть"}));
                  Q_UNUSED(folded);
              });
}

TEST_F(BubbleRender, ASnippet)
{
    // Twelve lines of code, one of them far too wide for the block, try both limits of a snippet
    // at once. The second snippet is a single short line.
    add("bs", kBoris, s::snippet("main.cpp", "cpp",
                                 "#include <iostream>\n\nint main()\n{\n    std::cout << \"Привет, мир! Это очень длинная строка, которая не помещается в ширину блока кода\" << std::endl;\n    return 0;\n}\n// 1\n// 2\n// 3\n// 4\n// 5\n"));
    add("bs", h.ann, s::snippet("query.sql", "sql", "SELECT id, title FROM chats WHERE archived = 0;"));
    signInLive();
    makeHome();
    shootChat("bs", QStringLiteral("message-snippet"), QSize(1280, 720), {}, [](QQuickItem &root) {
        QQuickItem *copy = findItem(root, "snippet-copy");
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(copy)->text(QAccessible::Name),
                  QStringLiteral("Скопировать код"));
    });
}

TEST_F(BubbleRender, AGazeboInvitation)
{
    // Six hours after the fixture's noon, so the first two invitations are still open: one from
    // Борис and one of Анна's own to the same gazebo. The third is dated 1 March, nine days
    // earlier, and is shown as a past one. The result is judged by the picture alone.
    const Instant later = utc("2026-03-10T18:00:00Z");
    add("bi", kBoris, s::gazeboInvitation("inv1", "gz1", "Планёрка", "u2", "Борис Иванов", later));
    add("bi", h.ann, s::gazeboInvitation("inv2", "gz1", "Планёрка", "u1", "Анна", later));
    add("bi", kVera, s::gazeboInvitation("inv3", "gz2", "Ретро", "u3", "Вера Кузнецова", utc("2026-03-01T10:00:00Z")));
    signInLive();
    makeHome();
    shootChat("bi", QStringLiteral("message-invitation"));
}

TEST_F(BubbleRender, NoticesSummariesAndATombstone)
{
    // Notices and summaries have no author, hence the empty sender. The people are named inside
    // the content instead.
    add("by", QString(), Json{{"type", "system"}, {"version", 1},
                              {"data", {{"event", "member_added"},
                                        {"actor", {{"userId", "u2"}, {"displayName", "Борис Иванов"}}},
                                        {"subject", {{"userId", "u3"}, {"displayName", "Вера Кузнецова"}}}}}});
    add("by", QString(), s::recordingSummary("0F8FAD5B-D9CB-469F-A165-70867728950E", "7c9e6679-7425-40de-944b-e07fc1f90ae7"));
    add("by", QString(), s::recordingSummary("0f8fad5b-d9cb-469f-a165-70867728950e", "7c9e6679-7425-40de-944b-e07fc1f90ae7", 2));
    // The text is only there to get a stored message with a sender. Its content is then replaced
    // as a whole by the tombstone.
    msg("by", say("by", kBoris, "удалено")).content = s::tombstone();
    signInLive();
    makeHome();
    shootChat("by", QStringLiteral("message-system"), QSize(1280, 720), {}, [](QQuickItem &root) {
        QQuickItem *card = findItem(root, "recording-summary-card");
        ASSERT_NE(card, nullptr);
        // The home is made with the fixture's default services here.
        // AnAvailableSummaryOpensTheRecording sets `openRecordingSummary` and expects the same
        // card enabled and under another name.
        EXPECT_FALSE(card->isEnabled());
        EXPECT_EQ(QAccessible::queryAccessibleInterface(card)->text(QAccessible::Name),
                  QStringLiteral("Итоги записи недоступны"));
    });
}

TEST_F(BubbleRender, ThreadChips)
{
    // The last activity at 11:20 is 40 minutes before the fixture's noon, which gives the "40 мин"
    // expected below.
    msg("bh", say("bh", kBoris, "Обсудим план на квартал в ветке")).thread =
        s::thread("t1", "План на квартал", 5, utc("2026-03-10T11:20:00Z"), {"u3", "u1", "u2"});
    // The final `true` marks the thread as archived, and its chip then says so where the other
    // shows an age. The count of 21 also tries the singular: "21 ответ" beside "5 ответов".
    msg("bh", say("bh", h.ann, "Старое обсуждение")).thread =
        s::thread("t2", "Старая ветка", 21, utc("2026-02-01T10:00:00Z"), {"u2"}, true);
    signInLive();
    makeHome();
    shootChat("bh", QStringLiteral("message-thread"), QSize(1280, 720), {}, [](QQuickItem &root) {
        // Chips are found by the start of their object name, as the message ids in it are
        // generated. The labels are sorted so that their order in the tree does not matter.
        QStringList labels;
        for (QQuickItem *item : allItems(root))
            if (item->objectName().startsWith(QLatin1String("thread-chip-m")))
                labels << QAccessible::queryAccessibleInterface(item)->text(QAccessible::Name);
        labels.sort();
        EXPECT_EQ(labels, (QStringList{"Ветка «План на квартал», 5 ответов, 40 мин",
                                       "Ветка «Старая ветка», 21 ответ, в архиве"}));
    });
}

TEST_F(BubbleRender, Reactions)
{
    // Pairs of user and emoji. Two people share one emoji and so one chip, Вера appears with two
    // different ones, and "u4" is not among the members of the chat.
    msg("bx", say("bx", kBoris, "Выкатили 1.0!")).reactions = {{h.ann, QStringLiteral("🎉")}, {kVera, QStringLiteral("🎉")}, {kVera, QStringLiteral("🦜")},
                   {QStringLiteral("u4"), QStringLiteral("👍")}};
    msg("bx", say("bx", h.ann, "Спасибо всем!")).reactions = {{kBoris, QStringLiteral("❤️")}, {kVera, QStringLiteral("❤️")}};
    signInLive();
    makeHome();
    shootChat("bx", QStringLiteral("message-reactions"), QSize(1280, 720), {}, [](QQuickItem &root) {
        // Анна is one of the two who chose this emoji, so its chip has to be heard as her own.
        QQuickItem *own = findItem(root, "reaction-chip-🎉");
        ASSERT_NE(own, nullptr);
        EXPECT_TRUE(QAccessible::queryAccessibleInterface(own)->text(QAccessible::Name).endsWith(QStringLiteral("Ваша реакция")));
    });
}

// A chip acts the same however it is pressed: the pointer, a screen reader's press action, Enter
// or Space on the focused chip. Each way sends one reaction, then takes it back from the chip that
// is now the person's own.
TEST_F(BubbleRender, AReactionChipReactsHoweverItIsPressed)
{
    const QString id = say("bc", kBoris, "Кто за релиз в пятницу?");
    // Вера's reaction keeps the chip in place throughout. When Анна's is taken back one is still
    // left, so there is a chip to press in the next round.
    msg("bc", id).reactions = {{kVera, QStringLiteral("👍")}};
    signInLive();
    makeHome();
    const QString path = QStringLiteral("/v1/chats/bc/messages/%1/reaction").arg(id);
    // Reads the server's state and not the chip, so it tells what was really stored. Without a
    // reaction from Анна it gives an empty string.
    const auto annReacted = [&] {
        for (const auto &[user, emoji] : msg("bc", id).reactions)
            if (user == h.ann)
                return emoji;
        return QString();
    };
    struct Way {
        const char *name;
        std::function<void(QQuickItem &chip)> press;
    };
    // An ASSERT that fails inside `press` leaves only that lambda. The wait for the request that
    // follows each press is what then stops the test.
    const Way ways[] = {
        {"mouse click", [](QQuickItem &chip) {
             QTest::mouseClick(chip.window(), Qt::LeftButton, {}, centreOf(&chip).toPoint());
         }},
        {"accessible press", [](QQuickItem &chip) {
             QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&chip);
             ASSERT_TRUE(face && face->actionInterface());
             ASSERT_TRUE(face->actionInterface()->actionNames().contains(
                 QAccessibleActionInterface::pressAction()));
             face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
         }},
        {"Enter", [](QQuickItem &chip) {
             // Keys are sent to the window, which hands them to the item with active focus, so the
             // chip must hold it first.
             chip.forceActiveFocus();
             ASSERT_TRUE(chip.hasActiveFocus());
             sendKey(*chip.window(), Qt::Key_Return);
         }},
        {"Space", [](QQuickItem &chip) {
             chip.forceActiveFocus();
             ASSERT_TRUE(chip.hasActiveFocus());
             sendKey(*chip.window(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
         }},
    };
    bool done = false;
    shootChat("bc", QStringLiteral("message-reaction-pressed"), QSize(1280, 720), {}, [&](QQuickItem &root) {
        // The checks change the reactions on the server, so they run for the first picture only.
        if (std::exchange(done, true))
            return;
        // Looks the chip up at each poll, because a change of reactions may rebuild it and leave
        // an older pointer behind. It waits for the chip to be visible and for `own` to match.
        const auto chipShows = [&](bool own) {
            return runUntil([&] {
                QQuickItem *chip = findItem(root, "reaction-chip-👍");
                return chip && chip->isVisible() && chip->property("own").toBool() == own;
            });
        };
        for (const Way &way : ways) {
            SCOPED_TRACE(way.name);
            ASSERT_TRUE(chipShows(false));
            // Counts run on through all the ways of pressing, so each round compares with the
            // number it started from: the mouse goes from 0 to 1, the press action from 1 to 2.
            const int sets = h.server.requestCount(path, "PUT");
            way.press(*findItem(root, "reaction-chip-👍"));
            ASSERT_TRUE(runUntil([&] { return h.server.requestCount(path, "PUT") > sets; }));
            ASSERT_TRUE(chipShows(true));
            // First comes the wait for a request and for the chip to change, then the exact count.
            // A press that sent two requests would pass the wait but fail here.
            EXPECT_EQ(h.server.requestCount(path, "PUT"), sets + 1);
            EXPECT_EQ(h.server.lastRequest(path, "PUT")->json->value("emoji", std::string()), "👍");
            EXPECT_EQ(annReacted(), QStringLiteral("👍"));

            // Pressed again the same way, the person's own reaction comes off.
            const int clears = h.server.requestCount(path, "DELETE");
            way.press(*findItem(root, "reaction-chip-👍"));
            ASSERT_TRUE(runUntil([&] { return h.server.requestCount(path, "DELETE") > clears; }));
            ASSERT_TRUE(chipShows(false));
            EXPECT_EQ(h.server.requestCount(path, "DELETE"), clears + 1);
            // Taking the reaction back must not have sent it again as well, so the number of PUT
            // requests is still the one from the first press.
            EXPECT_EQ(h.server.requestCount(path, "PUT"), sets + 1);
            EXPECT_EQ(annReacted(), QString());
        }
    });
}

// A chip of an emoji the workspace does not offer cannot react: a screen reader hears it as
// disabled, and its press action sends nothing, while the chip beside it that can react is heard
// as enabled.
TEST_F(BubbleRender, AnInertReactionChipIsHeardDisabledAndItsPressSendsNothing)
{
    const QString id = say("bn", kBoris, "Кто принёс попугая?");
    // Both reactions are Вера's, so neither chip is Анна's own and the difference between them
    // comes from the emoji alone.
    msg("bn", id).reactions = {{kVera, QStringLiteral("🦜")}, {kVera, QStringLiteral("👍")}};
    signInLive();
    makeHome();
    const QString path = QStringLiteral("/v1/chats/bn/messages/%1/reaction").arg(id);
    bool done = false;
    shootChat("bn", QStringLiteral("message-reaction-inert"), QSize(1280, 720), {}, [&](QQuickItem &root) {
        if (std::exchange(done, true))
            return;
        ASSERT_TRUE(runUntil([&] {
            QQuickItem *chip = findItem(root, "reaction-chip-🦜");
            return chip && chip->isVisible();
        }));
        // The interfaces are fetched only after the wait has seen a visible chip. Both are tested
        // for null before their states are read.
        QAccessibleInterface *inert = QAccessible::queryAccessibleInterface(findItem(root, "reaction-chip-🦜"));
        QAccessibleInterface *live = QAccessible::queryAccessibleInterface(findItem(root, "reaction-chip-👍"));
        ASSERT_TRUE(inert && inert->actionInterface() && live);
        EXPECT_TRUE(inert->state().disabled);
        EXPECT_FALSE(inert->state().focusable);
        EXPECT_FALSE(live->state().disabled);
        EXPECT_TRUE(live->state().focusable);

        inert->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // The press on the chip that can react goes out after it: once it is on the server,
        // anything the inert chip had sent would be there too.
        live->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        ASSERT_TRUE(runUntil([&] { return h.server.requestCount(path, "PUT") > 0; }));
        // The total for this message, as nothing was sent before. One request, carrying the emoji
        // of the live chip, shows that the inert one added none.
        EXPECT_EQ(h.server.requestCount(path, "PUT"), 1);
        EXPECT_EQ(h.server.lastRequest(path, "PUT")->json->value("emoji", std::string()), "👍");
        EXPECT_EQ(h.server.requestCount(path, "DELETE"), 0);
    });
}

TEST_F(BubbleRender, Albums)
{
    const QString base = h.server.baseUrl().toString();
    FakeGifsState &served = installGifRoutes(h.server);
    const QColor colours[] = {QColor(60, 120, 220), QColor(220, 120, 80), QColor(90, 170, 90),
                              QColor(200, 180, 60), QColor(150, 90, 200)};
    // Five pictures of different colours, so that neighbouring tiles can be told apart. The albums
    // share them: the second video, for one, uses the same picture as the first photo.
    for (int i = 0; i < 5; ++i)
        served.pictures.insert(QStringLiteral("p%1.png").arg(i), png(600, 450, colours[i]));
    const auto picture = [&](int i) { return base + QStringLiteral("/media/gifs/p%1.png").arg(i); };
    // Three photos with a caption on the first and one on the second (never shown).
    add("ba", kBoris, albumItem("image", "b1", "image/png", picture(0), "A", "Фото с планёрки"));
    add("ba", kBoris, albumItem("image", "b2", "image/png", picture(1), "A", "Вторая подпись"));
    const QString third = add("ba", kBoris, albumItem("image", "b3", "image/png", picture(2), "A"));
    msg("ba", third).reactions = {{h.ann, QStringLiteral("🔥")}, {kVera, QStringLiteral("🔥")}};
    // Five of one's own: four tiles, the last one "+1"; the second still uploading.
    for (int i = 0; i < 5; ++i) {
        // A named string, because albumItem takes a plain pointer that must stay valid during the
        // call. The ids run from "o0" to "o4".
        const std::string id = "o" + std::to_string(i);
        add("ba", h.ann, albumItem("image", id.c_str(), "image/png", picture(i), "B", nullptr, 0,
                                   i == 1 ? "pending" : "ready"));
    }
    // A picture and a document: a stack of file rows.
    add("ba", kVera, albumItem("image", "v1", "image/png", picture(3), "C"));
    add("ba", kVera, albumItem("file", "v2", "application/pdf", base + QStringLiteral("/files/v2"), "C"));
    // Two videos with their durations.
    add("ba", kBoris, albumItem("video", "w1", "video/mp4", picture(4), "D", nullptr, 7000));
    // 3725000 ms is 1 hour, 2 minutes and 5 seconds, so this label needs hours, while the 7000 ms
    // of the first video is a mere 7 seconds.
    add("ba", kBoris, albumItem("video", "w2", "video/mp4", picture(0), "D", nullptr, 3725000));
    signInLive();
    makeHome();
    // The list builds only the rows within its cache buffer of the viewport: a buffer of a few
    // viewports takes in every album, so all four are checked (rows scrolled out of view wait
    // for reuse hidden).
    const auto isAlbumRow = [](const QString &name) { return name.startsWith(QLatin1String("album-row-")); };
    // The pictures drawn in the albums' tiles and file rows: b1–b3, o0, o2 and o3 (o1 is still
    // uploading, o4 hides behind "+1"), and Вера's photo in her stack.
    const auto drawnPictures = [&](QQuickItem &root) {
        // Gives the name of each visible tile or row that has a loaded picture somewhere beneath
        // it. A container is listed once at most, as the search under it stops at the first such
        // picture.
        QStringList drawn;
        for (QQuickItem *item : allItems(root)) {
            const QString name = item->objectName();
            if (!item->isVisible() || !(name.startsWith(QLatin1String("album-tile-"))
                                        || isAlbumRow(name)))
                continue;
            QList<QQuickItem *> todo = item->childItems();
            while (!todo.isEmpty()) {
                QQuickItem *child = todo.takeFirst();
                // QQuickImage is not in Qt's public headers, so the class is told by its name and
                // the status read as a property, where 1 is Ready. An image still loading or
                // failed is not counted.
                if (child->isVisible() && child->inherits("QQuickImage")
                    && child->property("status").toInt() == 1) {
                    drawn << name;
                    break;
                }
                todo << child->childItems();
            }
        }
        return drawn;
    };
    const auto buildEveryAlbum = [&](QQuickItem &root) {
        QQuickItem *list = findItem(root, "message-timeline");
        ASSERT_NE(list, nullptr);
        list->setProperty("cacheBuffer", 2400);
        // Seven is three of Борис's photos, three of Анна's and one in Вера's stack. The outcome
        // of the wait is not tested here: `inspect` compares the number again and names the
        // pictures that did load.
        runUntil([&] { return drawnPictures(root).size() >= 7; });
    };
    shootChat("ba", QStringLiteral("message-album"), QSize(1280, 1600), buildEveryAlbum, [&](QQuickItem &root) {
        EXPECT_EQ(drawnPictures(root).size(), 7) << drawnPictures(root).join(QLatin1Char(' ')).toStdString();
        // A picture in a stack is downloaded like any other, never "Файл недоступен".
        for (QQuickItem *item : allItems(root))
            EXPECT_FALSE(item->isVisible()
                         && item->objectName() == QLatin1String("attachment-picture-fallback"));
        // Each row of a stack is as high as its body and the 1 + 2 + 2 px around it: nothing
        // else takes room in it.
        for (QQuickItem *item : allItems(root)) {
            if (!item->isVisible() || !isAlbumRow(item->objectName()))
                continue;
            // Searches below the row, level by level, for whichever body it has: a picture or a
            // file row.
            QQuickItem *body = nullptr;
            QList<QQuickItem *> todo = item->childItems();
            while (!todo.isEmpty() && !body) {
                QQuickItem *inner = todo.takeFirst();
                if (inner->objectName() == QLatin1String("attachment-picture")
                    || inner->objectName() == QLatin1String("attachment-file-row"))
                    body = inner;
                todo << inner->childItems();
            }
            ASSERT_NE(body, nullptr) << item->objectName().toStdString();
            // A body of no height would pass the next check without proving anything, so it must
            // first be of a real size.
            EXPECT_GT(body->height(), 40);
            EXPECT_LE(item->height() - body->height(), 5) << item->objectName().toStdString();
        }
        QStringList names = listItems(root);
        EXPECT_EQ(names.filter(QStringLiteral("Альбом: ")).size(), 4)
            << names.join(QLatin1Char('\n')).toStdString();
        QStringList more;
        int tiles = 0;
        for (QQuickItem *item : allItems(root)) {
            if (!item->isVisible())
                continue;
            if (item->objectName().startsWith(QLatin1String("album-tile-")))
                ++tiles;
            // The "+1" mark lies inside a tile, and it is the tile, its parent, that has the
            // accessible name. With five pictures in four tiles the last one shown is o3 and one
            // more is left over.
            if (item->objectName() == QLatin1String("album-more"))
                more << QAccessible::queryAccessibleInterface(item->parentItem())->text(QAccessible::Name);
        }
        // 3 + 4 + 2 tiles; the stack draws file rows instead.
        EXPECT_EQ(tiles, 9);
        EXPECT_EQ(more, QStringList{QStringLiteral("Изображение o3, ещё 1")});
        int rows = 0;
        // Each visible row adds one, so the sum is the height of Вера's stack in rows: the photo
        // v1 and the document v2.
        for (QQuickItem *item : allItems(root))
            rows += item->isVisible() && item->objectName().startsWith(QLatin1String("album-row-"));
        EXPECT_EQ(rows, 2);
    });
    // The narrow window shows the end of the chat: Вера's stack with its photo drawn.
    shootChat("ba", QStringLiteral("message-album-compact"), QSize(480, 800), [&](QQuickItem &root) {
        runUntil([&] { return !drawnPictures(root).filter(QStringLiteral("album-row-")).isEmpty(); });
    }, [&](QQuickItem &root) {
        // One, although the stack has two rows: the document's row draws no picture.
        EXPECT_EQ(drawnPictures(root).filter(QStringLiteral("album-row-")).size(), 1);
    });
}

TEST_F(BubbleRender, PendingAndFailedMessages)
{
    say("bp", kBoris, "Отправь, пожалуйста, отчёт");
    say("bp", h.ann, "Уже отправлено");
    signInLive();
    makeHome();
    bool started = false;
    // Declared outside the lambdas, as they are filled in `prepare` and read by the waits inside
    // it.
    QString failed, pending;
    shootChat("bp", QStringLiteral("message-states"), QSize(1280, 720), [&](QQuickItem &root) {
        if (started)
            return;
        started = true;
        auto *chat = qvariant_cast<OpenChatViewModel *>(root.property("chat"));
        ASSERT_NE(chat, nullptr);
        TimelineStore &store = *chat->timeline();
        const QString create = QStringLiteral("/v1/chats/bp/messages");
        // The server refuses one for good: it stays, failed, with its danger frame.
        h.server.failNext(create, 422, QStringLiteral("message_rejected"));
        // The client id is taken before sending, so the message can be found in the store by it
        // even though the server never accepts it.
        failed = store.newClientId();
        spawn(store.send(QStringLiteral("Это сообщение сервер отклонил"), failed), "send");
        // The failure must be seen before the hold below is set. Both messages go to the same
        // route, and an earlier hold could catch this one as well.
        ASSERT_TRUE(runUntil([&] {
            const Message *m = store.messageById(failed);
            return m && m->delivery == MessageDelivery::Failed;
        }));
        // The next one is held at the server: pending, with its clock mark.
        h.server.hold(create);
        pending = store.newClientId();
        spawn(store.send(QStringLiteral("А это ещё в пути"), pending), "send");
        ASSERT_TRUE(runUntil([&] {
            const Message *m = store.messageById(pending);
            return m && m->delivery == MessageDelivery::Pending;
        }));
    }, [&](QQuickItem &root) {
        // Three states are expected side by side: the held message as being sent, the refused one
        // with its actions, and Анна's stored reply as sent.
        QStringList marks;
        for (QQuickItem *item : allItems(root))
            if (item->isVisible() && (item->objectName() == QLatin1String("message-receipts")
                || item->objectName() == QLatin1String("failed-message-actions")))
                marks << QAccessible::queryAccessibleInterface(item)->text(QAccessible::Name);
        EXPECT_TRUE(marks.contains(QStringLiteral("Отправляется"))) << marks.join(", ").toStdString();
        EXPECT_TRUE(marks.contains(QStringLiteral("Ошибка отправки — открыть действия"))) << marks.join(", ").toStdString();
        EXPECT_TRUE(marks.contains(QStringLiteral("Отправлено")));
    });
    // Lets the held message go through once the pictures are done, and gives its task time to
    // finish before the fixture is taken down.
    h.server.release();
    drainEventLoop();
}

TEST_F(BubbleRender, AnAvailableSummaryOpensTheRecording)
{
    add("by", QString(), s::recordingSummary("0F8FAD5B-D9CB-469F-A165-70867728950E", "7c9e6679-7425-40de-944b-e07fc1f90ae7"));
    signInLive();
    QStringList opened;
    // A copy of the fixture's services to be changed for this test alone. The `this->` is needed
    // because the local variable hides the method of the same name.
    HomeServices services = this->services();
    services.openRecordingSummary = [&opened](const QString &gazeboId, const QString &sessionId) {
        opened << gazeboId + QLatin1Char('/') + sessionId;
    };
    makeHome(std::move(services));
    shootChat("by", QStringLiteral("message-summary-available"), QSize(1280, 720), {}, [&](QQuickItem &root) {
        QQuickItem *card = findItem(root, "recording-summary-card");
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(card->isEnabled());
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(card);
        EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Итоги звонка готовы"));
        // This runs for each picture and adds an entry every time, so only the first is compared.
        // Should nothing have opened, value(0) gives an empty string and the check fails without a
        // crash.
        face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // The ids reach the callback just as the message has them: the capitals of the first one
        // are kept.
        EXPECT_EQ(opened.value(0), QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E/"
                                                  "7c9e6679-7425-40de-944b-e07fc1f90ae7"));
    });
}

} // namespace
} // namespace quillora::test
