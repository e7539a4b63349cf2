// The composer block drawn in a conversation over the real root, in both themes: empty, three
// lines, a reply, an edit (also failed and saving), the mention panel, the link preview and its
// loading form, the drop zone; the snippet dialog and the delete confirmation on their own; and
// the compact window. The pictures go to build/screenshots/.

#include "conversation_render_fixture.h"
#include "render_input.h"

#include "features/conversation/presentation/composer/conversation_composer.h"
#include "features/conversation/presentation/composer/message_editor.h"
#include "features/conversation/presentation/composer/snippet_composer_model.h"

#include <QAccessible>
#include <QQuickItem>

namespace quillora::test {
namespace {

// Draws the composer inside a real conversation and checks the drawn items by object name, size,
// focus and accessible name. The fixture seeds chats g1 and g3 on the fake server, then a test
// signs in, makes the home and takes its shots, in that order. Each shot gets a prepare step,
// which puts the composer into one state through its models, and may get an inspect step, which
// looks at the resulting tree. Shots of one test share the same home and server, so a shot sets
// the state it needs itself. The snippet dialog and the delete confirmation skip the conversation
// and render their own QML source.
struct ComposerRender : ConversationRenderFixture {
    ComposerRender()
    {
        // The clock stands at noon UTC and the messages are stamped from 09:00 to 10:00 of the
        // same day, so their age does not depend on when the test runs.
        h.clock.setNow(utc("2026-03-10T12:00:00Z"));
        h.messagesState.displayNames.insert(QStringLiteral("u2"), QStringLiteral("Борис"));
        h.messagesState.displayNames.insert(h.ann, QStringLiteral("Анна"));
        // The reference is used for the timestamp before the next addText, so it is not touched
        // once more messages have been added. m1 comes from another person and is the one the
        // reply shot quotes.
        FakeMessage &a = h.messagesState.addText(g1(), QStringLiteral("u2"),
                                                 QStringLiteral("Планёрка сегодня в 11:00."),
                                                 QStringLiteral("m1"));
        a.createdAt = utc("2026-03-10T09:00:00Z");
        // m2 belongs to the signed-in user, which is why the edit shots start from it and not from
        // m1.
        FakeMessage &b = h.messagesState.addText(g1(), h.ann,
                                                 QStringLiteral("Отлично, тогда начнём без спешки."),
                                                 QStringLiteral("m2"));
        b.createdAt = utc("2026-03-10T09:45:00Z");
        h.messagesState.addText(g3(), QStringLiteral("u2"), QStringLiteral("Кто возьмёт задачу?"))
            .createdAt = utc("2026-03-10T10:00:00Z");
        h.messagesState.addLinkPreview(QStringLiteral("https://quillora.example/release"),
                                       QStringLiteral("Выпуск 1.0: что нового"),
                                       QStringLiteral("Quillora"));
    }
    // Reaches the block from the drawn root, so a test drives the same object the picture shows.
    // Both pointers are followed unchecked: call it once the conversation is in the tree.
    static ConversationComposer &block(QQuickItem &root)
    {
        return *conversationOf(root)->composer();
    }
    // The draft is reached through the root's chat property and not through the field item, so
    // setting text here involves no key events or focus.
    static TextEditingModel &text(QQuickItem &root)
    {
        return *qvariant_cast<OpenChatViewModel *>(root.property("chat"))->composer();
    }
    // Needs makeHome first, because it selects the chat in the home before drawing. The width
    // decides the flag given to shoot: 480 is under 600 and passes true, the default 1280 passes
    // false.
    void conversationShot(const QString &name, const std::function<void(QQuickItem &)> &prepare,
                          const std::function<void(QQuickItem &)> &inspect = {},
                          const QString &chatId = QStringLiteral("g1"), QSize size = {1280, 720})
    {
        home->selectChat(chatId);
        shoot(name, size, chatId, size.width() < 600,
              [&](QQuickItem &root) {
                  // The prepare steps walk into the conversation through block() and text(), so
                  // the list is awaited first. The drain afterwards handles the events that
                  // prepare has queued.
                  waitFor(root, QStringLiteral("list"));
                  prepare(root);
                  drainEventLoop();
              },
              inspect);
    }
};

// A missing item or one without an accessible interface gives an empty string, so a lookup that
// finds nothing fails the caller's comparison and does not crash the test.
QString nameOf(QQuickItem *item)
{
    QAccessibleInterface *face = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    return face ? face->text(QAccessible::Name) : QString();
}

TEST_F(ComposerRender, EmptyTextAndCompact)
{
    signInLive();
    makeHome();
    conversationShot(QStringLiteral("composer-empty"), [](QQuickItem &root) {
        text(root).clear();
    }, [](QQuickItem &root) {
        QQuickItem *surface = findItem(root, "message-composer-surface");
        ASSERT_NE(surface, nullptr);
        // The surface gets a lower bound because it may be taller, while the send button must be
        // exactly 32 by 32.
        EXPECT_GE(sceneRect(surface).height(), 40);
        QQuickItem *send = findItem(root, "composer-send");
        ASSERT_NE(send, nullptr);
        EXPECT_EQ(sceneRect(send).size(), QSizeF(32, 32));
        EXPECT_EQ(nameOf(send), QStringLiteral("Отправить"));
        EXPECT_EQ(nameOf(findItem(root, "composer-field")), QStringLiteral("Сообщение"));
        EXPECT_NE(findItem(root, "composer-draft"), nullptr);
        // Tab leaves the field for the next control and types nothing; Shift+Tab comes back.
        QQuickItem *field = findItem(root, "composer-field");
        field->forceActiveFocus();
        ASSERT_TRUE(runUntil([&] { return field->hasActiveFocus(); }));
        // The key carries its character as text, so a field that accepted Tab would now hold "\t".
        // The check for an empty draft below would catch that even if focus had moved.
        sendKey(*root.window(), Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
        EXPECT_FALSE(field->hasActiveFocus());
        EXPECT_EQ(text(root).text(), QString());
        // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, not as Key_Tab.
        sendKey(*root.window(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_TRUE(field->hasActiveFocus());
    });
    const auto threeLines = [](QQuickItem &root) {
        // Two line breaks make three lines. The same step serves the wide and the 480 by 800 shot,
        // so those two pictures differ by window size and not by content.
        text(root).setText(QStringLiteral("Первая строка\nвторая строка\nи третья, чтобы поле выросло"));
    };
    conversationShot(QStringLiteral("composer-text"), threeLines);
    conversationShot(QStringLiteral("composer-text-compact"), threeLines, {}, g1(), QSize(480, 800));
}

TEST_F(ComposerRender, ReplyAndEdit)
{
    signInLive();
    makeHome();
    conversationShot(QStringLiteral("composer-reply"), [](QQuickItem &root) {
        conversationOf(root)->reply(QStringLiteral("m1"));
    }, [](QQuickItem &root) {
        // The strip is handed to the search below as its scope: message m1 has the same author and
        // sentence, and a search over the whole root could be satisfied by the list.
        QQuickItem *strip = findItem(root, "reply-preview");
        ASSERT_NE(strip, nullptr);
        // The strip's author and quoted line are heard as the texts they are.
        for (const char *said : {"Борис", "Планёрка сегодня в 11:00."})
            EXPECT_NE(heardElement(root, QAccessible::StaticText, QString::fromUtf8(said), strip),
                      nullptr)
                << said;
    });
    conversationShot(QStringLiteral("composer-edit"), [](QQuickItem &root) {
        block(root).startEdit(QStringLiteral("m2"));
    }, [](QQuickItem &root) {
        EXPECT_NE(findItem(root, "message-edit-banner"), nullptr);
        // The object name ends in the id of the edited message, so this also proves that m2, and
        // not another message, is being edited.
        EXPECT_NE(findItem(root, "composer-edit-m2"), nullptr);
        EXPECT_EQ(nameOf(findItem(root, "composer-send")), QStringLiteral("Сохранить"));
    });
    conversationShot(QStringLiteral("composer-edit-error"), [](QQuickItem &root) {
        block(root).startEdit(QStringLiteral("m2"));
        // The error is put straight on the editor, with no server conflict behind it. The block's
        // changed signal is then emitted by hand so that whatever reads the error through the
        // block looks again.
        block(root).editor()->setError(ConversationComposer::conflictText());
        emit block(root).changed();
    });
    conversationShot(QStringLiteral("composer-edit-saving"), [this](QQuickItem &root) {
        block(root).startEdit(QStringLiteral("m2"));
        // The text has to differ from the stored one: an unchanged edit closes without a request
        // and would never reach the saving state.
        block(root).editor()->controller()->setText(QStringLiteral("Отлично, начнём в 11:15."));
        // The hold must be in place before send(). With the answer kept back the edit stays in its
        // saving state long enough to be drawn.
        h.server.hold(QStringLiteral("/v1/chats/g1/messages/m2"));
        block(root).composer()->send();
        // A failed ASSERT leaves just this lambda, so the release after the shot is still reached.
        ASSERT_TRUE(runUntil([&] { return block(root).editSaving(); }));
    }, [](QQuickItem &root) {
        QQuickItem *spinner = findItem(root, "message-edit-banner-spinner");
        ASSERT_NE(spinner, nullptr);
        EXPECT_TRUE(spinner->isVisible());
    });
    // Lets the held save finish while the fixture is still alive, and the drain handles what its
    // answer sets off.
    h.server.release();
    drainEventLoop();
}

TEST_F(ComposerRender, MentionPanelWithTheSecondRowHighlighted)
{
    signInLive();
    makeHome();
    conversationShot(QStringLiteral("composer-mention-panel"), [](QQuickItem &root) {
        text(root).setText(QStringLiteral("Спросим @"));
        ASSERT_TRUE(runUntil([&] { return block(root).mentionPanelShown(); }));
        // The highlight starts at row 0, so one Down puts it on the second row. The panel has to
        // be shown first, or the key would have no rows to move through.
        block(root).onComposerKey(Qt::Key_Down, 0);
    }, [](QQuickItem &root) {
        QQuickItem *list = findItem(root, "mention-panel-list");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(nameOf(list), QStringLiteral("Подсказки упоминаний"));
    }, g3());
}

TEST_F(ComposerRender, LinkPreviewAndItsLoadingForm)
{
    signInLive();
    makeHome();
    conversationShot(QStringLiteral("composer-link-preview-loading"), [](QQuickItem &root) {
        // The clock is left where it is here, so the shot is taken while the preview is still
        // loading.
        text(root).setText(QStringLiteral("Читайте https://www.quillora.example/release"));
    }, [](QQuickItem &root) {
        EXPECT_NE(findItem(root, "composer-link-preview-loading"), nullptr);
    });
    conversationShot(QStringLiteral("composer-link-preview"), [this](QQuickItem &root) {
        text(root).setText(QStringLiteral("Читайте https://quillora.example/release"));
        // Moves the test clock on by half a second, then waits for the card itself, since the
        // answer still has to come back from the server.
        h.clock.advance(std::chrono::milliseconds(500));
        ASSERT_TRUE(runUntil([&] { return block(root).linkPreview()->hasCard(); }));
    }, [](QQuickItem &root) {
        EXPECT_NE(findItem(root, "composer-link-preview"), nullptr);
        EXPECT_EQ(nameOf(findItem(root, "composer-link-preview-close")), QStringLiteral("Убрать превью"));
    });
}

TEST_F(ComposerRender, DropZone)
{
    signInLive();
    makeHome();
    conversationShot(QStringLiteral("conversation-drop-zone"), [](QQuickItem &root) {
        QQuickItem *layer = findItem(root, "conversation-drop-zone");
        ASSERT_NE(layer, nullptr);
        // The hovering flag lives on the layer's parent. Setting it by hand shows the zone without
        // any drag events.
        layer->parentItem()->setProperty("hovering", true);
    });
}

TEST_F(ComposerRender, SnippetDialogAndDeleteConfirmation)
{
    const QString source =
        QStringLiteral("qrc:/Quillora/features/conversation/presentation/SnippetComposer.qml");
    struct State {
        const char *name;
        QString title;
        QString language;
        QString code;
    };
    // The size case holds 49,152 one-byte characters, which is 48 times 1024, and so reads as "48
    // из 64 КБ" in the inspect step. The errors case pairs a title of 121 characters with a
    // language name that contains a space.
    const State states[] = {
        {"snippet-composer-empty", {}, {}, {}},
        {"snippet-composer-errors", QString(121, u'н'), QStringLiteral("c sharp"), QStringLiteral("int main() {}\n")},
        {"snippet-composer-size", QStringLiteral("data.json"), QStringLiteral("json"), QString(49'152, u'1')},
    };
    for (const State &state : states) {
        SCOPED_TRACE(state.name);
        for (const Themed &theme : kThemes) {
            // The theme belongs to the harness's engine, which all these renders share, so it is
            // set again before each one.
            AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
            const RenderResult result = harness.render(
                source,
                {.size = QSize(640, 760),
                 .screenshotName = QStringLiteral("%1-%2.png").arg(QLatin1String(state.name),
                                                                   QLatin1String(theme.name)),
                 .prepare =
                     [&](QQuickItem &root) {
                         auto *model = qvariant_cast<SnippetComposerModel *>(root.property("model"));
                         ASSERT_NE(model, nullptr);
                         // The two text fields are filled through their controller objects, the
                         // way their contents reach the model; the title check after the loop
                         // proves that the link works.
                         for (const auto &[key, value] :
                              {std::pair{"snippet-title-field", state.title},
                               std::pair{"snippet-language-field", state.language}}) {
                             QQuickItem *field = findItem(root, key);
                             ASSERT_NE(field, nullptr);
                             auto *controller = qvariant_cast<QObject *>(field->property("controller"));
                             ASSERT_NE(controller, nullptr);
                             controller->setProperty("text", value);
                         }
                         // In the errors case this also shows that the model keeps all 121
                         // characters and does not cut the title.
                         EXPECT_EQ(model->title(), state.title);
                         if (QQuickItem *code = findItem(root, "snippet-code"))
                             code->setProperty("text", state.code);
                         drainEventLoop();
                     },
                 .inspect =
                     [&](QQuickItem &root) {
                         auto *model = qvariant_cast<SnippetComposerModel *>(root.property("model"));
                         if (QLatin1String(state.name) == QLatin1String("snippet-composer-size"))
                             EXPECT_EQ(model->weight(), QStringLiteral("48 из 64 КБ"));
                         // Code keeps its tabs: Tab in the code field types one.
                         if (QLatin1String(state.name) == QLatin1String("snippet-composer-empty")) {
                             QQuickItem *code = findItem(root, "snippet-code");
                             ASSERT_NE(code, nullptr);
                             code->forceActiveFocus();
                             ASSERT_TRUE(runUntil([&] { return code->hasActiveFocus(); }));
                             // This runs in the empty state because the next check expects the
                             // field to hold one tab and nothing else. Focus must stay, unlike in
                             // the message field, where Tab moves on.
                             sendKey(*root.window(), Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
                             EXPECT_EQ(code->property("text").toString(), QStringLiteral("\t"));
                             EXPECT_TRUE(code->hasActiveFocus());
                         }
                         EXPECT_EQ(nameOf(findItem(root, "snippet-language-sql")), QStringLiteral("sql"));
                     }});
            // This ASSERT stands in the test body, so the first failed render ends both loops; the
            // trace above names the state it happened in.
            ASSERT_TRUE(result.ok()) << result.report().toStdString();
        }
    }
    for (const Themed &theme : kThemes) {
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        // The wording repeats what the delete test in the sending tests expects the composer to
        // ask, so a change of that text has to be made in both places.
        const RenderResult result = harness.render(
            QStringLiteral("qrc:/Quillora/ui/kit/qml/ConfirmDialog.qml"),
            {.size = QSize(480, 260),
             .initialProperties = {{QStringLiteral("title"), QStringLiteral("Удалить сообщение?")},
                                   {QStringLiteral("message"),
                                    QStringLiteral("Его больше не увидит никто в этом чате, и "
                                                   "вернуть будет нельзя.")},
                                   {QStringLiteral("confirmLabel"), QStringLiteral("Удалить")},
                                   {QStringLiteral("cancelLabel"), QStringLiteral("Отмена")},
                                   {QStringLiteral("destructive"), true}},
             .screenshotName = QStringLiteral("delete-message-dialog-%1.png").arg(QLatin1String(theme.name))});
        ASSERT_TRUE(result.ok()) << result.report().toStdString();
    }
}

} // namespace
} // namespace quillora::test
