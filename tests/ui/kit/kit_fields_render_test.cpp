// The kit's text fields on screen: typing, clearing, the owner's echo, masking, headings and
// error lines, input filters, and the one-time-code field's cells, paste, completion and shake.
// Keys and pastes go through the window as a person's would.

#include "ui/kit/qml_types/app_theme.h"
#include "ui/kit/text_editing_controller.h"
#include "event_loop.h"
#include "kit_render_support.h"
#include "render_harness.h"
#include "render_input.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;

namespace {

// Drives the text fields with keys sent to the window and checks what the user sees against what
// the field's controller holds. The FieldsRender fixture supplies a harness with the light theme,
// renders a page and runs the test's lambda while that page is on screen. Inside the lambda, items
// are found by object name, and a field's `input` and `controller` properties lead to its two
// halves. An input is focused before typing, because the window passes keys to whichever item has
// focus. The last test draws the gallery page itself, once per theme.
void type(QQuickWindow &window, const QString &text)
{
    // Only a digit gets its own key code: '7' is sent as Qt::Key_0 + 7, while a letter, Cyrillic
    // included, goes out as Qt::Key_A with the real character in the event's text. The loop walks
    // UTF-16 units, so an emoji would be split into two key events; the tests below put those in
    // through `insert`.
    for (const QChar c : text)
        sendKey(window, c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A, Qt::NoModifier, QString(c));
}

// The field must not be null. The result is null when the property is missing or holds something
// other than an item, so a wrong fixture shows up as a crash at the first use.
QQuickItem *inputOf(QQuickItem *field)
{
    return field->property("input").value<QQuickItem *>();
}

TextEditingController *controllerOf(QQuickItem *field)
{
    return field->property("controller").value<TextEditingController *>();
}

// The input must already be in a window. forceActiveFocus also focuses the enclosing focus scopes,
// which a plain setFocus would not do.
void focus(QQuickItem *input)
{
    input->window()->requestActivate();
    input->forceActiveFocus();
}

class FieldsRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip inside SetUp keeps gtest from running the test body, so the tests need no check
        // of their own.
        if (openGl())
            GTEST_SKIP() << "drawn by the software run";
        AppTheme::forEngine(harness.engine())->showBrightness(Brightness::Light);
    }
    // Renders the fixture and runs `check` while it is on screen.
    void withFields(const std::function<void(QQuickItem &root, QQuickWindow &window)> &check)
    {
        // A failed ASSERT inside `check` leaves only that lambda: the render still finishes and
        // its result is still examined below.
        const RenderResult result = harness.render(
            fixture("FieldsFixture.qml"),
            {.inspect = [&](QQuickItem &root) { check(root, *root.window()); }});
        ASSERT_TRUE(result.ok()) << result.report().toStdString();
    }
    // One harness per test, since gtest builds a new fixture object each time; a theme set in one
    // test does not reach the next through it.
    RenderHarness harness;
};

} // namespace

TEST_F(FieldsRender, SearchFieldTypesClearsAndTakesTheOwnersEchoQuietly)
{
    withFields([](QQuickItem &root, QQuickWindow &window) {
        QQuickItem *search = findItem(root, "search");
        QQuickItem *clear = findItem(root, "search-field-clear");
        ASSERT_TRUE(search && clear);
        // The string form of the signal is needed because QQuickItem has no C++ `changed` to point
        // at.
        QSignalSpy changed(search, SIGNAL(changed(QString)));
        QQuickItem *input = inputOf(search);
        focus(input);
        EXPECT_FALSE(clear->isVisible());
        type(window, QStringLiteral("а"));
        ASSERT_EQ(changed.size(), 1);
        EXPECT_EQ(changed[0][0].toString(), QStringLiteral("а"));
        EXPECT_TRUE(clear->isVisible());
        // The owner echoes the query back: nothing moves.
        search->setProperty("value", QStringLiteral("а"));
        // The text is now "аб" with the caret at 2, and Left moves it to 1. Echoing the same text
        // must leave it there; assigning the text again would throw the caret to the end.
        type(window, QStringLiteral("б"));
        sendKey(window, Qt::Key_Left);
        search->setProperty("value", QStringLiteral("аб"));
        EXPECT_EQ(input->property("cursorPosition").toInt(), 1);
        // A different query puts the caret at its end.
        search->setProperty("value", QStringLiteral("анна"));
        EXPECT_EQ(input->property("text").toString(), QStringLiteral("анна"));
        EXPECT_EQ(input->property("cursorPosition").toInt(), 4);
        // Clearing reports "" and hides the button.
        const int before = int(changed.size());
        // This emits the button's signal directly, so it covers the handler and not the area that
        // takes the mouse.
        QMetaObject::invokeMethod(clear, "clicked");
        ASSERT_EQ(changed.size(), before + 1);
        EXPECT_EQ(changed.last()[0].toString(), QString());
        EXPECT_EQ(input->property("text").toString(), QString());
        EXPECT_FALSE(clear->isVisible());
    });
}

