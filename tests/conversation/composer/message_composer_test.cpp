// The writing strip's rules without a screen: the Enter rule, what a send hands over and how a
// refused send comes back (also after typing meanwhile, or with the strip gone), and paste with
// files first.

#include "core/async/completer.h"
#include "core/util/text_editing_model.h"
#include "doubles/fake_clock.h"
#include "event_loop.h"
#include "features/conversation/presentation/composer/link_preview_draft.h"
#include "features/conversation/presentation/composer/mention_draft.h"
#include "features/conversation/presentation/composer/message_composer_model.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace quillora::test {
namespace {

using namespace std::chrono_literals;

// The arguments of one onSend call; suppressed tells whether the link's preview had been dismissed
// at the time of sending.
struct Sent {
    QString text;
    QList<MentionSpan> spans;
    bool suppressed = false;
};

// The model gets the text, the mentions and the preview as plain pointers. It is declared last and
// therefore destroyed first, while they still exist.
struct Composer : ::testing::Test {
    FakeClock clock;
    TextEditingModel text;
    MentionDraft mentions{text};
    std::unique_ptr<LinkPreviewDraft> preview = std::make_unique<LinkPreviewDraft>(
        text, [](QUrl) -> QCoro::Task<std::optional<LinkPreviewMetadata>> { co_return std::nullopt; },
        clock);
    QList<Sent> sent;
    // The owner's answers: held until completed; none queued answers true at once.
    QList<std::shared_ptr<Completer<bool>>> answers;
    bool holdAnswers = false;
    bool claims = false;
    int typing = 0;
    int stopped = 0;
    // Copied into the hooks by make(), so it has to be set before that call. holdAnswers and
    // claims are read when their hooks run and may change at any time.
    std::function<QCoro::Task<bool>()> pasteFiles;
    std::unique_ptr<MessageComposerModel> model;

    // May be called again within a test: the new model is built before the old one is released,
    // and the text, mentions and preview carry over between them.
    void make(bool canSendEmpty = false)
    {
        MessageComposerHooks hooks;
        hooks.onSend = [this](QString t, QList<MentionSpan> s, bool p) -> QCoro::Task<bool> {
            // Recorded before any waiting, so a test can look at what was handed over while the
            // answer is still held.
            sent.append({t, s, p});
            if (!holdAnswers)
                co_return true;
            auto answer = std::make_shared<Completer<bool>>();
            answers.append(answer);
            // Only locals are read after this wait, since a test may drop the model that holds
            // this hook before answering.
            const bool value = co_await answer->future();
            co_return value;
        };
        hooks.onTyping = [this] { ++typing; };
        hooks.onStoppedTyping = [this] { ++stopped; };
        hooks.mentionPanelClaimsEnter = [this] { return claims; };
        hooks.onPasteFiles = pasteFiles;
        MessageComposerModel::Config config;
        config.controller = &text;
        config.mentionDraft = &mentions;
        config.linkPreview = preview.get();
        config.sendLabel = QStringLiteral("Отправить");
        config.canSendEmpty = canSendEmpty;
        model = std::make_unique<MessageComposerModel>(std::move(config), std::move(hooks));
    }
    // Returns whether the model took the key; false leaves it to others, such as the field's own
    // new line. The loop is drained first so that a send started by the key has reached the hook.
    bool enter(int modifiers = 0, bool repeat = false, int key = Qt::Key_Return)
    {
        const bool taken = model->handleKey(key, modifiers, repeat);
        drainEventLoop();
        return taken;
    }
};

// Taking the key and sending are checked separately because they can differ: Enter on blanks is
// taken, so no line is added, yet nothing goes out.
TEST_F(Composer, TheEnterRule)
{
    struct Case {
        const char *name;
        QString text;
        int key;
        int modifiers;
        bool repeat;
        bool composing;
        bool claims;
        bool canSendEmpty;
        bool taken;
        bool sends;
    };
    // The flags after the modifiers are, in order: repeat, composing, claims, canSendEmpty, taken,
    // sends.
    const Case cases[] = {
        {"Enter sends", QStringLiteral("привет"), Qt::Key_Return, 0, false, false, false, false, true, true},
        {"numpad Enter sends", QStringLiteral("привет"), Qt::Key_Enter, Qt::KeypadModifier, false, false, false, false, true, true},
        {"Shift+Enter is a new line", QStringLiteral("привет"), Qt::Key_Return, Qt::ShiftModifier, false, false, false, false, false, false},
        {"a repeat never sends", QStringLiteral("привет"), Qt::Key_Return, 0, true, false, false, false, false, false},
        {"a composition commits", QStringLiteral("привет"), Qt::Key_Return, 0, false, true, false, false, false, false},
        {"the panel claims it", QStringLiteral("@бо"), Qt::Key_Return, 0, false, false, true, false, false, false},
        {"blanks: taken, nothing sent", QStringLiteral("   \n "), Qt::Key_Return, 0, false, false, false, false, true, false},
        {"blanks with a sendable upload send", QStringLiteral("  "), Qt::Key_Return, 0, false, false, false, true, true, true},
        {"another key is left alone", QStringLiteral("привет"), Qt::Key_A, 0, false, false, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sent.clear();
        // canSendEmpty is part of the configuration, so every case needs a model of its own.
        make(c.canSendEmpty);
        const int end = static_cast<int>(c.text.size());
        // The last two values are the composition's range, with -1 for none. A composing case
        // passes an empty range at the caret, 6 and 6 for "привет", and that alone must hold Enter
        // back.
        text.setValue(c.text, end, end, c.composing ? end : -1, c.composing ? end : -1);
        claims = c.claims;
        EXPECT_EQ(enter(c.modifiers, c.repeat, c.key), c.taken);
        EXPECT_EQ(sent.size(), c.sends ? 1 : 0);
    }
}

// The field empties before the answer comes, and that is what stops the second Enter. Were it
// cleared only on success, both would send the same text while the answer is held.
TEST_F(Composer, ASendHandsOverTheTrimmedTextAndClearsAtOnceSoADoubleEnterSendsOnce)
{
    make();
    holdAnswers = true;
    text.setText(QStringLiteral("  @Борис привет  "));
    // Set after the text, because mentions are positions in it: the two leading blanks put
    // "@Борис" at 2..8, and the send measures it on the trimmed text from 0.
    mentions.restoreMentions({{QStringLiteral("u2"), 2, 8, QStringLiteral("Борис")}});
    EXPECT_TRUE(enter());
    EXPECT_TRUE(enter()); // the field is already empty: nothing more goes out
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].text, QStringLiteral("@Борис привет"));
    EXPECT_EQ(sent[0].spans,
              (QList<MentionSpan>{{QStringLiteral("u2"), 0, 6, QStringLiteral("Борис")}}));
    EXPECT_TRUE(text.text().isEmpty());
    EXPECT_TRUE(mentions.mentions().isEmpty());
    // Only a lower bound: the test needs the end of typing to be signalled, not an exact number of
    // signals.
    EXPECT_GE(stopped, 1);
    answers[0]->complete(true);
    drainEventLoop();
    EXPECT_TRUE(text.text().isEmpty());
}

