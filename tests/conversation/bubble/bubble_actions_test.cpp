// What a bubble's taps do through the conversation view model, against the loopback server:
// a link run opens its address (or says it could not), a mention run opens its person, a
// snippet's copy shows "Скопировано" for 2 s on the clock, a long text unfolds, and every row
// of a message carries its bubble's presentation.

#include "conversation_fixture.h"
#include "message_samples.h"
#include "recording_text_clipboard.h"
#include "recording_url_opener.h"

#include <QSignalSpy>

namespace quillora::test {
namespace {

using BubbleActions = ConversationFixture;

QVariantMap presentationOf(TimelineRowsModel &rows, const QString &id)
{
    return rows.data(rows.index(rows.rowOfMessage(id)), TimelineRowsModel::BubbleRole).toMap();
}

TEST_F(BubbleActions, RunsOpenTheirLinkOrTheirPerson)
{
    const QString id =
        h.messagesState
            .addText(g1(), QStringLiteral("u2"), QString(),
                     QStringLiteral("m-runs"))
            .id;
    h.messagesState.chat(g1())->messages.last().content = samples::textWithMentions(
        QStringLiteral("@Вера, смотри https://example.com/a"), {{"u3", "Вера Кузнецова", "@Вера"}});
    signInLive();
    makeHome();
    OpenChatViewModel &p = open(g1());
    RecordingUrlOpener links;
    QStringList people;
    ConversationInputs in = p.conversationInputs();
    in.links = &links;
    in.onOpenUser = [&people](const QString &userId) { people << userId; };
    ConversationViewModel vm(std::move(in));

    vm.openRun(id, QStringLiteral("run:0"));
    ASSERT_TRUE(runUntil([&] { return !people.isEmpty(); }));
    EXPECT_EQ(people, QStringList{QStringLiteral("u3")});
    vm.openRun(id, QStringLiteral("run:2"));
    ASSERT_TRUE(runUntil([&] { return links.opened().size() == 1; }));
    EXPECT_EQ(links.opened()[0], QUrl(QStringLiteral("https://example.com/a")));
    EXPECT_TRUE(overlays.toasts().isEmpty());
    // An anchor that names no run, or an address instead of a run, does nothing.
    vm.openRun(id, QStringLiteral("run:7"));
    vm.openRun(id, QStringLiteral("https://evil.example"));
    drainEventLoop();
    EXPECT_EQ(links.opened().size(), 1);
    // The system refuses: the failure toast.
    links.setResult(false);
    vm.openRun(id, QStringLiteral("run:2"));
    ASSERT_TRUE(runUntil([&] { return !overlays.toasts().isEmpty(); }));
    EXPECT_EQ(overlays.lastToast()->message, QStringLiteral("Не удалось открыть ссылку"));
    vm.dispose();
}

TEST_F(BubbleActions, ACopiedSnippetSaysSoForTwoSeconds)
{
    FakeMessage &snippet = h.messagesState.addText(g1(), QStringLiteral("u2"), QString(),
                                                   QStringLiteral("m-code"));
    snippet.content = samples::snippet("main.cpp", "cpp", "int main() {}");
    signInLive();
    makeHome();
    OpenChatViewModel &p = open(g1());
    RecordingTextClipboard clipboard;
    ConversationInputs in = p.conversationInputs();
    in.clipboard = &clipboard;
    ConversationViewModel vm(std::move(in));

    vm.copySnippet(QStringLiteral("m-code"));
    ASSERT_TRUE(runUntil([&] { return vm.copiedSnippet() == QStringLiteral("m-code"); }));
    EXPECT_EQ(clipboard.written(), QStringList{QStringLiteral("int main() {}")});
    // A second press while "Скопировано" shows does nothing.
    vm.copySnippet(QStringLiteral("m-code"));
    drainEventLoop();
    EXPECT_EQ(clipboard.written().size(), 1);
    h.clock.advance(std::chrono::milliseconds(1999));
    EXPECT_EQ(vm.copiedSnippet(), QStringLiteral("m-code"));
    h.clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(vm.copiedSnippet(), QString());
    // A clipboard that cannot be written leaves the button as it was.
    clipboard.failWrites(true);
    vm.copySnippet(QStringLiteral("m-code"));
    drainEventLoop();
    EXPECT_EQ(vm.copiedSnippet(), QString());
    vm.dispose();
}

TEST_F(BubbleActions, RowsCarryTheirBubbleAndALongTextUnfolds)
{
    QString longText;
    for (int i = 0; i < 12; ++i)
        longText += QStringLiteral("Строка номер %1 длинного сообщения\n").arg(i);
    h.messagesState.addText(g1(), QStringLiteral("u2"), longText, QStringLiteral("m-long"));
    FakeMessage &edited = h.messagesState.addText(g1(), h.ann, QStringLiteral("Исправлено"),
                                                  QStringLiteral("m-edited"));
    edited.editedAt = edited.createdAt;
    signInLive();
    makeHome();
    open(g1());
    const QVariantMap folded = presentationOf(rows(), QStringLiteral("m-long"));
    EXPECT_EQ(folded.value("body").toString(), QStringLiteral("collapsedText"));
    EXPECT_FALSE(folded.value("values").toMap().value("expanded").toBool());
    const QVariantMap mine = presentationOf(rows(), QStringLiteral("m-edited"));
    EXPECT_TRUE(mine.value("meta").toMap().value("edited").toBool());
    EXPECT_EQ(mine.value("style").toMap().value("fill").toString(), QStringLiteral("own"));
    EXPECT_EQ(mine.value("style").toMap().value("bottomRight").toInt(), 4);

    QSignalSpy changed(&rows(), &QAbstractItemModel::dataChanged);
    conversation().toggleExpanded(QStringLiteral("m-long"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{TimelineRowsModel::BubbleRole});
    EXPECT_TRUE(presentationOf(rows(), QStringLiteral("m-long")).value("values").toMap().value("expanded").toBool());
    conversation().toggleExpanded(QStringLiteral("m-long"));
    EXPECT_FALSE(presentationOf(rows(), QStringLiteral("m-long")).value("values").toMap().value("expanded").toBool());
}

} // namespace
} // namespace quillora::test