TEST_F(FieldsRender, MaskedFieldShowsDotsAndFiltersRunOnEveryEdit)
{
    withFields([](QQuickItem &root, QQuickWindow &window) {
        QQuickItem *secret = findItem(root, "secret");
        ASSERT_TRUE(secret);
        focus(inputOf(secret));
        type(window, QStringLiteral("pass"));
        // Only the displayed text is masked; the controller keeps the real characters.
        EXPECT_EQ(inputOf(secret)->property("displayText").toString(), QStringLiteral("••••"));
        EXPECT_EQ(controllerOf(secret)->text(), QStringLiteral("pass"));

        QQuickItem *limited = findItem(root, "limited");
        ASSERT_TRUE(limited);
        QQuickItem *input = inputOf(limited);
        focus(input);
        type(window, QStringLiteral("abcd"));
        // An emoji of one surrogate pair still fits; a flag after four letters does not.
        QMetaObject::invokeMethod(input, "insert", Q_ARG(int, 4), Q_ARG(QString, QString::fromUtf8("\U0001F600")));
        // The emoji takes two UTF-16 units but is one code point, so the text has six units and
        // five code points. Its acceptance shows that the limit of five does not count units.
        EXPECT_EQ(controllerOf(limited)->text(), QString::fromUtf8("abcd\U0001F600"));
        controllerOf(limited)->setText(QStringLiteral("abcd"));
        EXPECT_EQ(input->property("text").toString(), QStringLiteral("abcd"));
        // The flag is two code points, so 4 + 2 = 6 goes over the limit. The whole insertion is
        // refused, not cut in half, and the caret stays at 4.
        QMetaObject::invokeMethod(input, "insert", Q_ARG(int, 4), Q_ARG(QString, QString::fromUtf8("\U0001F1F0\U0001F1FF")));
        EXPECT_EQ(input->property("text").toString(), QStringLiteral("abcd"));
        EXPECT_EQ(input->property("cursorPosition").toInt(), 4);
        // Here "e" fills the fifth place, and "f" and "g" are dropped one by one.
        type(window, QStringLiteral("efg"));
        EXPECT_EQ(controllerOf(limited)->text(), QStringLiteral("abcde"));
    });
}

TEST_F(FieldsRender, FormFieldHeadingsAndErrorLines)
{
    withFields([](QQuickItem &root, QQuickWindow &) {
        QQuickItem *blank = findItem(root, "blank-label");
        QQuickItem *labelled = findItem(root, "labelled");
        ASSERT_TRUE(blank && labelled);
        // A label of spaces: no heading row and no gap; `required` alone draws no mark.
        const auto rows = blank->childItems();
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_EQ(rows.first()->height(), 0);
        EXPECT_FALSE(rows.first()->isVisible());
        // 48 is the field alone: an empty heading must not leave its 8 px gap behind.
        EXPECT_EQ(blank->height(), 48);
        // The trimmed label, the mark, the counter, 8 px, the field, then 4 px and the error.
        EXPECT_TRUE(labelled->childItems().first()->isVisible());
        QQuickItem *error = findItem(root, "name-error");
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->isVisible());
        EXPECT_EQ(error->property("text").toString(), QStringLiteral("Имя занято"));
        // The validator's answer shows as well, whatever the error line says.
        QVariant passed;
        // An untyped QML function returns its result as a QVariant, so the receiving variable must
        // be one too, even for a yes or no.
        QMetaObject::invokeMethod(labelled, "validate", Q_RETURN_ARG(QVariant, passed));
        EXPECT_FALSE(passed.toBool());
        EXPECT_EQ(labelled->property("validationError").toString(), QStringLiteral("Введите имя"));
        EXPECT_TRUE(error->isVisible());
    });
}

