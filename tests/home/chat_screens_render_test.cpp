// The chat management screens drawn over the real root on the loopback server, in both
// themes: the group marks, the new chat screen (form, members, error; and compact), the
// archive (rows, empty, failed; and compact), the attachments page (media, files, empty; and
// compact), the group threads tab (rows, empty) and the chat invite offer (choose-home,
// accepting, failed). Sizes and texts are checked on the items; the pictures go to
// build/screenshots/.

#include "home_fixture.h"

#include "app/app_scope.h"
#include "core/net/qt_http_client.h"
#include "core/net/workspace_scoped_client.h"
#include "fake_server_attachments.h"
#include "features/attachments/data/attachment_clipboard.h"
#include "features/attachments/data/attachment_staging_folder.h"
#include "features/attachments/data/attachment_downloader.h"
#include "features/attachments/data/attachment_saver.h"
#include "features/attachments/presentation/attachment_image_provider.h"
#include "features/attachments/presentation/attachments_scope.h"
#include "features/chats/data/chat_invite_inbox.h"
#include "features/chats/data/group_threads_store.h"
#include "features/chats/presentation/chat_invite_offer_model.h"
#include "features/chats/presentation/chat_rows_model.h"
#include "features/home/presentation/group_info_pane_view_model.h"
#include "features/chats/presentation/chat_list_model.h"
#include "kit_render_support.h"
#include "render_input.h"
#include "render_harness.h"
#include "ui/kit/qml_types/app_theme.h"

#include <QAccessible>
#include <QBuffer>
#include <QImage>
#include <QQuickItem>

namespace quillora::test {
namespace {

// Window sizes of the pictures: kNarrow is the one behind the "-compact" names. Widths checked
// later depend on them. The new chat form, for example, is 560 wide in kWide and takes the whole
// 480 in kNarrow.
const QSize kWide(1280, 720);
const QSize kNarrow(480, 800);

// Gives the address of a screen in the application's own QML resources. Sheets that exist for the
// tests alone are loaded from QUILLORA_UI_TEST_QML_DIR instead. The name is read as Latin-1, so it
// has to stay plain ASCII.
QString screenSource(const char *document)
{
    return QStringLiteral("qrc:/Quillora/features/chats/presentation/") + QLatin1String(document);
}

// Makes real PNG bytes, so that the code under test has something to download and decode. Every
// fortieth row, starting at row 0, is drawn in a darker shade; at the default height of 240 that
// gives six lines, at 0, 40, 80, 120, 160 and 200.
QByteArray picture(QColor colour, int width = 320, int height = 240)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    for (int y = 0; y < height; y += 40)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, colour.darker(140));
    QByteArray bytes;
    // The buffer writes straight into `bytes`, so the encoded picture never touches the disk.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Puts the attachment services and the chat rows around the home fixture and lends them to the QML
// engine through AppScope. A test seeds the fake server, calls start() once, then calls shoot()
// for each picture; data the first reads must find is seeded before start(). Stores, pane and
// server live through the whole test while each shoot() loads its screen anew per theme, so what
// one picture loaded is still there for the next. Members are destroyed in reverse order of
// declaration, which makes their order here matter.
struct ChatScreensRender : HomeFixture {
    // Declared first so that the engine is destroyed after every other member of this struct.
    RenderHarness harness;
    std::unique_ptr<ChatListModel> rows;
    // Adds the attachment routes to the fixture's server, which the base class has already built.
    // The reference is how seedCatalogue() puts in the bytes a download answers with; an id left
    // out of it has no file there.
    FakeAttachmentsState &files = installAttachmentRoutes(h.server, nullptr);
    QtHttpClient http;
    // Each request is made for the workspace "w1", whatever the application has chosen, since the
    // function returns a fixed id.
    WorkspaceScopedClient client{http, h.server.baseUrl(),
                                 [] { return std::optional<QString>(QStringLiteral("w1")); }};
    AttachmentDownloader downloader{h.server.baseUrl(), client, h.clock};
    std::unique_ptr<AttachmentSaver> saver = createAttachmentSaver(h.paths, h.clock);
    AttachmentStagingFolder clipboardCopies{
        PlatformAttachmentClipboard::folderIn(*h.paths.temporary()), h.clock};
    // Keeps a pointer to `clipboardCopies`, so it must stay declared after it.
    PlatformAttachmentClipboard clipboard{&clipboardCopies};
    // Empty until start(). Being declared after the downloader, the saver and the clipboard handed
    // to it, it is destroyed before them.
    std::unique_ptr<AttachmentsScope> scope;

