// The bubble's text rules: runs of mentions and links, the metadata row and the room the text
// keeps for it, folding, the time label, and the delivery marks.

#include "conversation_messages.h"

#include "features/conversation/presentation/bubble/collapsed_text.h"
#include "features/conversation/presentation/bubble/message_meta.h"
#include "features/conversation/presentation/bubble/message_text_spans.h"
#include "features/conversation/presentation/bubble/text_measurer.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace quillora::test {
namespace {

using Kind = MessageTextRun::Kind;

// Each run prints as kind[start..end]shown, so a whole run list compares as one string. The shown
// text goes in as the last argument: a percent sign in a message then cannot be taken for a
// placeholder by a later arg call.
QString describe(const MessageTextSpans &spans)
{
    QStringList out;
    for (const MessageTextRun &run : spans.runs()) {
        // Whatever is neither plain nor a mention prints as a link, so a new Kind would need its
        // own branch here.
        const char *kind = run.kind == Kind::plain ? "plain" : run.kind == Kind::mention ? "mention" : "link";
        out << QStringLiteral("%1[%2..%3]%4").arg(QLatin1String(kind)).arg(run.start).arg(run.end).arg(run.shown);
    }
    return out.join(QStringLiteral(" | "));
}

TEST(MessageTextSpans, RunsOfMentionsAndLinks)
{
    // Offsets are half-open and count UTF-16 units of the source text with its @, while the shown
    // text drops the @. In the first case @Вера takes units 8 to 12, so its run is [8..13] with
    // four letters shown, and the next run starts at 13. The mention's full name goes to the
    // accessible description, not into the run.
    struct Case {
        const char *name;
        QString text;
        QList<MentionSpan> mentions;
        const char *runs;
        const char *description;
    };
    const Case cases[] = {
        {"text around a mention", QStringLiteral("Привет, @Вера! Как дела?"),
         {{QStringLiteral("u3"), 8, 13, QStringLiteral("Вера Кузнецова")}},
         "plain[0..8]Привет,  | mention[8..13]Вера | plain[13..24]! Как дела?",
         "Упоминание: Вера Кузнецова"},
        {"a mention without @", QStringLiteral("Вера, глянь"),
         {{QStringLiteral("u3"), 0, 4, QStringLiteral("Вера")}},
         "mention[0..4]Вера | plain[4..11], глянь", "Упоминание: Вера"},
        {"two links", QStringLiteral("см. https://a.example/x и www.b.example"), {},
         "plain[0..4]см.  | link[4..23]https://a.example/x | plain[23..26] и  | link[26..39]www.b.example",
         "Ссылка: a.example, Ссылка: www.b.example"},
        {"a link after a mention", QStringLiteral("@Глеб https://c.example"),
         {{QStringLiteral("u4"), 0, 5, QStringLiteral("Глеб Орлов")}},
         "mention[0..5]Глеб | plain[5..6]  | link[6..23]https://c.example",
         "Упоминание: Глеб Орлов, Ссылка: c.example"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const MessageTextSpans spans = MessageTextSpans::build(c.text, c.mentions);
        // Comparing the whole list also catches a gap, an overlap or an extra run: [0..8], [8..13]
        // and [13..24] must cover the 24 units of the first text end to end.
        EXPECT_EQ(describe(spans), QString::fromUtf8(c.runs));
        EXPECT_EQ(spans.accessibleDescription(), QString::fromUtf8(c.description));
    }
}

TEST(MessageTextSpans, MarkupInAMessageIsDrawnAsText)
{
    const QString text = QStringLiteral("<img src=x.png> <a href=\"file:///etc\">тут</a> & https://ok.example");
    const MessageTextSpans spans = MessageTextSpans::build(text, {});
    const QString html = spans.richText(QStringLiteral("#3390ec"));
    EXPECT_FALSE(html.contains(QStringLiteral("<img")));
    // The raw quote matters in this pattern: it would close a real href attribute, whereas in
    // escaped text the address is followed by an entity.
    EXPECT_FALSE(html.contains(QStringLiteral("file:///etc\">")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;img src=x.png&gt;")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;a href=&quot;file:///etc&quot;&gt;тут&lt;/a&gt;")));
    EXPECT_TRUE(html.contains(QStringLiteral("&amp;")));
    // The one link found in the text is an anchor that names its run, not its address.
    EXPECT_EQ(html.count(QStringLiteral("<a href=")), 1);
    const qsizetype anchorAt = html.indexOf(QStringLiteral("<a href=\"run:"));
    ASSERT_GE(anchorAt, 0);
    // The opening of the tag up to and including the quote is 9 characters, so anchorAt + 9 is
    // where the attribute value starts, and the next quote ends it. What remains is the run: name
    // that runOfAnchor takes.
    const QString anchor = html.mid(anchorAt + 9, html.indexOf(QLatin1Char('"'), anchorAt + 9) - anchorAt - 9);
    const MessageTextRun *run = spans.runOfAnchor(anchor);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->uri, QUrl(QStringLiteral("https://ok.example")));
    // Only the name of an existing run resolves. A bare address and a number past the last run
    // both give null, so callers have to check the result.
    EXPECT_EQ(spans.runOfAnchor(QStringLiteral("https://ok.example")), nullptr);
    EXPECT_EQ(spans.runOfAnchor(QStringLiteral("run:99")), nullptr);
}

