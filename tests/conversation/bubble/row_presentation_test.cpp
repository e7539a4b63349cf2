// A recycled row's presentation objects, read by real QML bindings (with the render tests,
// which have the QML modules): they follow each message the row is given, a key the new message
// lacks reads as its type's default (a nested map as undefined), and a value the new message
// shares with the old one wakes no binding.

#include "features/conversation/presentation/bubble/row_presentation.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <memory>

namespace quillora::test {
namespace {

QVariantMap message(const QString &time, int topLeft, bool withQuote, bool withThread)
{
    QVariantMap header{{QStringLiteral("senderLabel"), QStringLiteral("Вера")},
                       {QStringLiteral("hasQuote"), withQuote}};
    // A header with a quote has something in it; the others leave `empty` out.
    if (withQuote)
        header[QStringLiteral("empty")] = false;
    if (withQuote)
        header[QStringLiteral("quote")] = QVariantMap{{QStringLiteral("text"), QStringLiteral("Да")}};
    QVariantMap out{
        {QStringLiteral("body"), QStringLiteral("text")},
        {QStringLiteral("chrome"), QStringLiteral("inset")},
        {QStringLiteral("style"), QVariantMap{{QStringLiteral("topLeft"), topLeft},
                                              {QStringLiteral("fill"), QStringLiteral("own")}}},
        {QStringLiteral("header"), header},
        {QStringLiteral("meta"), QVariantMap{{QStringLiteral("time"), time}}},
    };
    if (withThread)
        out[QStringLiteral("thread")] = QVariantMap{{QStringLiteral("title"), QStringLiteral("Ветка")}};
    return out;
}

// Bindings as the bubble writes them, each counting its evaluations.
const char *const kReader = R"(
import QtQuick
QtObject {
    property var b: view
    property int timeRuns: 0
    property int fillRuns: 0
    readonly property string time: { timeRuns++; return b.meta.time || "" }
    readonly property string fill: { fillRuns++; return b.style.fill || "" }
    readonly property int topLeft: b.style.topLeft || 16
    readonly property bool quoted: b.header.quote !== undefined
    readonly property string quoteText: b.header.quote ? b.header.quote.text : ""
    readonly property bool threaded: b.thread !== undefined
    readonly property bool threadedFlag: b.threaded
    readonly property bool headerEmpty: b.header.empty
    readonly property string body: b.body
    property string timeAtBodyChange: ""
    property Connections bodyWatch: Connections {
        target: view
        function onBodyChanged() { timeAtBodyChange = view.meta.time }
    }
}
)";

struct Reader {
    QQmlEngine engine;
    RowPresentation view;
    std::unique_ptr<QObject> object;

    explicit Reader(const QVariantMap &first)
    {
        view.show(first);
        engine.rootContext()->setContextProperty(QStringLiteral("view"), &view);
        QQmlComponent component(&engine);
        component.setData(kReader, QUrl(QStringLiteral("qrc:/row_presentation_view_test.qml")));
        object.reset(component.create());
        EXPECT_NE(object, nullptr) << component.errorString().toStdString();
    }
    QVariant read(const char *name) const { return object->property(name); }
};

TEST(RowPresentation, BindingsFollowEachMessageTheRowIsGiven)
{
    struct Step {
        const char *name;
        QVariantMap presentation;
        const char *time;
        int topLeft;
        bool quoted;
        const char *quoteText;
        bool threaded;
        bool headerEmpty;
    };
    const Step steps[] = {
        {"a reply in a thread", message(QStringLiteral("10:00"), 4, true, true), "10:00", 4, true,
         "Да", true, false},
        {"a plain message", message(QStringLiteral("10:01"), 16, false, false), "10:01", 16, false,
         "", false, true},
        {"a reply again", message(QStringLiteral("10:02"), 4, true, false), "10:02", 4, true, "Да",
         false, false},
        {"no presentation at all", QVariantMap{}, "", 16, false, "", false, true},
    };
    Reader reader(steps[0].presentation);
    ASSERT_NE(reader.object, nullptr);
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        reader.view.show(step.presentation);
        EXPECT_EQ(reader.read("time").toString(), QString::fromUtf8(step.time));
        EXPECT_EQ(reader.read("topLeft").toInt(), step.topLeft);
        EXPECT_EQ(reader.read("quoted").toBool(), step.quoted);
        EXPECT_EQ(reader.read("quoteText").toString(), QString::fromUtf8(step.quoteText));
        EXPECT_EQ(reader.read("threaded").toBool(), step.threaded);
        EXPECT_EQ(reader.read("threadedFlag").toBool(), step.threaded);
        EXPECT_EQ(reader.read("headerEmpty").toBool(), step.headerEmpty);
    }
}

TEST(RowPresentation, AValueTheNextMessageSharesWakesNoBinding)
{
    Reader reader(message(QStringLiteral("10:00"), 4, false, false));
    ASSERT_NE(reader.object, nullptr);
    const int fillRuns = reader.read("fillRuns").toInt();
    const int timeRuns = reader.read("timeRuns").toInt();
    // Another message with the same fill and another time.
    reader.view.show(message(QStringLiteral("10:05"), 16, true, false));
    EXPECT_EQ(reader.read("fillRuns").toInt(), fillRuns);
    EXPECT_EQ(reader.read("timeRuns").toInt(), timeRuns + 1);
    EXPECT_EQ(reader.read("time").toString(), QStringLiteral("10:05"));
}

TEST(RowPresentation, TheComponentPickersChangeAfterTheValuesTheyRead)
{
    Reader reader(message(QStringLiteral("10:00"), 4, false, false));
    ASSERT_NE(reader.object, nullptr);
    QVariantMap next = message(QStringLiteral("11:00"), 4, false, false);
    next[QStringLiteral("body")] = QStringLiteral("snippet");
    reader.view.show(next);
    // What a component made for the new body reads: the new message's values.
    EXPECT_EQ(reader.read("body").toString(), QStringLiteral("snippet"));
    EXPECT_EQ(reader.read("timeAtBodyChange").toString(), QStringLiteral("11:00"));
}

} // namespace
} // namespace quillora::test