    // The base fixture's application is dropped and made again, with the overlays and pages set in
    // between, so the application the tests use is made when both are already in place.
    ChatScreensRender()
    {
        h.dropApp();
        h.overlays = &overlays;
        h.pages = &pages;
        h.makeApp();
    }
    ~ChatScreensRender() override
    {
        // Pages still open close while their openers live: a page's push ends on the next turn
        // of the event loop, and the opener then ends what it made for the page (the
        // attachments page's catalogue, its thumbnails). Closed only by the fake stack's own
        // end, they would wait for a turn that never comes.
        pages.popToFirst();
        drainEventLoop();
        // The engine lets go of the attachments and the root before the objects behind those
        // pointers are destroyed, so no QML can reach them through AppScope afterwards.
        AppScope::forEngine(harness.engine())->setAttachments(nullptr);
        AppScope::forEngine(harness.engine())->setRoot(nullptr, nullptr);
        // Taken down from the users to the used: the rows and the home go while the application
        // still lives. The second drain lets work they queued on their way out run before the
        // application is dropped too.
        rows.reset();
        home.reset();
        drainEventLoop();
        h.dropApp();
    }

    // Signs in and builds what the screens read, in order of need: the home and the rows need a
    // signed-in application, and AppScope is given its pointers last, when everything they point
    // to exists. Nothing may be drawn with home.get() before this has run.
    void start()
    {
        signInLive();
        makeHome();
        rows = std::make_unique<ChatListModel>(chats(), h.clock);
        // The session token is asked of the application at each call and not stored here, so a
        // token that changes later is picked up.
        scope = std::make_unique<AttachmentsScope>(downloader, *saver, clipboard,
                                                   [this] { return h.app->sessionToken(); });
        installAttachmentImages(harness.engine(), scope.get());
        AppScope::forEngine(harness.engine())->setRoot(h.app.get(), rows.get());
        AppScope::forEngine(harness.engine())->setAttachments(scope.get());
    }