// The caret stands at 3, inside the mention and away from the end, so a restore that merely set
// the text or moved the caret to the end would fail here.
TEST_F(Composer, ARefusalIntoAnEmptyFieldPutsEverythingBackExactly)
{
    make();
    holdAnswers = true;
    text.setValue(QStringLiteral("@Борис смотри https://example.org"), 3, 3);
    mentions.restoreMentions({{QStringLiteral("u2"), 0, 6, QStringLiteral("Борис")}});
    preview->dismiss();
    ASSERT_TRUE(preview->suppressed());
    model->send();
    drainEventLoop();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].suppressed);
    EXPECT_FALSE(preview->suppressed()); // the dismissed links went with the send
    // The refusal has to bring back what the send took: text, caret, mentions and the dismissed
    // links.
    answers[0]->complete(false);
    drainEventLoop();
    EXPECT_EQ(text.text(), QStringLiteral("@Борис смотри https://example.org"));
    EXPECT_EQ(text.selectionStart(), 3);
    EXPECT_EQ(text.selectionEnd(), 3);
    EXPECT_EQ(mentions.mentions(),
              (QList<DraftMention>{{QStringLiteral("u2"), 0, 6, QStringLiteral("Борис")}}));
    EXPECT_TRUE(preview->suppressed());
}

