// The mention draft: moving and dropping mentions across edits, finding the query behind the
// caret, picking a person, the spans that go out with the trimmed text, and its notifications.

#include "core/util/text_editing_model.h"
#include "features/conversation/presentation/composer/mention_draft.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quillora::test {
namespace {

// The range starts at the "@" and its end is exclusive: "@" plus five letters is 6 units, so
// boris(7) covers 7..13.
DraftMention boris(int start)
{
    return {QStringLiteral("u2"), start, start + 6, QStringLiteral("Борис")};
}

// The edit is worked out from the two texts alone, with no caret given. An edit that only touches
// an edge of 7..13 leaves the mention whole, while one between the edges drops it.
TEST(MentionDraftRules, ShiftedKeepsMovesOrDropsByWhereTheEditFalls)
{
    // "привет @Борис!" with the mention at 7..13.
    const QString base = QStringLiteral("привет @Борис!");
    struct Case {
        const char *name;
        QString after;
        std::optional<int> start;
    };
    // The first case inserts 4 units in front, so 7 becomes 11; the second inserts one blank
    // exactly at 7 and gives 8. Text added at 13 lies past the exclusive end and moves nothing.
    const Case cases[] = {
        {"typed before the @ moves it", QStringLiteral("эй, привет @Борис!"), 11},
        {"typed right before the @ moves it", QStringLiteral("привет  @Борис!"), 8},
        {"typed right after it keeps it", QStringLiteral("привет @Борис, как дела!"), 7},
        {"typed inside it drops it", QStringLiteral("привет @Бо-рис!"), std::nullopt},
        {"a deleted letter inside drops it", QStringLiteral("привет @Борс!"), std::nullopt},
        {"the whole text replaced drops it", QStringLiteral("пока"), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<DraftMention> shifted = MentionDraft::shifted({boris(7)}, base, c.after);
        if (!c.start) {
            EXPECT_TRUE(shifted.isEmpty());
            continue;
        }
        ASSERT_EQ(shifted.size(), 1);
        EXPECT_EQ(shifted[0].start, *c.start);
        // A mention that survives keeps its length, so both ends must have moved by the same
        // amount.
        EXPECT_EQ(shifted[0].end, *c.start + 6);
    }
    EXPECT_TRUE(MentionDraft::shifted({}, base, QString()).isEmpty());
}

// A query's start is the index of the "@" and its text excludes that sign. In "см. (@Бор" the "@"
// is at 5 and the caret at 9, which gives 5 and "Бор".
TEST(MentionDraftRules, QueryAtFollowsTheAllowedNeighboursAndTheWindow)
{
    struct Case {
        const char *name;
        QString text;
        int selectionStart;
        int selectionEnd;
        std::optional<MentionQuery> query;
    };
    // With the caret at the end, the distance back to the "@" equals the size of the text: 101
    // units here, the furthest still found, and 102 in the next string, one too many.
    const QString far = QStringLiteral("@") + QString(100, u'a');  // "@" 101 units back
    const QString farther = QStringLiteral("@") + QString(101, u'a');
    const Case cases[] = {
        {"@ at the start", QStringLiteral("@"), 1, 1, MentionQuery{0, QString()}},
        {"@ after a letter", QStringLiteral("a@bo"), 4, 4, std::nullopt},
        {"@ after (", QStringLiteral("см. (@Бор"), 9, 9, MentionQuery{5, QStringLiteral("Бор")}},
        {"@ after [", QStringLiteral("[@x"), 3, 3, MentionQuery{1, QStringLiteral("x")}},
        {"across a line feed", QStringLiteral("@Бо\nрис"), 7, 7, std::nullopt},
        {"with spaces", QStringLiteral("hi @Вера Куз"), 12, 12,
         MentionQuery{3, QStringLiteral("Вера Куз")}},
        {"101 units back", far, int(far.size()), int(far.size()), MentionQuery{0, far.mid(1)}},
        {"102 units back", farther, int(farther.size()), int(farther.size()), std::nullopt},
        {"a selection", QStringLiteral("@Бор"), 1, 4, std::nullopt},
        {"caret at 0", QStringLiteral("@Бор"), 0, 0, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MentionDraft::queryAt(c.text, c.selectionStart, c.selectionEnd, {}), c.query);
    }
    // An "@" where a kept mention starts is that mention, not a query.
    EXPECT_EQ(MentionDraft::queryAt(QStringLiteral("@Борис"), 6, 6, {boris(0)}), std::nullopt);
}

// The name is trimmed and its inner run of blanks and line feed becomes one blank. "@Борис Иванов"
// is 13 units, so the mention covers 7..20; the blank added after it lies outside, and the caret
// lands at 21.
TEST(MentionDraftRules, PickInsertsTheNormalisedNameWithTheCaretAfterTheBlank)
{
    TextEditingModel text;
    MentionDraft draft(text);
    // Attached before the text is set, so the opening of the query is counted too. The text change
    // that pick() makes itself must not add a notification of its own.
    QSignalSpy changed(&draft, &MentionDraft::changed);
    text.setText(QStringLiteral("привет @бо"));
    ASSERT_TRUE(draft.hasQuery());
    EXPECT_EQ(draft.query()->text, QStringLiteral("бо"));
    draft.pick(QStringLiteral("  Борис \n  Иванов "), QStringLiteral("u2"));
    EXPECT_EQ(text.text(), QStringLiteral("привет @Борис Иванов "));
    EXPECT_EQ(text.selectionStart(), text.text().size());
    EXPECT_EQ(text.selectionEnd(), text.text().size());
    EXPECT_FALSE(draft.hasQuery());
    ASSERT_EQ(draft.mentions().size(), 1);
    EXPECT_EQ(draft.mentions()[0],
              (DraftMention{QStringLiteral("u2"), 7, 20, QStringLiteral("Борис Иванов")}));
    EXPECT_EQ(text.text().mid(7, 13), QStringLiteral("@Борис Иванов"));
    EXPECT_EQ(changed.count(), 2); // the query opened, then the pick

    // A blank name does nothing; without a query nothing either.
    text.setText(text.text() + QStringLiteral("@"));
    // The new "@" follows a blank and opens a query, so here it is the blank name that stops the
    // pick.
    draft.pick(QStringLiteral("   "), QStringLiteral("u3"));
    EXPECT_EQ(draft.mentions().size(), 1);
    // Closes the query but leaves the "@" in the text, so the next pick has a proper name and no
    // query to replace.
    draft.dismissQuery();
    draft.pick(QStringLiteral("Вера"), QStringLiteral("u3"));
    EXPECT_EQ(draft.mentions().size(), 1);

    // Deleting a letter inside the mention drops it; the text stays as typed.
    text.setText(QStringLiteral("привет @Борис Ивано "));
    // The new text differs from the old one from index 19 on, which is still inside 7..20, so the
    // mention goes.
    EXPECT_TRUE(draft.mentions().isEmpty());
}

// Draft positions count in the text as typed, sent ones in the trimmed text: the two leading
// blanks move the start from 2 to 0.
TEST(MentionDraftRules, SpansForSendMeasureOnTheTrimmedTextAndStopAtFifty)
{
    TextEditingModel text;
    text.setText(QStringLiteral("  @Борис привет  "));
    MentionDraft draft(text, {boris(2)});
    const QList<MentionSpan> spans = draft.spansForSend();
    ASSERT_EQ(spans.size(), 1);
    EXPECT_EQ(spans[0], (MentionSpan{QStringLiteral("u2"), 0, 6, QStringLiteral("Борис")}));

    // A mention whose text no longer reads "@" + name is not sent.
    TextEditingModel changed;
    changed.setText(QStringLiteral("@Борик"));
    // "@Борик" is as long as "@Борис", so a check of the range alone would pass it; the letters
    // themselves have to be compared.
    MentionDraft stale(changed, {boris(0)});
    EXPECT_TRUE(stale.spansForSend().isEmpty());

    // 60 intact mentions: the first 50 in list order.
    QString many;
    QList<DraftMention> mentions;
    for (int i = 0; i < 60; ++i) {
        // One entry takes 7 units, the mention and a blank, so mention i starts at 7 * i and ends
        // before the blank: the second one covers 7..13.
        const int start = static_cast<int>(many.size());
        many += QStringLiteral("@Борис ");
        mentions.append({QStringLiteral("u%1").arg(i), start, start + 6, QStringLiteral("Борис")});
    }
    TextEditingModel long_;
    long_.setText(many);
    MentionDraft full(long_, mentions);
    const QList<MentionSpan> sent = full.spansForSend();
    ASSERT_EQ(sent.size(), 50);
    // Ids count from 0, so the fiftieth mention is u49.
    EXPECT_EQ(sent.last().userId, QStringLiteral("u49"));
}

// Restoring an empty list over an empty one, or clearing an empty one, leaves the draft as it was
// and must stay silent. The spy's count is cumulative, so the 1 after the real restore belongs to
// that call alone.
TEST(MentionDraftRules, RestoreAndClearNotifyOnlyWhenSomethingChanges)
{
    TextEditingModel text;
    MentionDraft draft(text);
    QSignalSpy changed(&draft, &MentionDraft::changed);
    draft.restoreMentions({});
    EXPECT_EQ(changed.count(), 0);
    draft.clearMentions();
    EXPECT_EQ(changed.count(), 0);
    draft.restoreMentions({boris(0)});
    EXPECT_EQ(changed.count(), 1);
    // Goes the opposite way to spansForSend(): spans of a message become draft mentions again.
    EXPECT_EQ(MentionDraft::seedFrom({MentionSpan{QStringLiteral("u2"), 0, 6,
                                                  QStringLiteral("Борис")}}),
              QList<DraftMention>{boris(0)});
}

} // namespace
} // namespace quillora::test