    // Draws `source` in both themes as "<name>-<theme>.png".
    void shoot(const QString &name, const QString &source, QSize size, QVariantMap properties,
               const std::function<void(QQuickItem &)> &prepare = {},
               const std::function<void(QQuickItem &)> &inspect = {})
    {
        // Every theme is a render of its own, so `prepare` and `inspect` run once per theme. A
        // `prepare` must therefore bear repeating: a server failure it needs has to be armed
        // inside it, or armed beforehand once for each theme.
        for (const Themed &theme : kThemes) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(name, QLatin1String(theme.name)).toStdString());
            // The brightness is set before the document is loaded, so the first frame is already
            // in the right theme.
            AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
            const RenderResult result = harness.render(
                source, {.size = size,
                         .initialProperties = properties,
                         .screenshotName = QStringLiteral("%1-%2.png").arg(name, QLatin1String(theme.name)),
                         .prepare = [&](QQuickItem &root) {
                             // The first drain lets work queued while the screen was created
                             // finish before `prepare` touches it; the second does the same for
                             // whatever `prepare` set off, before control returns to the harness.
                             drainEventLoop();
                             if (prepare)
                                 prepare(root);
                             drainEventLoop();
                         },
                         .inspect = inspect});
            // A failure here leaves shoot() and skips the remaining theme, but the calling test
            // goes on to its next picture. Likewise, an ASSERT inside `prepare` or `inspect` ends
            // just that function.
            ASSERT_TRUE(result.ok()) << result.report().toStdString();
        }
    }

    // The value is stored as a plain QObject pointer, the form in which QML takes an object
    // property. It reads `home` at the time of the call, so call it after start().
    QVariantMap homeProperty() { return {{QStringLiteral("home"), QVariant::fromValue<QObject *>(home.get())}}; }

    // The group g1 with pictures, a video and files over more than one page.
    void seedCatalogue(int media = 14, int documents = 8)
    {
        const QColor colours[] = {QColor(0x5B8DEF), QColor(0xF2994A), QColor(0x27AE60),
                                  QColor(0xEB5757), QColor(0x9B51E0), QColor(0x2D9CDB)};
        for (int i = 1; i <= media; ++i) {
            // Ids are padded to two digits, so i = 1 gives "p01". The tests look items up by these
            // names, as in "chat-media-p01".
            const QString id = QStringLiteral("p%1").arg(i, 2, 10, QChar(u'0'));
            // Every fifth entry is a video: p05 and p10 among the default fourteen.
            const bool video = i % 5 == 0;
            Json &entry = h.chatsState.addAttachment(g1(), QStringLiteral("media"), id,
                                                     id + (video ? ".mp4" : ".png"),
                                                     video ? "video/mp4" : "image/png");
            if (video) {
                // p05 lasts 3,725 seconds, which is 1 h 2 min 5 s, so its length needs an hours
                // part; the other videos last 1 min 5 s. With the preview marked failed and no
                // bytes stored, a video has no picture to show.
                entry["durationMs"] = i == 5 ? 3'725'000 : 65'000;
                entry["previewStatus"] = "failed";
            } else if (i != 4) { // the fourth is gone from the server
                files.files.insert(id, picture(colours[i % 6]));
            }
        }
        const char *names[] = {"Отчёт за квартал.pdf", "Смета.xlsx", "Договор.docx", "Макет.fig",
                               "Презентация.pptx", "Заметки.txt", "Архив.zip", "План.pdf"};
        // The eight names repeat when more documents are asked for: f09 is called the same as f01,
        // so tell files apart by id and not by name.
        for (int i = 1; i <= documents; ++i) {
            const QString id = QStringLiteral("f%1").arg(i, 2, 10, QChar(u'0'));
            Json &entry = h.chatsState.addAttachment(g1(), QStringLiteral("files"), id,
                                                     QString::fromUtf8(names[(i - 1) % 8]),
                                                     "application/octet-stream");
            // Sizes grow with the square of the number, from 12,800 bytes for f01 to 819,200 for
            // f08, which spreads them over different orders of magnitude.
            entry["byteSize"] = 12'800 * i * i;
            entry["messageCreatedAt"] = "2026-02-03T10:00:00Z";
            // Every third file (f03, f06 and so on) has no author, so rows without a sender's name
            // are drawn as well.
            if (i % 3 == 0)
                entry["author"] = nullptr;
        }
    }
    // Four active threads of g1 (one with 7 unread) and two archived ones.
    void seedThreads()
    {
        // Reply times are counted back from the fixture's clock, the same clock the stores are
        // given, and not from the machine's time.
        const Instant now = h.clock.now();
        const std::pair<const char *, int> threads[] = {{"Обсуждение релиза", 21},
                                                        {"Вопросы по дизайну", 12},
                                                        {"Планёрка", 3},
                                                        {"Идея без ответов", 0}};
        int n = 0;
        for (const auto &[title, replies] : threads) {
            ++n;
            FakeChatRecord &thread = h.chatsState.addThread(g1(), QStringLiteral("t%1").arg(n),
                                                            QStringLiteral("m%1").arg(n), h.ann,
                                                            QString::fromUtf8(title));
            thread.extra["replyCount"] = replies;
            thread.extra["unreadCount"] = n == 1 ? 7 : 0;
            // The last replies lie 5, 20 and 45 minutes back (5 * n * n for n = 1, 2, 3). The
            // fourth thread has no replies and so gets no reply time at all.
            if (replies > 0)
                thread.extra["lastReplyAt"] =
                    toStd(formatIso8601(now - std::chrono::minutes(5 * n * n)));
        }
        for (int i = 1; i <= 2; ++i) {
            FakeChatRecord &old = h.chatsState.addThread(g1(), QStringLiteral("z%1").arg(i),
                                                         QStringLiteral("mz%1").arg(i), h.ann,
                                                         QStringLiteral("Старая ветка %1").arg(i));
            old.threadArchived = true;
            // The archived threads z1 and z2 get 5 and 6 replies.
            old.extra["replyCount"] = 4 + i;
        }
    }
    // The group's information pane with its attachments page open.
    GroupInfoPaneViewModel *openAttachmentsPage()
    {
        auto *pane = qobject_cast<GroupInfoPaneViewModel *>(
            AppScope::forEngine(harness.engine())->newInfoPane(home.get(), g1(), home.get()));
        // EXPECT and a null return stand in for ASSERT, which works only in functions returning
        // void. Callers have to check the pane for null themselves.
        EXPECT_NE(pane, nullptr);
        if (!pane)
            return nullptr;
        // The store behind the page exists once the page has been opened; the tests wait on that
        // store through attachmentsPage().
        pane->openAttachmentsNow();
        drainEventLoop();
        EXPECT_NE(pane->attachmentsPage(), nullptr);
        return pane;
    }
};

