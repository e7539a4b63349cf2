// The input filters of the kit's text fields, the search field's echo rule and the
// one-time-code field's cells and shake.

#include "ui/kit/motion_curves.h"
#include "ui/kit/otp_code_rules.h"
#include "ui/kit/text_editing_controller.h"
#include "ui/kit/text_input_rules.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quillora;

namespace {

// Feeds typed values through the text-field input filters and compares the text and selection they
// keep with tables of expected results. A filter receives the value before the edit and the
// proposed value, and returns the value to keep, so caret positions are checked along with the
// text. Code points, user-perceived characters and digits are counted by separate functions, and
// the one-time-code filters are run as a chain. The remaining tests cover the controller that
// holds such a value and signals its changes, and two plain functions that give the active code
// cell and the horizontal offset of the shake.
QString utf8(const char *text) { return QString::fromUtf8(text); }

TextEditValue caretAtEnd(const char *text) { return TextEditValue::atEnd(utf8(text)); }

} // namespace

// The limit counts code points, but the cut falls back to the nearest whole character. "abcd" plus
// a flag is 6 code points, so with a limit of 5 the whole flag goes and only 4 remain, because
// half a flag would show as a stray letter symbol.
TEST(CodePointLimit, CountsCodePointsAndNeverSplitsACharacter)
{
    struct Case {
        const char *name;
        const char *typed;
        const char *kept;
    };
    const Case cases[] = {
        {"six latin letters", "abcdef", "abcde"},
        {"five fit", "abcde", "abcde"},
        {"emoji of one surrogate pair counts once", "abcd\U0001F600", "abcd\U0001F600"},
        {"flag is two code points in one character", "abcd\U0001F1F0\U0001F1FF", "abcd"},
        {"combining mark kept with its letter", "abce\u0301", "abce\u0301"},
        {"letter and mark that do not fit go together", "abcde\u0301", "abcd"},
        {"family emoji dropped whole", "ab\U0001F468\u200D\U0001F469\u200D\U0001F467", "ab"},
        {"cyrillic", "привет", "приве"},
        {"empty", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The plain text function and the filter must cut at the same place; the filter also has
        // to bring the selection along.
        EXPECT_EQ(fitCodePoints(utf8(c.typed), 5), utf8(c.kept));
        const TextEditValue kept = limitCodePoints({}, caretAtEnd(c.typed), 5);
        EXPECT_EQ(kept.text, utf8(c.kept));
        // A caret after the cut moves to the new end.
        EXPECT_EQ(kept.selectionExtent, utf8(c.kept).size());
        EXPECT_EQ(kept.selectionBase, utf8(c.kept).size());
    }
}

TEST(CodePointLimit, CountsLoneSurrogatesAsOneEach)
{
    // The letter between the high and the low surrogate keeps them from forming a pair, so the
    // count is 3. The same kind of halves side by side form one code point, as the next check
    // shows.
    const QChar lone[] = {QChar(0xD83D), u'a', QChar(0xDE00)};
    EXPECT_EQ(codePointCount(QStringView(lone, 3)), 3);
    EXPECT_EQ(codePointCount(u"\U0001F600"), 1);
}

TEST(CodePointLimit, SelectionEndsMoveInsideTheFittedText)
{
    // A selection reaching past the cut is clamped to the kept text; one before it stays.
    TextEditValue typed{QStringLiteral("abcdefgh"), 2, 7};
    EXPECT_EQ(limitCodePoints({}, typed, 5), (TextEditValue{QStringLiteral("abcde"), 2, 5}));
    typed = {QStringLiteral("abcdefgh"), 1, 3};
    EXPECT_EQ(limitCodePoints({}, typed, 5), (TextEditValue{QStringLiteral("abcde"), 1, 3}));
    // Within the limit the new value passes unchanged, selection and all.
    typed = {QStringLiteral("abc"), 3, 1};
    // The base (3) lies after the extent (1), a selection made backwards. That order has to
    // survive, so the two ends must not be sorted.
    EXPECT_EQ(limitCodePoints({}, typed, 5), typed);
}

// Digits are picked out before the length is limited. "12 3-456" has 8 characters but 6 digits;
// cutting to six first would leave "12 3-4" and then only "1234".
TEST(OtpCodeFilter, DigitsOnlyThenSixAtMost)
{
    struct Case {
        const char *name;
        TextEditValue before;
        TextEditValue typed;
        TextEditValue kept;
    };
    const auto v = [](const char *text, int base, int extent) { return TextEditValue{QString::fromUtf8(text), base, extent}; };
    // In the last row the caret stands after "1a". One digit precedes it, so it ends at 1 in "12":
    // the caret moves back by the number of characters removed before it, not to the end of the
    // text.
    const Case cases[] = {
        {"a digit", v("12", 2, 2), v("123", 3, 3), v("123", 3, 3)},
        {"a letter is ignored", v("12", 2, 2), v("12a", 3, 3), v("12", 2, 2)},
        {"a pasted code with blanks and dashes", v("", 0, 0), v("12 3-456", 8, 8), v("123456", 6, 6)},
        {"a paste of more than six keeps six", v("", 0, 0), v("12345678", 8, 8), v("123456", 6, 6)},
        {"typing into a full field does nothing", v("123456", 6, 6), v("1234567", 7, 7), v("123456", 6, 6)},
        {"replacing a selection in a full field", v("123456", 0, 6), v("9", 1, 1), v("9", 1, 1)},
        {"deleting a digit", v("123", 3, 3), v("12", 2, 2), v("12", 2, 2)},
        {"non-ASCII digits are not digits", v("", 0, 0), v("\u0661\u0662", 2, 2), v("", 0, 0)},
        {"caret among removed characters", v("", 0, 0), v("1a2b", 2, 2), v("12", 1, 1)},
    };
    const auto filters = otpCodeFilters();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The limit looks at the proposed text, not at how full the field was: "9" typed over six
        // selected digits is accepted, while a seventh digit gives back the old value.
        EXPECT_EQ(applyInputFilters(filters, c.before, c.typed), c.kept);
    }
}

