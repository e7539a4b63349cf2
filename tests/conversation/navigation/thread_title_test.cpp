// The thread title sheets: the proposed title, the ready rule, and the asking through the
// pane modal (what is shown, what comes back).

#include "fake_overlays.h"

#include "core/async/spawn.h"
#include "features/conversation/presentation/threads/thread_title.h"
#include "event_loop.h"

#include <gtest/gtest.h>

namespace quillora::test {
namespace {

TEST(ThreadTitle, TheProposedTitleIsTheFirstLineWithTextCutAt80CodePoints)
{
    const QString a79 = QString(79, u'a');
    const QString a80 = QString(80, u'a');
    // One code point here takes two QChar units, so a limit counted with size() would give other
    // results than the cases below.
    const QString emoji = QStringLiteral("😀"); // a surrogate pair
    struct Case {
        const char *name;
        QString text;
        QString title;
    };
    // The cut comes before the last trim: 79 letters and " bcd" are cut to 80 code points ending
    // in a blank, which then goes, leaving 79. With 79 letters and an emoji the title has 80 code
    // points but 81 QChar units, so cutting by units would split the pair.
    const Case cases[] = {
        {"blank lines first, inner runs made one blank",
         QStringLiteral("\n   \n\t  Первая \t\t строка  с   пробелами \nвторая"),
         QStringLiteral("Первая строка с пробелами")},
        {"only blank lines", QStringLiteral("\n \t\n  "), QString()},
        {"exactly 80 code points whole", a80, a80},
        {"81 code points cut at 80", a80 + QStringLiteral("b"), a80},
        {"the cut drops trailing blanks", a79 + QStringLiteral(" bcd"), a79},
        {"a surrogate pair is one code point and stays whole", a79 + emoji + QStringLiteral("x"),
         a79 + emoji},
        {"pairs count once", QString(emoji).repeated(81), QString(emoji).repeated(80)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // QString compares a null and an empty string as equal, so the blank case accepts either.
        EXPECT_EQ(suggestedThreadTitle(c.text), c.title);
    }
}

TEST(ThreadTitle, OnlyTheRenameSheetMustChange)
{
    struct Case {
        bool mustChange;
        const char *initial;
        const char *text;
        bool ready;
    };
    // When a change is required, the trimmed text must be neither empty nor equal to the initial
    // title, so "  Тема  " is not ready. Otherwise blank text is ready too, because a thread may
    // start without a title.
    const Case cases[] = {
        {false, "", "", true},
        {false, "Тема", "   ", true},
        {true, "Тема", "Тема", false},
        {true, "Тема", "  Тема  ", false},
        {true, "Тема", "   ", false},
        {true, "Тема", "Новая тема", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(threadTitleReady(c.mustChange, QString::fromUtf8(c.initial),
                                   QString::fromUtf8(c.text)),
                  c.ready);
    }
}

TEST(ThreadTitle, TheSheetsAskThroughThePaneModalAtTheBottom)
{
    FakeOverlays overlays;
    struct Case {
        const char *name;
        bool rename;
        // The two optionals keep apart answers that look alike: no value means the sheet was
        // dismissed or its answer refused, while an empty string means going on without a title.
        std::optional<QVariant> answer;
        std::optional<QString> result;
    };
    const Case cases[] = {
        {"start, confirmed and trimmed", false, QVariant(QStringLiteral("  Тема  ")),
         QStringLiteral("Тема")},
        {"start, blanks give no title", false, QVariant(QStringLiteral("   ")), QString()},
        {"start, dismissed", false, std::nullopt, std::nullopt},
        {"rename, changed", true, QVariant(QStringLiteral("Другая")), QStringLiteral("Другая")},
        {"rename, unchanged is refused", true, QVariant(QStringLiteral(" Тема ")), std::nullopt},
        {"rename, dismissed", true, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The answer has to be scripted before the sheet is asked for, because waitFor() returns
        // only once the whole exchange is over.
        overlays.scriptModal(c.answer);
        // The rename path checks the answer again after the sheet closes: " Тема " trims to the
        // initial title, so the caller gets no value, just as for a dismissal.
        const std::optional<QString> result =
            c.rename ? test::waitFor(askThreadRename(overlays, true, QStringLiteral("Тема")))
                     : test::waitFor(askThreadTitle(overlays, false, QStringLiteral("Тема")));
        EXPECT_EQ(result, c.result);
        // One overlay fake serves all the cases, so the last request is the one that belongs to
        // this case.
        const ModalRequest &shown = overlays.modals().constLast();
        EXPECT_EQ(shown.source, threadTitleSheetSource());
        EXPECT_EQ(shown.placement, PaneModalPlacement::Bottom);
        EXPECT_EQ(shown.inPane, c.rename);
        EXPECT_EQ(shown.properties.value(QStringLiteral("keyStem")).toString(),
                  c.rename ? QStringLiteral("rename-thread") : QStringLiteral("start-thread"));
        EXPECT_EQ(shown.properties.value(QStringLiteral("confirmLabel")).toString(),
                  c.rename ? QStringLiteral("Сохранить") : QStringLiteral("Начать ветку"));
        EXPECT_EQ(shown.properties.value(QStringLiteral("initial")).toString(),
                  QStringLiteral("Тема"));
    }
}

} // namespace
} // namespace quillora::test