TEST_F(ChatScreensRender, GroupMarks)
{
    start();
    shoot(QStringLiteral("group-marks"), QStringLiteral(QUILLORA_UI_TEST_QML_DIR "/qml/GroupMarksSheet.qml"),
          kWide, {}, {}, [](QQuickItem &root) {
              // The scaled mark is exactly twice the plain one, 36 against 18. A mark with nothing
              // to say takes no width, so it leaves no gap in its row.
              EXPECT_EQ(findItem(root, "marks-guest")->height(), 18);
              EXPECT_EQ(findItem(root, "marks-guest-scaled")->height(), 36);
              EXPECT_EQ(findItem(root, "marks-other")->width(), 0);
              EXPECT_EQ(findItem(root, "marks-public")->width(), 12);
              QQuickItem *narrow = findItem(root, "chat-external-p3");
              ASSERT_NE(narrow, nullptr);
              // The mark may take at most 45 % of a 300 wide row, which is 135; the extra 0.5
              // allows for rounding to pixels.
              EXPECT_LE(narrow->width(), 300 * 0.45 + 0.5);
              EXPECT_EQ(findItem(root, "chat-external-p2")->property("label").toString(), "");
          });
}

TEST_F(ChatScreensRender, NewChatScreen)
{
    // Added before start() so that they are in the directory when it is first read.
    h.usersState.addUser(QStringLiteral("u4"), QStringLiteral("Галина Смирнова"));
    h.usersState.addUser(QStringLiteral("u5"), QStringLiteral("Дмитрий Орлов"));
    start();
    const QString source = screenSource("NewChatScreen.qml");
    shoot(QStringLiteral("new-chat-form"), source, kWide, {}, [](QQuickItem &root) {
        // The screen's model is reached by property name through the meta-object, so a property or
        // method renamed in the model does not break the build here; it shows up as a failed
        // check.
        auto *model = findItem(root, "new-chat-screen")->property("model").value<QObject *>();
        model->setProperty("title", QStringLiteral("Команда проекта"));
        model->setProperty("accessType", QStringLiteral("private"));
    }, [](QQuickItem &root) {
        QQuickItem *card = findItem(root, "new-chat-form");
        EXPECT_EQ(card->width(), 560);
        // With private access the button reads "Next", because choosing the members is still to
        // come. With public access the same action sends the request at once, which the error
        // picture below relies on.
        EXPECT_EQ(findItem(root, "new-chat-action")->property("label").toString(), "Далее");
    });
    shoot(QStringLiteral("new-chat-form-compact"), source, kNarrow, {}, {}, [](QQuickItem &root) {
        EXPECT_EQ(findItem(root, "new-chat-form")->width(), 480);
    });
    shoot(QStringLiteral("new-chat-members"), source, kWide, {}, [&](QQuickItem &root) {
        auto *model = findItem(root, "new-chat-screen")->property("model").value<QObject *>();
        // The people on the second step come from the directory, so it has to be loaded before the
        // step is opened.
        ASSERT_TRUE(runUntil([&] { return h.app->directory().users().size() >= 3; }));
        model->setProperty("title", QStringLiteral("Идеи и планы"));
        model->setProperty("accessType", QStringLiteral("private"));
        // A private chat moves on to the members step here and nothing is created yet.
        QMetaObject::invokeMethod(model, "act");
        QMetaObject::invokeMethod(model, "toggle", Q_ARG(QString, QStringLiteral("u2")));
        drainEventLoop();
    }, [](QQuickItem &root) {
        EXPECT_NE(findItem(root, "new-chat-people-list"), nullptr);
        // One toggle gives "Selected: 2", so the count holds one person besides u2. Both themes
        // expect the same number, which works because each render begins with a fresh selection; a
        // selection kept between them would have u2 switched off the second time.
        EXPECT_EQ(findItem(root, "new-chat-screen")->property("model").value<QObject *>()
                      ->property("membersSubtitle").toString(), "Выбрано: 2");
    });
    shoot(QStringLiteral("new-chat-error"), source, kWide, {}, [&](QQuickItem &root) {
        auto *model = findItem(root, "new-chat-screen")->property("model").value<QObject *>();
        model->setProperty("title", QStringLiteral("Маркетинг"));
        model->setProperty("accessType", QStringLiteral("public"));
        // Armed inside `prepare`, so each theme's own attempt meets one refusal, and before "act",
        // which sends the request.
        h.server.failNext(QStringLiteral("/v1/chats/group"), 400, QStringLiteral("invalid_request"));
        QMetaObject::invokeMethod(model, "act");
        ASSERT_TRUE(runUntil([&] { return !chats().createErrorText().isEmpty(); }));
    }, [](QQuickItem &root) {
        EXPECT_EQ(findItem(root, "new-chat-error")->property("text").toString(),
                  "Проверьте название и участников");
    });
}