TEST_F(FieldsRender, CodeFieldTakesDigitsCompletesAtSixAndShakesOnError)
{
    withFields([](QQuickItem &root, QQuickWindow &window) {
        QQuickItem *otp = findItem(root, "otp");
        ASSERT_TRUE(otp);
        QSignalSpy changed(otp, SIGNAL(changed(QString)));
        QSignalSpy completed(otp, SIGNAL(completed(QString)));
        focus(inputOf(otp));
        EXPECT_EQ(otp->property("activeCell").toInt(), 0);
        // The letter is filtered out before it counts as a change: six keys give five digits and
        // five signals.
        type(window, QStringLiteral("12a345"));
        EXPECT_EQ(controllerOf(otp)->text(), QStringLiteral("12345"));
        EXPECT_EQ(changed.size(), 5);
        EXPECT_TRUE(completed.isEmpty());
        // The active cell is the next one to fill, so its index equals the number of digits typed:
        // 5 after five digits, 4 after Backspace.
        EXPECT_EQ(otp->property("activeCell").toInt(), 5);
        QQuickItem *cell = findItem(root, "otp-cell-4");
        ASSERT_TRUE(cell);
        sendKey(window, Qt::Key_Backspace);
        EXPECT_EQ(otp->property("activeCell").toInt(), 4);
        type(window, QStringLiteral("56"));
        EXPECT_EQ(changed.last()[0].toString(), QStringLiteral("123456"));
        ASSERT_EQ(completed.size(), 1);
        EXPECT_EQ(completed[0][0].toString(), QStringLiteral("123456"));
        // With six digits the index stops at the last cell, 5, as there is no cell 6.
        EXPECT_EQ(otp->property("activeCell").toInt(), 5);

        // A pasted code with blanks and dashes arrives as its six digits and completes at once.
        controllerOf(otp)->clear();
        QGuiApplication::clipboard()->setText(QStringLiteral("987 65-4"));
        sendKey(window, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(controllerOf(otp)->text(), QStringLiteral("987654"));
        // Completion is reported again for a new code, since the field was emptied in between.
        ASSERT_EQ(completed.size(), 2);
        EXPECT_EQ(completed[1][0].toString(), QStringLiteral("987654"));

        // Turning the error on shakes once; staying on does not shake again.
        otp->setProperty("hasError", true);
        // Progress rests at 1, so a value below 1 straight after the change means that the shake
        // has started.
        EXPECT_LT(otp->property("shakeProgress").toDouble(), 1);
        ASSERT_TRUE(runUntil([&] { return otp->property("shakeProgress").toDouble() == 1; }, 5'000));
        otp->setProperty("hasError", true);
        EXPECT_EQ(otp->property("shakeProgress").toDouble(), 1);
        // Without focus no cell is active.
        inputOf(otp)->setFocus(false);
        root.forceActiveFocus();
        EXPECT_EQ(otp->property("activeCell").toInt(), -1);
    });
}

TEST_F(FieldsRender, CodeFieldWithNoneThreeAndSixDigitsInBothThemes)
{
    for (const Themed &theme : kThemes) {
        // This replaces the light theme from SetUp; both rounds use the same harness.
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        const RenderResult result = harness.render(
            QStringLiteral("qrc:/Quillora/qml/GalleryPage.qml"),
            {.size = QSize(440, 720),
             .initialProperties = {{"section", QStringLiteral("fields")}},
             .screenshotName = QStringLiteral("FieldsRender.otp.%1.png").arg(QLatin1String(theme.name)),
             .inspect = [&](QQuickItem &root) {
                 for (const auto &[name, typed] : {std::pair{"gallery-otp-empty", 0}, std::pair{"gallery-otp-three", 3},
                                                   std::pair{"gallery-otp-full", 6}}) {
                     QQuickItem *field = findItem(root, name);
                     ASSERT_TRUE(field);
                     // The page fills these fields itself, so the number of digits held is checked
                     // before the picture is relied on.
                     EXPECT_EQ(controllerOf(field)->length(), typed);
                 }
             }});
        ASSERT_TRUE(result.ok()) << result.report().toStdString();
    }
}