// The refused text goes in front, followed by a line feed. "@Борис первое" is 13 units, so the
// newer text starts at 14 and its mention moves from 0..5 to 14..19.
TEST_F(Composer, ARefusalAfterTypingKeepsBothTextsAndTheirMentions)
{
    make();
    holdAnswers = true;
    text.setText(QStringLiteral("@Борис первое"));
    mentions.restoreMentions({{QStringLiteral("u2"), 0, 6, QStringLiteral("Борис")}});
    model->send();
    drainEventLoop();
    text.setText(QStringLiteral("@Вера второе"));
    mentions.restoreMentions({{QStringLiteral("u3"), 0, 5, QStringLiteral("Вера")}});
    answers[0]->complete(false);
    drainEventLoop();
    EXPECT_EQ(text.text(), QStringLiteral("@Борис первое\n@Вера второе"));
    // With two texts joined the old caret position is not used; the caret goes to the end, where
    // typing was going on.
    EXPECT_EQ(text.selectionEnd(), text.text().size());
    EXPECT_EQ(mentions.mentions(),
              (QList<DraftMention>{{QStringLiteral("u2"), 0, 6, QStringLiteral("Борис")},
                                   {QStringLiteral("u3"), 14, 19, QStringLiteral("Вера")}}));
    // Both mentions still read "@" and their name at the new positions, or they would be left out
    // of a send.
    EXPECT_EQ(mentions.spansForSend().size(), 2);
}

TEST_F(Composer, ARefusalAfterTheStripWentStillReachesTheChatsText)
{
    make();
    holdAnswers = true;
    text.setText(QStringLiteral("не потеряется"));
    model->send();
    drainEventLoop();
    // The answer is still held here, so what puts the text back must not depend on the model. The
    // text belongs to the fixture, and that is where the refusal has to arrive.
    model.reset(); // the view went: another chat was opened
    answers[0]->complete(false);
    drainEventLoop();
    EXPECT_EQ(text.text(), QStringLiteral("не потеряется"));
}

// Built by hand, since make() sets neither clearsOnSend nor enabled. The link preview, the label
// and the other hooks are left at their defaults, so the model has to work without them.
TEST_F(Composer, TheEditingFormKeepsItsTextAndSendsNothingWhileDisabled)
{
    MessageComposerHooks hooks;
    hooks.onSend = [this](QString t, QList<MentionSpan> s, bool p) -> QCoro::Task<bool> {
        sent.append({t, s, p});
        co_return true;
    };
    MessageComposerModel::Config config;
    config.controller = &text;
    config.mentionDraft = &mentions;
    config.clearsOnSend = false;
    config.enabled = false;
    model = std::make_unique<MessageComposerModel>(std::move(config), std::move(hooks));
    text.setText(QStringLiteral("исправлено"));
    EXPECT_FALSE(model->canSend());
    enter();
    EXPECT_TRUE(sent.isEmpty());
    // The same text, refused a moment ago, goes out once enabled: the disabled Enter neither
    // cleared it nor kept a send waiting.
    model->setEnabled(true);
    enter();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(text.text(), QStringLiteral("исправлено"));
}

// Files are offered first. The text is pasted only if the hook says no, throws or is not set, and
// the signal then carries the selection as it stood, 2 and 4.
TEST_F(Composer, PasteTakesFilesFirstAndFallsBackToTextAtTheCaretAsItWas)
{
    struct Case {
        const char *name;
        std::function<QCoro::Task<bool>()> files;
        bool pastesText;
    };
    const Case cases[] = {
        {"files taken", []() -> QCoro::Task<bool> { co_return true; }, false},
        {"only text", []() -> QCoro::Task<bool> { co_return false; }, true},
        {"the intake failed",
         []() -> QCoro::Task<bool> {
             // The co_return below is not reached, but it makes the lambda a coroutine. The
             // exception is therefore held in the task and comes out when that is awaited, not
             // from the call itself.
             throw std::runtime_error("clipboard");
             co_return true;
         },
         true},
        {"no tray", {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        pasteFiles = c.files;
        make();
        text.setValue(QStringLiteral("abcdef"), 2, 4);
        // Attached to the model just built, so the count starts from 0 in every case.
        QSignalSpy pasted(model.get(), &MessageComposerModel::pasteText);
        model->paste();
        drainEventLoop();
        // A fatal check, because the lines below read the first recorded signal.
        ASSERT_EQ(pasted.count(), c.pastesText ? 1 : 0);
        if (c.pastesText) {
            EXPECT_EQ(pasted[0][0].toInt(), 2);
            EXPECT_EQ(pasted[0][1].toInt(), 4);
        }
    }
}

// Both edits that leave visible text are reported, with no merging of quick ones. A single blank
// is not empty, yet it counts as having stopped.
TEST_F(Composer, TypingSignalsFollowWhetherTheTextIsBlank)
{
    make();
    text.setText(QStringLiteral("п"));
    text.setText(QStringLiteral("пр"));
    EXPECT_EQ(typing, 2);
    text.setText(QStringLiteral(" "));
    EXPECT_EQ(stopped, 1);
}

} // namespace
} // namespace quillora::test