TEST_F(ChatScreensRender, Archive)
{
    for (int i = 1; i <= 12; ++i) {
        FakeChatRecord &chat = h.chatsState.addChat(
            QStringLiteral("ar%1").arg(i, 2, 10, QChar(u'0')), QStringLiteral("group"),
            i == 2 ? QStringLiteral("Совместный проект с партнёрами") : QStringLiteral("Архивная группа %1").arg(i),
            {{h.ann, QStringLiteral("Анна"), QStringLiteral("owner")}});
        // Archiving is kept per person: the chat is archived for the signed-in user and not for
        // everyone in it.
        chat.archivedBy.insert(h.ann);
        if (i == 2) {
            // ar02 alone is hosted by another workspace, which gives one row the external mark and
            // the longer description checked below.
            chat.extra["external"] = true;
            chat.extra["hostWorkspace"] = Json{{"id", "wx"}, {"name", "Северный офис"}};
        }
    }
    start();
    const QString source = screenSource("ArchiveScreen.qml");
    // Rows and the empty state both end in the ready phase, so this one wait serves the first two
    // pictures and the last.
    auto waitRows = [&](QQuickItem &) {
        ASSERT_TRUE(runUntil([&] { return home->archive().phase() == ArchivePhase::ready; }));
    };
    shoot(QStringLiteral("archive-rows"), source, kWide, homeProperty(), waitRows,
          [](QQuickItem &root) {
              EXPECT_NE(findItem(root, "archived-ar01"), nullptr);
              // The external mark inside the row's button is said by the row.
              QAccessibleInterface *hosted =
                  QAccessible::queryAccessibleInterface(findItem(root, "archived-ar02"));
              ASSERT_NE(hosted, nullptr);
              EXPECT_TRUE(hosted->text(QAccessible::Description)
                              .startsWith(QStringLiteral("Группа пространства «Северный офис», ")));
          });
    shoot(QStringLiteral("archive-rows-compact"), source, kNarrow, homeProperty(), waitRows);
    h.server.failNext(QStringLiteral("/v1/chats"), 500, std::nullopt, 2); // one per theme
    // The client drops its twelve rows while the server still has them archived, so the next
    // picture is not drawn over the rows of the earlier one.
    for (int i = 1; i <= 12; ++i)
        home->archive().forget(QStringLiteral("ar%1").arg(i, 2, 10, QChar(u'0')));
    shoot(QStringLiteral("archive-failed"), source, kWide, homeProperty(), [&](QQuickItem &) {
        ASSERT_TRUE(runUntil([&] { return home->archive().phase() == ArchivePhase::failed; }));
    });
    // Now the server has nothing archived either, and the next successful read comes back empty.
    // This relies on the two failures above having been used up, one by each theme; one left over
    // would turn the empty picture into a failed one.
    for (FakeChatRecord &chat : h.chatsState.chats)
        chat.archivedBy.clear();
    shoot(QStringLiteral("archive-empty"), source, kWide, homeProperty(), waitRows);
}