TEST(LengthLimit, CountsUserPerceivedCharacters)
{
    // Each flag is two code points of two UTF-16 units, so the string holds 12 units but 3
    // characters. A limit of 2 therefore keeps the first 8 units.
    const QString flags = utf8("\U0001F1F0\U0001F1FF\U0001F1F7\U0001F1FA\U0001F1FA\U0001F1F8");
    EXPECT_EQ(graphemeCount(flags), 3);
    EXPECT_EQ(limitLength({}, TextEditValue::atEnd(flags), 2).text, flags.left(8));
    EXPECT_EQ(limitLength({}, TextEditValue::atEnd(flags), 3).text, flags);
    // A limit of -1 switches the cut off.
    EXPECT_EQ(limitLength({}, TextEditValue::atEnd(flags), -1).text, flags);
}

TEST(TextEditingController, AdoptsOnlyADifferentText)
{
    TextEditingController controller;
    QSignalSpy changed(&controller, &TextEditingController::changed);
    EXPECT_TRUE(controller.adopt(QStringLiteral("анна")));
    EXPECT_EQ(controller.value(), TextEditValue::atEnd(QStringLiteral("анна")));
    // The person moves the caret; the owner echoes the same query back: the caret stays.
    controller.setSelection(1, 1);
    // The return value tells whether the text was taken over. An equal text must leave the
    // selection alone, or the caret would jump to the end whenever the owner echoes what was just
    // typed.
    EXPECT_FALSE(controller.adopt(QStringLiteral("анна")));
    EXPECT_EQ(controller.selectionExtent(), 1);
    // A different query puts the caret at its end.
    EXPECT_TRUE(controller.adopt(QStringLiteral("анна п")));
    EXPECT_EQ(controller.selectionBase(), 6);
    EXPECT_EQ(controller.selectionExtent(), 6);
    // The three signals come from the first adopt, the selection change and the second adopt. The
    // echoed text sent none.
    EXPECT_EQ(changed.size(), 3);
    // Selections are clamped to the text.
    controller.setValue({QStringLiteral("ab"), 9, -3});
    // Each end is clamped on its own to the range 0 to 2: 9 becomes 2 and -3 becomes 0.
    EXPECT_EQ(controller.value(), (TextEditValue{QStringLiteral("ab"), 2, 0}));
    controller.clear();
    EXPECT_EQ(controller.value(), TextEditValue{});
}

TEST(OtpCodeField, ActiveCellIsTheNextEmptyOneWhileFocused)
{
    struct Case {
        int typed;
        bool focused;
        int active;
    };
    // With 3 digits typed the active cell has index 3, the next empty one. With all 6 typed there
    // is no empty cell, so the last one, index 5, stays active. Without focus the result is -1 for
    // no cell.
    const Case cases[] = {{0, true, 0}, {3, true, 3}, {5, true, 5}, {6, true, 5}, {3, false, -1}, {0, false, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(otpActiveCell(c.typed, c.focused), c.active);
    }
}

TEST(OtpCodeField, ShakeGoesLeftRightAndSettles)
{
    // The offset is zero at both ends, so the cells neither jump when the shake starts nor stay
    // displaced after it.
    EXPECT_DOUBLE_EQ(otpShakeOffset(0), 0);
    EXPECT_DOUBLE_EQ(otpShakeOffset(1), 0);
    // The segment ends lie at eased progress 1/8, 3/8, 5/8 and 7/8.
    const auto atEased = [](double eased) {
        // Invert the ease-out curve by bisection to find the linear progress.
        double low = 0, high = 1;
        // Bisection relies on the curve never falling. Sixty halvings of the range 0 to 1 go
        // beyond the precision of a double, so the error left is far below the 1e-3 allowed in the
        // checks.
        for (int i = 0; i < 60; ++i) {
            const double mid = (low + high) / 2;
            (curves::easeOut.transform(mid) < eased ? low : high) = mid;
        }
        return otpShakeOffset((low + high) / 2);
    };
    EXPECT_NEAR(atEased(1.0 / 8), -8, 1e-3);
    EXPECT_NEAR(atEased(3.0 / 8), 7, 1e-3);
    EXPECT_NEAR(atEased(5.0 / 8), -5, 1e-3);
    EXPECT_NEAR(atEased(7.0 / 8), 3, 1e-3);
    // Eased progress 2/8 is midway between the ends at -8 and 7, and (-8 + 7) / 2 is -0.5. This
    // checks the path between two ends, not just the ends themselves.
    EXPECT_NEAR(atEased(2.0 / 8), -0.5, 1e-3);
    // Every offset stays within the sequence's extremes.
    for (int i = 0; i <= 360; ++i) {
        const double x = otpShakeOffset(i / 360.0);
        // The small margin absorbs rounding at the extremes; the samples include both ends of the
        // progress range.
        EXPECT_GE(x, -8 - 1e-9);
        EXPECT_LE(x, 7 + 1e-9);
    }
}
