// What acts on messages, drawn over the real conversation in both themes: the hover bar, the
// desktop and touch menus, the failure sheet, the selection bar, the receipt sheet and the
// forward dialog. The pictures go to build/screenshots/.

#include "conversation_render_fixture.h"
#include "core/async/spawn.h"
#include "features/conversation/presentation/actions/failure_sheet.h"
#include "features/conversation/presentation/actions/forward_dialog_model.h"
#include "features/conversation/presentation/actions/message_menu.h"
#include "features/conversation/presentation/actions/receipt_sheet_model.h"
#include "features/messages/data/forward_store.h"
#include "features/messages/data/timeline_store.h"
#include "render_input.h"
#include "ui/kit/overlay_host.h"

#include <QAccessible>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QQuickWindow>
#include <QTest>

namespace quillora::test {
namespace {

const QString kScene = QStringLiteral(QUILLORA_UI_TEST_QML_DIR "/actions/ActionsScene.qml");
const QString kActorBoris = QStringLiteral("u2");
const QString kActorVera = QStringLiteral("u3");

struct ActionsRender : ConversationRenderFixture {
    OverlayHost host{h.clock};
    int minute = 0;

    ActionsRender()
    {
        h.clock.setNow(utc("2026-03-10T12:00:00Z"));
        h.messagesState.displayNames.insert(kActorBoris, QStringLiteral("Борис Иванов"));
        h.messagesState.displayNames.insert(kActorVera, QStringLiteral("Вера Кузнецова"));
        h.messagesState.displayNames.insert(h.ann, QStringLiteral("Анна"));
        h.chatsState.addChat(QStringLiteral("ac"), QStringLiteral("group"), QStringLiteral("Дизайн"),
                             {{h.ann, QStringLiteral("Анна")},
                              {kActorBoris, QStringLiteral("Борис Иванов")},
                              {kActorVera, QStringLiteral("Вера Кузнецова")}});
        h.messagesState.addChat(QStringLiteral("ac"), {h.ann, kActorBoris, kActorVera});
        say(kActorBoris, "Макеты главного экрана готовы, посмотрите");
        say(kActorVera, "Смотрю. Кнопки в шапке стоит сделать крупнее");
        say(h.ann, "Согласна, поправлю к вечеру");
        FakeMessage &liked = *h.messagesState.message(QStringLiteral("ac"), say(kActorBoris, "Отлично, спасибо!"));
        liked.reactions = {{h.ann, QStringLiteral("👍")}, {kActorVera, QStringLiteral("❤️")}};
        say(h.ann, "Выложила новую версию в папку проекта");
    }
    ~ActionsRender() override { host.dismissAll(); }

    QString say(const QString &sender, const char *text)
    {
        FakeChat &c = *h.messagesState.chat(QStringLiteral("ac"));
        FakeMessage m;
        m.id = h.messagesState.newId(QStringLiteral("a"));
        m.senderId = sender;
        m.content = Json{{"type", "text"}, {"version", 1}, {"data", {{"text", text}}}};
        FakeMessage &added = h.messagesState.appendMessage(c, std::move(m));
        added.createdAt = utc("2026-03-10T09:00:00Z") + std::chrono::minutes(minute++);
        return added.id;
    }
    QString idOf(const char *text)
    {
        for (const FakeMessage &m : h.messagesState.chat(QStringLiteral("ac"))->messages)
            if (m.plainText() == QString::fromUtf8(text))
                return m.id;
        return {};
    }