TEST_F(ChatScreensRender, AttachmentsPage)
{
    seedCatalogue(40, 34);
    start();
    // One pane, and so one attachment store, serves all the pictures of this test. What the first
    // render loads is already there for the later ones, and their waits may end at once.
    GroupInfoPaneViewModel *pane = openAttachmentsPage();
    ASSERT_NE(pane, nullptr);
    const QString source = screenSource("ChatAttachmentsScreen.qml");
    const QVariantMap properties{{QStringLiteral("pane"), QVariant::fromValue<QObject *>(pane)}};
    // Waits in stages, each needing the one before: the list arrives, a tile gets its thumbnail
    // address, the broken picture leaves the grid, and the first picture is decoded. Polishing
    // inside the waits matters, because the grid makes and places its tiles during polish.
    auto waitMedia = [&](QQuickItem &root) {
        ChatAttachmentStore *store = pane->attachmentsPage();
        ASSERT_TRUE(runUntil([&] { return !store->tab(ChatAttachmentCategory::media).items.empty(); }));
        // The tiles in view are made, fetch their pictures once, and decode them.
        polishAll(root);
        ASSERT_TRUE(runUntil([&] {
            QQuickItem *tile = findItem(root, "chat-media-p01");
            return tile && !tile->property("thumbnail").toString().isEmpty();
        }));
        // The fourth picture's download answers 404 over the loopback socket: a fixed number of
        // event-loop rounds can end before that answer arrives, so wait for the grid to drop it.
        ASSERT_TRUE(runUntil([&] {
            polishAll(root);
            return findItem(root, "chat-media-p04") == nullptr;
        }));
        // `tile` is used just as a yes or no before the loop and is not read inside it, so it does
        // no harm if the grid replaces that tile during the fifty rounds.
        QQuickItem *tile = findItem(root, "chat-media-p02");
        for (int round = 0; round < 50 && tile; ++round) {
            polishAll(root);
            drainEventLoop();
        }
        // The first picture is decoded and drawn.
        ASSERT_TRUE(runUntil([&] {
            polishAll(root);
            QQuickItem *first = findItem(root, "chat-media-p01");
            for (QQuickItem *child : first ? first->childItems() : QList<QQuickItem *>()) {
                // The image class is private to Qt, hence the check by class name. Status 1 is
                // Image.Ready, meaning the picture is loaded and no longer on its way; a thumbnail
                // address alone does not prove that.
                if (child->inherits("QQuickImage") && child->property("status").toInt() == 1)
                    return true;
            }
            return false;
        }));
    };
    shoot(QStringLiteral("chat-attachments-media"), source, kWide, properties, waitMedia,
          [&](QQuickItem &root) {
              QQuickItem *tile = findItem(root, "chat-media-p01");
              ASSERT_NE(tile, nullptr);
              EXPECT_FALSE(tile->property("thumbnail").toString().isEmpty());
              // The picture whose download answers 404 left the grid.
              EXPECT_EQ(findItem(root, "chat-media-p04"), nullptr);
              // The keys walk the tiles over the grid's rows and stop at its start.
              QQuickItem *grid = findItem(root, "chat-media-grid");
              ASSERT_NE(grid, nullptr);
              QQuickWindow &window = *root.window();
              // Keys reach an item through a window that is shown and an item that has active
              // focus, so both are arranged before the first key is sent.
              window.show();
              ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
              grid->forceActiveFocus(Qt::TabFocusReason);
              const int columns = grid->property("columns").toInt();
              sendKey(window, Qt::Key_Right);
              sendKey(window, Qt::Key_Down);
              // Right moves from tile 0 to 1, and Down adds one full row. With 6 columns, for
              // instance, that is tile 7. The column count is read from the grid, so the check
              // survives a change in tile size.
              EXPECT_EQ(grid->property("currentTile").toInt(), 1 + columns);
              // Up returns to tile 1 and the first Left to tile 0. The second Left has nowhere to
              // go and must leave the focus on 0 instead of wrapping or going negative.
              sendKey(window, Qt::Key_Up);
              sendKey(window, Qt::Key_Left);
              sendKey(window, Qt::Key_Left);
              EXPECT_EQ(grid->property("currentTile").toInt(), 0);
              EXPECT_TRUE(tile->property("current").toBool());
          });
    shoot(QStringLiteral("chat-attachments-media-compact"), source, kNarrow, properties, waitMedia);
    shoot(QStringLiteral("chat-attachments-files"), source, kWide, properties, [&](QQuickItem &root) {
        auto *model = findItem(root, "chat-attachments-screen")->property("model").value<QObject *>();
        // Tab 1 is the files. Each render creates a new screen, so the tab has to be picked again
        // for each theme.
        model->setProperty("currentTab", 1);
        ChatAttachmentStore *store = pane->attachmentsPage();
        ASSERT_TRUE(runUntil([&] { return !store->tab(ChatAttachmentCategory::files).items.empty(); }));
    }, [](QQuickItem &root) { EXPECT_NE(findItem(root, "chat-file-f01"), nullptr); });
}

TEST_F(ChatScreensRender, AttachmentsPageEmpty)
{
    start();
    GroupInfoPaneViewModel *pane = openAttachmentsPage();
    ASSERT_NE(pane, nullptr);
    shoot(QStringLiteral("chat-attachments-empty"), screenSource("ChatAttachmentsScreen.qml"), kWide,
          {{QStringLiteral("pane"), QVariant::fromValue<QObject *>(pane)}}, [&](QQuickItem &) {
              ChatAttachmentStore *store = pane->attachmentsPage();
              // An empty list looks the same before the question as after the answer. Only a read
              // that was asked for and is no longer running shows that the group really has no
              // attachments.
              ASSERT_TRUE(runUntil([&] { return store->tab(ChatAttachmentCategory::media).asked
                                                && !store->tab(ChatAttachmentCategory::media).loading; }));
          });
}