// The copy the mouse selects in: the same escaped text in one block of fixed 21 px lines, every
// character transparent, links still naming their runs.
TEST(MessageTextSpans, TheSelectableCopyHasTheBodysLinesAndNoInk)
{
    const QString text = QStringLiteral("<b>жирный?</b> @Вера\nсмотри https://ok.example");
    // The @ stands at unit 15, after the 14 units of the typed bold text and a space, so the
    // mention covers [15..20].
    const MessageTextSpans spans = MessageTextSpans::build(
        text, {{QStringLiteral("u3"), text.indexOf(QLatin1Char('@')),
                text.indexOf(QLatin1Char('@')) + 5, QStringLiteral("Вера Кузнецова")}});
    QTextDocument document;
    document.setHtml(spans.selectableRichText());
    EXPECT_EQ(document.toPlainText(), QStringLiteral("<b>жирный?</b> Вера\nсмотри https://ok.example"));
    // toPlainText writes a line feed both for a new block and for a line break inside one, so the
    // check above cannot tell them apart. The block count can: the message's line feed has to stay
    // inside a single block, whose format then governs all the lines.
    ASSERT_EQ(document.blockCount(), 1);
    const QTextBlock block = document.firstBlock();
    // The type decides how the height is read: as FixedHeight 21 means pixels, as a proportional
    // height it would mean percent.
    EXPECT_EQ(block.blockFormat().lineHeightType(), int(QTextBlockFormat::FixedHeight));
    EXPECT_EQ(block.blockFormat().lineHeight(), 21);
    QStringList anchors;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        // A fragment without a colour of its own reports opaque black, alpha 255, so text that
        // missed the transparent colour fails here, links included.
        EXPECT_EQ(format.foreground().color().alpha(), 0) << it.fragment().text().toStdString();
        if (format.isAnchor())
            anchors << format.anchorHref();
    }
    // The numbers are indexes into the run list: plain 0, mention 1, plain with the line feed 2,
    // link 3. A link split into two fragments would be listed twice and fail.
    EXPECT_EQ(anchors, (QStringList{"run:1", "run:3"}));
}

TEST(MessageMeta, TimeLabelHasTwoDigitHoursAndMinutes)
{
    // The zone is passed in, so the expected labels do not depend on the local zone of the machine
    // running the test.
    const QTimeZone moscowZone("Europe/Moscow");
    EXPECT_EQ(formatMessageTime(moscow("2026-03-05 09:05"), moscowZone), "09:05");
    EXPECT_EQ(formatMessageTime(moscow("2026-03-05 23:59"), moscowZone), "23:59");
    EXPECT_EQ(formatMessageTime(moscow("2026-03-05 00:00"), moscowZone), "00:00");
}