    void shootScene(const QString &name, QSize size,
                    const std::function<void(QQuickItem &, ConversationViewModel &)> &prepare,
                    const std::function<void(QQuickItem &)> &inspect = {},
                    const QString &chat = QStringLiteral("ac"))
    {
        home->selectChat(chat);
        for (const Themed &theme : kThemes) {
            SCOPED_TRACE(theme.name);
            AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
            host.dismissAll();
            drainEventLoop();
            const RenderResult result = harness.render(
                kScene,
                {.size = size,
                 .initialProperties = {{QStringLiteral("home"), QVariant::fromValue<QObject *>(home.get())},
                                       {QStringLiteral("chatId"), chat},
                                       {QStringLiteral("hasBack"), size.width() < 600},
                                       {QStringLiteral("host"), QVariant::fromValue<QObject *>(&host)}},
                 .screenshotName = QStringLiteral("%1-%2.png").arg(name, QLatin1String(theme.name)),
                 .prepare =
                     [&](QQuickItem &root) {
                         waitFor(root, QStringLiteral("list"));
                         ConversationViewModel *vm = conversationOf(root);
                         ASSERT_NE(vm, nullptr);
                         prepare(root, *vm);
                         drainEventLoop();
                     },
                 .inspect = inspect});
            ASSERT_TRUE(result.ok()) << result.report().toStdString();
            host.dismissAll();
            drainEventLoop();
        }
    }
    // The bubble surface that shows `text`.
    // The bubble of the message whose text is `text`.
    QQuickItem *bubbleShowing(QQuickItem &root, const QString &text)
    {
        QString id;
        for (const FakeMessage &m : h.messagesState.chat(QStringLiteral("ac"))->messages)
            if (m.plainText().contains(text))
                id = m.id;
        for (QQuickItem *item : allItems(root)) {
            if (!item->isVisible() || item->objectName() != QLatin1String("message-in-conversation"))
                continue;
            // The bubble draws its row's message.
            auto *row = item->property("row").value<QObject *>();
            if (row && row->property("messageId").toString() == id)
                return item;
        }
        return nullptr;
    }
    static std::vector<QQuickItem *> allItems(QQuickItem &root, bool wholeWindow = true)
    {
        std::vector<QQuickItem *> out;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            out.push_back(item);
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(wholeWindow && root.window() ? root.window()->contentItem() : &root);
        return out;
    }
    static QString accessibleName(QQuickItem *item)
    {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(item);
        return face ? face->text(QAccessible::Name) : QString();
    }
};

TEST_F(ActionsRender, TheHoverBarBesideAHoveredBubble)
{
    signInLive();
    makeHome();
    shootScene(QStringLiteral("message-hover-bar"), QSize(1280, 720),
               [&](QQuickItem &root, ConversationViewModel &) {
                   // Vera's message, at its place in the 1280 x 720 window. The list lays its
                   // rows out and the pointer hovers only in a shown window.
                   root.window()->show();
                   ASSERT_TRUE(runUntil([&] { return root.window()->isExposed(); }));
                   QQuickItem *bubble = nullptr;
                   ASSERT_TRUE(runUntil([&] {
                       bubble = bubbleShowing(root, QStringLiteral("Кнопки в шапке"));
                       return bubble && bubble->height() > 20;
                   }));
                   const QPointF at = bubble->mapToScene(QPointF(60, bubble->height() / 2));
                   auto barShown = [&] {
                       for (QQuickItem *item : allItems(root))
                           if (item->objectName() == QLatin1String("message-action-bar")
                               && item->opacity() >= 1)
                               return item;
                       return static_cast<QQuickItem *>(nullptr);
                   };
                   // From outside, since the pointer may already rest there from the last
                   // window, and a move to where it is is no move.
                   QTest::mouseMove(root.window(), QPoint(1, 1));
                   QTest::mouseMove(root.window(), at.toPoint());
                   ASSERT_TRUE(runUntil([&] { return barShown() != nullptr; }));
                   // The text's selection copy, now under the pointer, takes hover; the bar
                   // stays, and it stays while the pointer is on its own buttons.
                   QTest::mouseMove(root.window(), at.toPoint() + QPoint(4, 0));
                   drainEventLoop();
                   ASSERT_NE(barShown(), nullptr);
                   QQuickItem *reply = nullptr;
                   for (QQuickItem *item : allItems(root))
                       if (item->objectName() == QLatin1String("message-action-reply")
                           && item->parentItem()->isVisible())
                           reply = item;
                   ASSERT_NE(reply, nullptr);
                   QTest::mouseMove(root.window(),
                                    reply->mapToScene(QPointF(14, 14)).toPoint());
                   ASSERT_TRUE(runUntil([&] { return reply->property("hovered").toBool(); }));
                   drainEventLoop();
                   EXPECT_NE(barShown(), nullptr);
                   QTest::mouseMove(root.window(), at.toPoint());
                   ASSERT_TRUE(runUntil([&] { return barShown() != nullptr; }));
               },
               [&](QQuickItem &root) {
                   QStringList shown;
                   for (QQuickItem *item : allItems(root))
                       if (item->isVisible() && item->objectName().startsWith(QLatin1String("message-action-"))
                           && item->objectName() != QLatin1String("message-action-bar")
                           && item->parentItem()->isVisible())
                           shown << accessibleName(item);
                   EXPECT_TRUE(shown.contains(QStringLiteral("Ответить"))) << shown.join(", ").toStdString();
                   EXPECT_TRUE(shown.contains(QStringLiteral("Переслать")));
               });
}

TEST_F(ActionsRender, TheDesktopMenuWithTheStripAndADangerRow)
{
    signInLive();
    makeHome();
    shootScene(QStringLiteral("message-menu-desktop"), QSize(1280, 720),
               [&](QQuickItem &root, ConversationViewModel &vm) {
                   const QString id = idOf("Отлично, спасибо!");
                   MessageMenuOptions options = vm.menuOptionsFor(id);
                   ASSERT_TRUE(messageMenuShowsStrip(options));
                   options.desktopPosition = QPointF(420, 300);
                   MessageMenuCallbacks callbacks = vm.menuCallbacksFor(id);
                   // Ann may delete here as the group's owner does; the picture shows the row.
                   if (!callbacks.onDelete)
                       callbacks.onDelete = [] {};
                   spawn(showMessageMenu(host, messageMenuActions(callbacks), options), "menu");
                   ASSERT_TRUE(runUntil([&] { return findItem(root, "popup-menu") != nullptr; }));
               },
               [&](QQuickItem &root) {
                   EXPECT_NE(findItem(root, "message-menu-desktop-reactions"), nullptr);
                   QQuickItem *own = findItem(root, "reaction-choice-👍");
                   ASSERT_NE(own, nullptr);
                   EXPECT_EQ(accessibleName(own), QStringLiteral("👍"));
               });
}

TEST_F(ActionsRender, TheTouchMenuOverAnItem)
{
    signInLive();
    makeHome();
    shootScene(QStringLiteral("message-menu-touch"), QSize(1280, 720),
               [&](QQuickItem &root, ConversationViewModel &vm) {
                   const QString id = idOf("Отлично, спасибо!");
                   QQuickItem *bubble = bubbleShowing(root, QStringLiteral("Отлично, спасибо"));
                   const QRectF rect = bubble ? sceneRect(bubble) : QRectF(58, 517, 186, 52);
                   MessageMenuOptions options = vm.menuOptionsFor(id);
                   options.anchorOf = [rect] { return std::optional(QRectF(rect.x(), rect.y(), 260, 180)); };
                   MessageMenuCallbacks callbacks = vm.albumItemCallbacksFor(id);
                   if (!callbacks.onDelete)
                       callbacks.onDelete = [] {};
                   spawn(showMessageMenu(host, messageMenuActions(callbacks), options), "menu");
                   ASSERT_TRUE(runUntil([&] { return findItem(root, "message-menu-card") != nullptr; }));
               },
               [&](QQuickItem &root) {
                   QQuickItem *barrier = findItem(root, "message-menu-barrier");
                   ASSERT_NE(barrier, nullptr);
                   EXPECT_EQ(accessibleName(barrier), QStringLiteral("Закрыть меню сообщения"));
               });
}

TEST_F(ActionsRender, TheFailureSheets)
{
    signInLive();
    makeHome();
    for (const bool retry : {true, false}) {
        shootScene(retry ? QStringLiteral("failure-sheet-retry") : QStringLiteral("failure-sheet-final"),
                   QSize(1280, 720),
                   [&](QQuickItem &root, ConversationViewModel &) {
                       ModalRequest request;
                       request.source = FailureSheet::source();
                       request.properties =
                           FailureSheet::of(retry, true, false,
                                            retry ? std::nullopt
                                                  : std::optional(QStringLiteral("Слишком длинное сообщение")))
                               .toVariantMap();
                       request.placement = PaneModalPlacement::Bottom;
                       spawn([](OverlayHost &h, ModalRequest r) -> QCoro::Task<> { co_await h.open(std::move(r)); }(host, request), "sheet");
                       ASSERT_TRUE(runUntil([&] { return findItem(root, "failure-sheet") != nullptr; }));
                   },
                   [&](QQuickItem &root) {
                       QQuickItem *again = findItem(root, "failure-sheet-retry");
                       ASSERT_NE(again, nullptr);
                       EXPECT_EQ(again->isVisible(), retry);
                       EXPECT_EQ(accessibleName(again), QStringLiteral("Повторить"));
                       EXPECT_EQ(accessibleName(findItem(root, "failure-sheet-discard")), QStringLiteral("Убрать"));
                   });
    }
}

TEST_F(ActionsRender, TheSelectionBarWithSomeoneElsesMessage)
{
    signInLive();
    makeHome();
    shootScene(QStringLiteral("selection-bar"), QSize(1280, 720),
               [&](QQuickItem &, ConversationViewModel &vm) {
                   if (!vm.selecting()) {
                       vm.startSelection(idOf("Согласна, поправлю к вечеру"));
                       vm.toggleSelection(idOf("Выложила новую версию в папку проекта"));
                       vm.toggleSelection(idOf("Отлично, спасибо!"));
                   }
                   ASSERT_EQ(vm.selectedCount(), 3);
               },
               [&](QQuickItem &root) {
                   QQuickItem *remove = findItem(root, "selection-delete");
                   ASSERT_NE(remove, nullptr);
                   // Disabled with its reason unless the person moderates the group.
                   EXPECT_EQ(accessibleName(remove), remove->isEnabled()
                                                         ? QStringLiteral("Удалить")
                                                         : QStringLiteral("В наборе есть чужие сообщения"));
                   EXPECT_EQ(accessibleName(findItem(root, "conversation-selection-close")), QStringLiteral("Отмена"));
                   EXPECT_EQ(accessibleName(findItem(root, "selection-copy")), QStringLiteral("Скопировать"));
               });
}

// The bar takes the keyboard when it shows: Delete asks about one's own messages with the
// kit's confirmation (drawn), and Ctrl+C copies them and ends the selection.
TEST_F(ActionsRender, TheSelectionBarsKeys)
{
    signInLive();
    makeHome();
    overlays.holdAnswers(true);
    const auto pickOwn = [&](ConversationViewModel &vm) {
        // Kept from the scene before when there is one (a copy ends it).
        if (!vm.selecting()) {
            vm.startSelection(idOf("Согласна, поправлю к вечеру"));
            vm.toggleSelection(idOf("Выложила новую версию в папку проекта"));
        }
        ASSERT_EQ(vm.selectedCount(), 2);
        ASSERT_TRUE(vm.canDeleteSelection());
    };
    // The bar, once it holds the keyboard.
    const auto barOf = [](QQuickItem &root) {
        QQuickItem *bar = findItem(root, "conversation-selection-bar");
        EXPECT_NE(bar, nullptr);
        EXPECT_TRUE(bar && runUntil([&] { return bar->hasActiveFocus(); }));
        return bar;
    };
    const QString title = QStringLiteral("Удалить сообщения (2)?");
    shootScene(QStringLiteral("selection-bar-delete-key"), QSize(1280, 720),
               [&](QQuickItem &root, ConversationViewModel &vm) {
                   pickOwn(vm);
                   drainEventLoop();
                   ASSERT_NE(barOf(root), nullptr);
                   const qsizetype asked = overlays.confirms().size();
                   sendKey(*root.window(), Qt::Key_Delete);
                   ASSERT_TRUE(runUntil([&] { return overlays.confirms().size() == asked + 1; }));
                   // The pane's overlays took the confirmation; the window's host draws it.
                   const ConfirmRequest request = overlays.confirms().last();
                   EXPECT_EQ(request.title, title);
                   spawn([](OverlayHost &h, ConfirmRequest r) -> QCoro::Task<> { co_await h.confirm(std::move(r)); }(host, request), "confirm");
                   ASSERT_TRUE(runUntil([&] {
                       for (QQuickItem *item : allItems(root))
                           if (item->isVisible() && accessibleName(item) == title)
                               return true;
                       return false;
                   }));
               },
               [&](QQuickItem &root) {
                   // Nothing is deleted until the person confirms.
                   ConversationViewModel *vm = conversationOf(root);
                   ASSERT_NE(vm, nullptr);
                   EXPECT_TRUE(vm->selecting());
                   overlays.dismissAll();
               });
    shootScene(QStringLiteral("selection-bar-own"), QSize(1280, 720),
               [&](QQuickItem &root, ConversationViewModel &vm) {
                   pickOwn(vm);
                   drainEventLoop();
                   ASSERT_NE(barOf(root), nullptr);
                   // The picture is of the settled bar: the rows' checks fade in over 180 ms.
                   QTest::qWait(400);
               },
               [&](QQuickItem &root) {
                   QQuickItem *remove = findItem(root, "selection-delete");
                   ASSERT_NE(remove, nullptr);
                   EXPECT_EQ(accessibleName(remove), QStringLiteral("Удалить"));
                   ConversationViewModel *vm = conversationOf(root);
                   ASSERT_NE(vm, nullptr);
                   sendKey(*root.window(), Qt::Key_C, Qt::ControlModifier);
                   ASSERT_TRUE(runUntil([&] { return !vm->selecting(); }));
                   EXPECT_EQ(QGuiApplication::clipboard()->text(),
                             QStringLiteral("Анна:\nСогласна, поправлю к вечеру\n\n"
                                            "Анна:\nВыложила новую версию в папку проекта"));
               });
}

TEST_F(ActionsRender, TheReceiptSheets)
{
    const QString own = idOf("Выложила новую версию в папку проекта");
    FakeChat *chat = h.messagesState.chat(QStringLiteral("ac"));
    const qint64 sequence = h.messagesState.message(QStringLiteral("ac"), own)->sequence;
    chat->readSequence.insert(kActorBoris, sequence);
    chat->deliveredSequence.insert(kActorVera, sequence);
    signInLive();
    makeHome();
    std::unique_ptr<ReceiptSheetModel> model;
    for (const bool aggregate : {true, false}) {
        shootScene(aggregate ? QStringLiteral("receipt-sheet-aggregate") : QStringLiteral("receipt-sheet-sections"),
                   QSize(1280, 720),
                   [&](QQuickItem &root, ConversationViewModel &vm) {
                       if (aggregate)
                           h.server.respondNext(
                               QStringLiteral("/v1/chats/ac/messages/%1/receipts").arg(own),
                               FakeResponse::json(Json{{"receiptSummary",
                                                        {{"messageId", own.toStdString()},
                                                         {"recipients", {{"eligibleCount", 12},
                                                                         {"deliveredCount", 9},
                                                                         {"readCount", 5}}}}}}));
                       model = std::make_unique<ReceiptSheetModel>(
                           own, *vm.inputs().timeline, h.clock,
                           [this](const QString &id) { return h.app->directory().user(id); });
                       model->start();
                       ASSERT_TRUE(runUntil([&] { return !model->loading(); }));
                       ModalRequest request;
                       request.source = ReceiptSheetModel::source();
                       request.properties = {{QStringLiteral("model"), QVariant::fromValue<QObject *>(model.get())}};
                       request.placement = PaneModalPlacement::Bottom;
                       spawn([](OverlayHost &h, ModalRequest r) -> QCoro::Task<> { co_await h.open(std::move(r)); }(host, request), "sheet");
                       ASSERT_TRUE(runUntil([&] { return findItem(root, "receipt-sheet") != nullptr; }));
                   });
    }
}

TEST_F(ActionsRender, TheForwardDialog)
{
    signInLive();
    makeHome();
    std::unique_ptr<ForwardStore> store;
    std::unique_ptr<ForwardDialogModel> dialog;
    struct Case {
        const char *name;
        QSize size;
        std::function<void(ForwardDialogModel &)> set;
    };
    const std::vector<Case> cases = {
        {"forward-dialog-source", QSize(1280, 720), [](ForwardDialogModel &d) { d.choose(QStringLiteral("ac")); }},
        {"forward-dialog-other", QSize(1280, 720),
         [this](ForwardDialogModel &d) {
             d.choose(QStringLiteral("g1"));
             h.server.failNext(QStringLiteral("/v1/chats/g1/messages/forward"), 401);
             d.send();
             ASSERT_TRUE(runUntil([&] { return !d.error().isEmpty() && !d.sending(); }));
         }},
        {"forward-dialog-empty", QSize(1280, 720), [](ForwardDialogModel &d) { d.setSearch(QStringLiteral("нет такого чата")); }},
        {"forward-dialog-compact", QSize(480, 800), [](ForwardDialogModel &d) { d.choose(QStringLiteral("d1")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        shootScene(QString::fromLatin1(c.name), c.size,
                   [&](QQuickItem &root, ConversationViewModel &vm) {
                       dialog.reset();
                       if (store)
                           store->dispose();
                       const Message *message = vm.inputs().timeline->messageById(idOf("Макеты главного экрана готовы, посмотрите"));
                       ASSERT_NE(message, nullptr);
                       store = std::make_unique<ForwardStore>(h.app->messages(), *message, [] {},
                                                              [this] { return h.app->sessionToken(); },
                                                              QStringLiteral("ac"));
                       dialog = std::make_unique<ForwardDialogModel>(*store, h.app->chats().items());
                       c.set(*dialog);
                       ModalRequest request;
                       request.source = ForwardDialogModel::source();
                       request.properties = {{QStringLiteral("model"), QVariant::fromValue<QObject *>(dialog.get())}};
                       spawn([](OverlayHost &h, ModalRequest r) -> QCoro::Task<> { co_await h.open(std::move(r)); }(host, request), "dialog");
                       ASSERT_TRUE(runUntil([&] { return findItem(root, "forward-dialog") != nullptr; }));
                   });
    }
    host.dismissAll();
    dialog.reset();
    if (store)
        store->dispose();
}

// An album item whose picture the loopback server serves.
Json albumPicture(const QString &id, const QString &url, const char *album, const char *type,
                  const char *mime, const char *caption = nullptr)
{
    Json data{{"attachmentId", id.toStdString()}, {"fileName", (id + QStringLiteral(".png")).toStdString()},
              {"mimeType", mime}, {"byteSize", 50000}, {"url", url.toStdString()},
              {"status", "ready"}, {"scanStatus", "ready"}, {"previewStatus", "ready"},
              {"width", 1200}, {"height", 900}, {"groupId", album}};
    if (caption)
        data["caption"] = {{"text", caption}};
    return Json{{"type", type}, {"version", 1}, {"data", data}, {"fallback", id.toStdString()}};
}

TEST_F(ActionsRender, Albums)
{
    const QString base = h.server.baseUrl().toString();
    h.server.on("GET", "/media/album/:name", [](const FakeRequest &request) {
        const int hue = (request.param(QStringLiteral("name")).at(1).unicode() * 53) % 360;
        QImage image(600, 450, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(hue, 140, 210));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return FakeResponse::text(bytes, 200, "image/png");
    });
    struct Album {
        const char *chat;
        const char *name;
        int pictures;
        bool withFile;
    };
    const Album albums[] = {{"al2", "album-two", 2, false},
                            {"al3", "album-three", 3, false},
                            {"al5", "album-five", 5, false},
                            {"alf", "album-files", 1, true}};
    for (const Album &album : albums) {
        const QString chat = QString::fromLatin1(album.chat);
        h.chatsState.addChat(chat, QStringLiteral("group"), QStringLiteral("Альбом ") + chat,
                             {{h.ann, QStringLiteral("Анна")}, {kActorBoris, QStringLiteral("Борис Иванов")}});
        h.messagesState.addChat(chat, {h.ann, kActorBoris});
        FakeChat &c = *h.messagesState.chat(chat);
        const auto add = [&](Json content) {
            FakeMessage m;
            m.id = h.messagesState.newId(QStringLiteral("p"));
            m.senderId = kActorBoris;
            m.content = std::move(content);
            h.messagesState.appendMessage(c, std::move(m)).createdAt = utc("2026-03-10T09:30:00Z");
        };
        for (int i = 0; i < album.pictures; ++i) {
            const QString id = chat + QString::number(i);
            add(albumPicture(id, base + QStringLiteral("/media/album/%1.png").arg(QChar('a' + i)),
                             album.chat, "image", "image/png", i == 0 ? "Кадры с выпуска" : nullptr));
        }
        if (album.withFile)
            add(albumPicture(chat + QStringLiteral("doc"), base + QStringLiteral("/media/album/doc"),
                             album.chat, "file", "application/pdf"));
    }
    h.chatsState.addChat(QStringLiteral("alx"), QStringLiteral("group"), QStringLiteral("Альбом alx"),
                         {{h.ann, QStringLiteral("Анна")}, {kActorBoris, QStringLiteral("Борис Иванов")}});
    h.messagesState.addChat(QStringLiteral("alx"), {h.ann, kActorBoris});
    h.messagesState.addText(QStringLiteral("alx"), kActorBoris, QStringLiteral("Пришли кадры, пожалуйста"));
    signInLive();
    makeHome();
    for (const Album &album : albums) {
        SCOPED_TRACE(album.name);
        shootScene(QString::fromLatin1(album.name), QSize(1280, 720),
                   [&](QQuickItem &, ConversationViewModel &) {},
                   [&](QQuickItem &root) {
                       int tiles = 0, rows = 0;
                       QStringList more;
                       for (QQuickItem *item : allItems(root)) {
                           if (!item->isVisible())
                               continue;
                           tiles += item->objectName().startsWith(QLatin1String("album-tile-"));
                           rows += item->objectName().startsWith(QLatin1String("album-row-"));
                           if (item->objectName() == QLatin1String("album-more"))
                               more << accessibleName(item->parentItem());
                       }
                       EXPECT_EQ(tiles, album.withFile ? 0 : std::min(album.pictures, 4));
                       EXPECT_EQ(rows, album.withFile ? 2 : 0);
                       EXPECT_EQ(more.size(), album.pictures == 5 ? 1 : 0);
                   },
                   QString::fromLatin1(album.chat));
    }

    // One's own batch whose send failed: the row under it says so, and its mark opens the sheet.
    bool failedOnce = false;
    shootScene(QStringLiteral("album-failed"), QSize(1280, 720),
               [&](QQuickItem &, ConversationViewModel &vm) {
                   if (failedOnce)
                       return;
                   failedOnce = true;
                   TimelineStore &store = *vm.inputs().timeline;
                   for (int i = 0; i < 3; ++i) {
                       Attachment a;
                       a.id = QStringLiteral("fx%1").arg(i);
                       a.fileName = QStringLiteral("Кадр %1.png").arg(i + 1);
                       a.mimeType = QStringLiteral("image/png");
                       a.width = 1200;
                       a.height = 900;
                       const QString id = store.beginAttachmentSend(a, QString(), {}, QStringLiteral("fx"),
                                                                    false, store.newClientId());
                       store.markSendFailed(id);
                   }
               },
               [&](QQuickItem &root) {
                   QQuickItem *mark = findItem(root, "failed-message-actions");
                   ASSERT_NE(mark, nullptr);
                   EXPECT_TRUE(mark->isEnabled());
               },
               QStringLiteral("alx"));
}

} // namespace
} // namespace quillora::test