TEST_F(ChatScreensRender, GroupThreadsTab)
{
    const QString source = QStringLiteral(QUILLORA_UI_TEST_QML_DIR "/qml/GroupThreadsOnPage.qml");
    start();
    auto *pane = qobject_cast<GroupInfoPaneViewModel *>(
        AppScope::forEngine(harness.engine())->newInfoPane(home.get(), g1(), home.get()));
    ASSERT_NE(pane, nullptr);
    // Each theme's tab starts a read of its own once shown. The store stays loaded from the
    // first theme's tab, so only the end of this tab's read means the picture shows its rows
    // rather than the ring an empty section shows while it is read again.
    const auto readByTheTab = [](QQuickItem &root, GroupThreadsStore &threads) {
        QQuickItem *tab = findItem(root, "group-threads-tab");
        ASSERT_NE(tab, nullptr);
        ASSERT_TRUE(runUntil([&] {
            return tab->property("started").toBool() && threads.active().loaded
                   && !threads.active().loading;
        }));
        // The body is "list" for a group without threads too: this helper serves both cases, and
        // the empty note is looked for separately.
        EXPECT_EQ(tab->property("body").toString(), "list");
    };
    GroupThreadsStore *empty = pane->newThreads(home.get());
    shoot(QStringLiteral("group-threads-empty"), source, kWide,
          {{QStringLiteral("store"), QVariant::fromValue<QObject *>(empty)}},
          [&](QQuickItem &root) { readByTheTab(root, *empty); },
          [](QQuickItem &root) { EXPECT_NE(findItem(root, "group-threads-empty"), nullptr); });
    // Seeded after the empty pictures are done, and followed by a new store, so the rows are read
    // from the server and not from the store that already found nothing.
    seedThreads();
    GroupThreadsStore *store = pane->newThreads(home.get());
    shoot(QStringLiteral("group-threads-rows"), source, kWide,
          {{QStringLiteral("store"), QVariant::fromValue<QObject *>(store)}}, [&](QQuickItem &root) {
              readByTheTab(root, *store);
              // The tab's own read covers the active threads; the archived ones are fetched here
              // explicitly, so that z1 and z2 are in the picture.
              test::waitFor(store->loadArchive());
          }, [](QQuickItem &root) {
              EXPECT_NE(findItem(root, "group-thread-unread-t1"), nullptr);
              // Archived threads are drawn at 0.6 opacity. The unread mark is looked for on t1,
              // the one thread seeded with unread replies.
              EXPECT_DOUBLE_EQ(findItem(root, "group-thread-z1")->opacity(), 0.6);
          });
}

// The group information screen as the home shows it, each tab with its real page: the group
// gazebo's recordings, the threads, the media grid and the files.
TEST_F(ChatScreensRender, GroupInformationTabsWithTheirPages)
{
    seedCatalogue();
    seedThreads();
    start();
    const QString source = QStringLiteral(QUILLORA_UI_TEST_QML_DIR "/qml/GroupInfoHomePane.qml");
    const QVariantMap properties{{QStringLiteral("home"), QVariant::fromValue<QObject *>(home.get())},
                                 {QStringLiteral("chatId"), g1()}};
    struct Tab {
        // The key does three jobs: it names the picture, completes the tab button's object name
        // and finds the tab in the screen's list. All three break if it differs from the screen's
        // own key.
        const char *key;
        const char *shown; // an item of the page that shows it is there
    };
    const Tab tabs[] = {{"gazebo", "group-info-recordings"},
                        {"threads", "group-thread-t1"},
                        {"media", "chat-media-p01"},
                        {"files", "chat-file-f01"}};
    for (const Tab &tab : tabs) {
        const QString key = QString::fromLatin1(tab.key);
        const QByteArray tabItem = QByteArrayLiteral("group-info-tab-") + tab.key;
        shoot(QStringLiteral("group-info-page-") + key, source, kWide, properties,
              [&](QQuickItem &root) {
                  QQuickItem *screen = findItem(root, "group-info");
                  ASSERT_NE(screen, nullptr);
                  // The tabs are filled in after the screen is created, so both the list and this
                  // tab's button are awaited before an index is looked up.
                  ASSERT_TRUE(runUntil([&] {
                      return screen->property("tabs").toList().size() >= 4
                             && findItem(root, tabItem.constData()) != nullptr;
                  }));
                  const QVariantList keys = screen->property("tabs").toList();
                  // The index is found by key and not taken from the order of the table above, so
                  // the screen may reorder its tabs or gain one. An unknown key stays at -1 and
                  // fails the check below.
                  int index = -1;
                  for (int i = 0; i < keys.size(); ++i) {
                      if (keys[i].toMap().value(QStringLiteral("key")).toString() == key)
                          index = i;
                  }
                  ASSERT_GE(index, 0) << tab.key;
                  screen->setProperty("currentTab", index);
                  ASSERT_TRUE(runUntil([&] {
                      polishAll(root);
                      QQuickItem *item = findItem(root, tab.shown);
                      // Existing is not enough: an item can be there while its page is hidden, so
                      // it must also be visible.
                      if (!item || !item->isVisible())
                          return false;
                      // A media tile is ready once its picture is decoded.
                      return key != QLatin1String("media")
                             || !item->property("thumbnail").toString().isEmpty();
                  })) << tab.shown;
                  // The waited-for item is just the first sign of the page; these rounds give its
                  // neighbours time to be laid out and loaded before the picture is taken.
                  for (int round = 0; round < 20; ++round) {
                      polishAll(root);
                      drainEventLoop();
                  }
              },
              [&](QQuickItem &root) {
                  QQuickItem *item = findItem(root, tab.shown);
                  ASSERT_NE(item, nullptr) << tab.shown;
                  EXPECT_TRUE(item->isVisible()) << tab.shown;
              });
    }
}