TEST(MessageMeta, DeliveryMarks)
{
    struct Case {
        MessageDelivery delivery;
        MessageReceipt receipt;
        DeliveryMark mark;
    };
    // Delivery is decided before the receipt: Failed is paired with Read and still gives the
    // failure mark. For Stored the receipt chooses, and None reads the same as Sent. Delivered and
    // Sent differ only in their text, so the label is what tells them apart.
    const Case cases[] = {
        {MessageDelivery::Failed, MessageReceipt::Read,
         {0xE077, 12, "danger", QStringLiteral("Ошибка отправки — открыть действия"), true}},
        {MessageDelivery::Pending, MessageReceipt::None, {0xE087, 12, "row", QStringLiteral("Отправляется"), false}},
        {MessageDelivery::Stored, MessageReceipt::Read, {0xE38E, 13, "read", QStringLiteral("Прочитано"), false}},
        {MessageDelivery::Stored, MessageReceipt::Delivered, {0xE06C, 13, "row", QStringLiteral("Доставлено"), false}},
        {MessageDelivery::Stored, MessageReceipt::Sent, {0xE06C, 13, "row", QStringLiteral("Отправлено"), false}},
        {MessageDelivery::Stored, MessageReceipt::None, {0xE06C, 13, "row", QStringLiteral("Отправлено"), false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(toName(c.delivery).toStdString() + "/" + toName(c.receipt).toStdString());
        EXPECT_EQ(deliveryMarkOf(c.delivery, c.receipt), c.mark);
    }
}

TEST(MessageMeta, ReserveByState)
{
    TextMeasurer measurer;
    const TextStyleSpec style = metaTextStyle();
    const double time = measurer.widthOf(QStringLiteral("10:00"), style);
    const double edited = measurer.widthOf(QStringLiteral("изменено"), style);
    const double deleting = measurer.widthOf(QStringLiteral("Удаляется…"), style);
    // Guards the table below: if the measurer returned zero widths, the rows would compare little
    // more than their constants.
    ASSERT_GT(time, 20);
    struct Case {
        const char *name;
        MetaReserveInputs in;
        double width;
        double height;
    };
    const QString t = QStringLiteral("10:00");
    // The flags after the time are edited, own and deleting. Edited adds its label and a gap of 4;
    // own adds 21 to the width and raises the height to 21. With a time of 30 and a label of 50,
    // own edited gives 30 + 50 + 4 + 21 = 105. Deleting overrides the rest: its row sets all the
    // flags, yet neither the time nor the other two count.
    const Case cases[] = {
        {"others", {t, false, false, false}, time, 14.85},
        {"others edited", {t, true, false, false}, time + edited + 4, 14.85},
        {"own", {t, false, true, false}, time + 21, 21},
        {"own edited", {t, true, true, false}, time + edited + 4 + 21, 21},
        {"deleting", {t, true, true, true}, deleting + 16, 14.85},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QSizeF size = metaReserve(measurer, c.in);
        EXPECT_DOUBLE_EQ(size.width(), c.width);
        EXPECT_DOUBLE_EQ(size.height(), c.height);
    }
}

TEST(MessageMeta, StaysOnTheLastLineOrWrapsToALineOfItsOwn)
{
    TextMeasurer measurer;
    TextStyleSpec body; // 14 px, line height 1.5
    const double reserve = metaReserve(measurer, {QStringLiteral("10:00"), true, true, false}).width();
    const double maxWidth = 400;

    // A short text: the metadata stays on its only line.
    const TextMeasure shortText = measurer.measure(QStringLiteral("Привет"), body, maxWidth);
    const InlineMetaLayout fits = inlineMetaLayout(shortText, reserve, maxWidth);
    EXPECT_FALSE(fits.metaOnOwnLine);
    EXPECT_EQ(fits.lineCount, 1);
    EXPECT_DOUBLE_EQ(fits.height, 21);
    // The bubble must hold the last line, a gap of 8 and the reserve side by side, or the metadata
    // would run into the text.
    EXPECT_GE(fits.width, shortText.lastLineWidth + reserve + 8);

    // A text whose last line is nearly full: grow words until the last line leaves no room.
    QString text = QStringLiteral("Это");
    TextMeasure full = measurer.measure(text, body, maxWidth);
    // Stops at the first text that still fits one line but leaves too little room beside it. With
    // a reserve of 105 that is a line wider than 400 - 105 - 8 = 287.
    while (full.lineCount == 1 && full.lastLineWidth + reserve + 8 <= maxWidth) {
        text += QStringLiteral(" слово");
        full = measurer.measure(text, body, maxWidth);
    }
    // A word wide enough to jump over that range would wrap the text itself, and the checks below
    // would then test another case.
    ASSERT_EQ(full.lineCount, 1) << "the line broke before the reserve ran out of room";
    const InlineMetaLayout wrapped = inlineMetaLayout(full, reserve, maxWidth);
    EXPECT_TRUE(wrapped.metaOnOwnLine);
    EXPECT_EQ(wrapped.lineCount, 2);
    // Two lines of 14 × 1.5 = 21 px: one of text, one for the metadata alone.
    EXPECT_DOUBLE_EQ(wrapped.height, 42);
    EXPECT_LE(wrapped.width, maxWidth);
}

TEST(CollapsedText, PreTestLimits)
{
    struct Case {
        const char *name;
        QString text;
        double scale;
        bool mayOutgrow;
    };
    // Reaching either limit is enough, and the limit itself counts: 200 units or 10 line feeds at
    // scale 1. Scale 2 halves both, to 100 and 5, since larger text fills the fold sooner.
    const Case cases[] = {
        {"199 units", QString(199, QLatin1Char('a')), 1, false},
        {"200 units", QString(200, QLatin1Char('a')), 1, true},
        {"9 line feeds", QString(9, QLatin1Char('\n')), 1, false},
        {"10 line feeds", QString(10, QLatin1Char('\n')), 1, true},
        {"scale 2, 100 units", QString(100, QLatin1Char('a')), 2, true},
        {"scale 2, 99 units", QString(99, QLatin1Char('a')), 2, false},
        {"scale 2, 5 line feeds", QString(5, QLatin1Char('\n')), 2, true},
        {"scale 0.8 keeps 200", QString(199, QLatin1Char('a')), 0.8, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mayOutgrowFold(c.text, c.scale), c.mayOutgrow);
    }
    // The scale is the font size over the 14 px base: 28 / 14 = 2.
    EXPECT_DOUBLE_EQ(foldScaleOf(28), 2);
}

TEST(CollapsedText, ExactlyTwoHundredPixelsIsNotFolded)
{
    TextMeasurer measurer;
    // Ten short lines of 20 px (14 × 1.4, rounded as the kit draws it): exactly 200 px.
    const QString line = QStringLiteral("строка текста номер");
    // The trailing spaces carry the text past the pre-test without adding a line. Ten lines of 19
    // units and 9 line feeds make 199, one short of the limit; three spaces make it 202.
    const QString ten = QStringList(10, line).join(QLatin1Char('\n')) + QStringLiteral("   ");
    ASSERT_TRUE(mayOutgrowFold(ten, 1));
    EXPECT_DOUBLE_EQ(measurer.measure(ten, CollapsedText::textStyle(), 420).height, 200);
    // The fold limit is exclusive: 200 px is still shown whole, while the eleven lines below, at
    // 220 px, overflow.
    EXPECT_FALSE(CollapsedText::overflows(measurer, ten, 1, 1000));
    const QString eleven = QStringList(11, line).join(QLatin1Char('\n'));
    EXPECT_TRUE(CollapsedText::overflows(measurer, eleven, 1, 1000));
    // A text that passes the pre-test but is short is shown whole.
    EXPECT_FALSE(CollapsedText::overflows(measurer, QString(200, QLatin1Char('a')), 1, 1000));
    // The switch is as wide as its wider label, whole pixels.
    const double width = CollapsedText::controlWidth(measurer, 1);
    EXPECT_EQ(width, std::ceil(width));
    EXPECT_GT(width, 100);
}

TEST(TextMeasurer, ReportsTheWidestLineOfAWrappedText)
{
    TextMeasurer measurer;
    TextStyleSpec body;
    const QString text = QStringLiteral("Короткая строка\nи ещё одна строка подлиннее первой");
    const TextMeasure wrapped = measurer.measure(text, body, 400);
    EXPECT_EQ(wrapped.lineCount, 2);
    EXPECT_LT(wrapped.widestLine, 400);
    // The widest line is the text's own width, not the 400 it was wrapped at, and here it is the
    // second line.
    EXPECT_DOUBLE_EQ(wrapped.widestLine,
                     measurer.widthOf(QStringLiteral("и ещё одна строка подлиннее первой"), body));
    // Narrowing the text to its widest line adds no line: the compact bubble width.
    EXPECT_EQ(measurer.measure(text, body, std::ceil(wrapped.widestLine)).lineCount, 2);
}

// The body's text is laid out at the widest width the bubble allows, and only its box is as wide
// as its widest line: the lines must break at the same places either way, and as the measure
// counts them, or a recycled row would draw other lines than its bubble was sized for.
TEST(TextMeasurer, TheBodyBreaksAsItsBoxAtTheWidestWidth)
{
    struct Case {
        const char *name;
        QString text;
        QList<MentionSpan> mentions;
    };
    const Case cases[] = {
        {"one short line", QStringLiteral("Привет!"), {}},
        {"a long text", QStringLiteral("Длинное сообщение о планах на квартал, сроках и людях. ").repeated(6), {}},
        {"a mention and a link",
         QStringLiteral("@Вера, посмотри https://docs.example/plan/q3 и напиши, что думаешь о сроках"),
         {{QStringLiteral("u3"), 0, 5, QStringLiteral("Вера Кузнецова")}}},
        {"emoji between words", QStringLiteral("Отлично 👍🎉 всё готово к выпуску, 🚀 спасибо всем за работу 🙌"), {}},
        {"line feeds", QStringLiteral("Первая строка\nвторая\n\nи последняя, подлиннее остальных"), {}},
    };
    TextMeasurer measurer;
    const TextStyleSpec body;
    for (const double widest : {400.0, 268.0}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(int(widest)));
            const MessageTextSpans spans = MessageTextSpans::build(c.text, c.mentions);
            // Measures the shown text, not the source, because the drawn text has no @ before a
            // mention and would otherwise be narrower than its measure.
            const TextMeasure measured =
                measurer.measure(spans.shownText(), body, widest, 1, spans.weightedRuns());
            // The box is the widest line rounded up plus one spare pixel, capped at the allowed
            // width: 250.4 gives 252, while 399.5 at 400 gives 401 and is cut to 400.
            const double box = std::min(widest, std::ceil(measured.widestLine) + 1);
            // The lines of the drawn text (its rich text in the body font) at a width: where
            // each starts.
            const auto lineStarts = [&](double width) {
                QTextDocument document;
                // The default margin would take room from both sides, and the lines would break at
                // a narrower width than the one asked for.
                document.setDocumentMargin(0);
                document.setDefaultFont(TextMeasurer::fontOf(body));
                document.setHtml(spans.richText(QStringLiteral("#3390ec")));
                QTextOption option = document.defaultTextOption();
                option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
                document.setDefaultTextOption(option);
                document.setTextWidth(width);
                // The layout is made when something asks for it.
                document.documentLayout()->documentSize();
                QList<int> starts;
                for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
                    for (int i = 0; i < block.layout()->lineCount(); ++i)
                        starts << block.position() + block.layout()->lineAt(i).textStart();
                return starts;
            };
            const QList<int> atWidest = lineStarts(widest);
            // Equal starts mean equal breaks, which is stricter than an equal number of lines; the
            // count is then held against the measure.
            EXPECT_EQ(atWidest, lineStarts(box));
            EXPECT_EQ(atWidest.size(), measured.lineCount);
        }
    }
}

} // namespace
} // namespace quillora::test