TEST_F(ChatScreensRender, ChatInviteOffer)
{
    // The server is told to answer this token by asking for a home workspace, which is what brings
    // the inbox to its first pictured state.
    const QString chooseToken = h.workspaceState.newToken();
    h.workspaceState.chatInvites.insert(chooseToken, Json{{"accepted", false}, {"next", "choose_home_workspace"}});
    start();
    ChatInviteInbox &inbox = h.app->chatInviteInbox();
    // One model follows the inbox through all three states. QML gets a bare pointer to it, so it
    // must outlive every shoot() below.
    ChatInviteOfferModel offer(&inbox);
    const QString source = screenSource("ChatInviteOffer.qml");
    const QVariantMap properties{{QStringLiteral("model"), QVariant::fromValue<QObject *>(&offer)}};
    // The offer fills its parent: a host of the window's size.
    auto fill = [](QQuickItem &root) {
        root.setSize(root.window()->size());
    };
    const QString accept = QStringLiteral("/v1/chat-invites/accept");
    // Offering the token and then joining are separate steps, and each is waited for to its end;
    // the server's answer to the join leaves the inbox at chooseHome.
    test::waitFor(inbox.offer(chooseToken));
    test::waitFor(inbox.join());
    ASSERT_EQ(inbox.phase(), ChatInvitePhase::chooseHome);
    shoot(QStringLiteral("chat-invite-offer-choose-home"), source, kWide, properties, fill,
          [](QQuickItem &root) { EXPECT_NE(findItem(root, "chat-invite-home-w1"), nullptr); });
    // With the answer held back, the inbox stays in its accepting state for as long as drawing
    // both themes takes.
    h.server.hold(accept);
    // Started without waiting for its end: the answer is being held, so waitFor() here would not
    // return. The next line waits until the request has reached the server.
    spawn(inbox.chooseHome(QStringLiteral("w1")));
    ASSERT_TRUE(h.server.waitForHeld(1, accept));
    shoot(QStringLiteral("chat-invite-offer-accepting"), source, kWide, properties, fill,
          [](QQuickItem &root) { EXPECT_NE(findItem(root, "chat-invite-accepting"), nullptr); });
    // The failure is armed before the held request is let go, as otherwise it could be answered
    // with success. Holding is switched off before the release, so a later request to this route
    // is not caught.
    h.server.failNext(accept, 500);
    h.server.stopHolding(accept);
    h.server.release(accept);
    ASSERT_TRUE(runUntil([&] { return inbox.phase() == ChatInvitePhase::failed; }));
    shoot(QStringLiteral("chat-invite-offer-failed"), source, kWide, properties, fill,
          [](QQuickItem &root) { EXPECT_NE(findItem(root, "retry-chat-invite"), nullptr); });
    // Puts the failed offer away while the inbox and the model watching it are both still alive.
    inbox.dismiss();
}

} // namespace
} // namespace quillora::test
