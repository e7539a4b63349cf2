// The receipt sheet's model against the fake server's receipts route and the fake clock: counts
// only, people in sections (an unknown one named "Участник"), one reload 700 ms after the last
// receipt event of a burst, nothing for a direct chat's events, a failed reload keeping the
// summary, and a sheet closed while it loads.

#include "conversation_fixture.h"
#include "features/conversation/presentation/actions/receipt_sheet_model.h"

#include <QSignalSpy>

namespace quillora::test {
namespace {

using namespace std::chrono_literals;

// The tests drive the sheet's model through its normal loading path. SetUp stores one of Ann's
// messages in the group, signs in and opens the chat, and sheetFor then builds a model over the
// open timeline and starts it. Answers come from the fake server's own state, or from a response,
// failure or hold queued for the receipts path beforehand. Events travel through the server to the
// timeline, so a test waits for them to arrive there before it moves the fake clock.
struct ReceiptSheet : ConversationFixture {
    // The id is also spelled out in the path that receipts() returns, so the two must change
    // together.
    QString ownId = QStringLiteral("r-own");

    void SetUp() override
    {
        h.messagesState.addText(g3(), h.ann, QStringLiteral("Созвон в 12"), ownId);
        signInLive();
        makeHome();
        open(g3());
    }
    // The lookup knows only u2 and u3, and nullopt for anyone else is what leads to the name
    // "Участник". The model is already started on return, so whatever should shape its first load
    // must be queued before this call.
    std::unique_ptr<ReceiptSheetModel> sheetFor(const QString &id)
    {
        auto model = std::make_unique<ReceiptSheetModel>(
            id, *pane->timeline(), h.clock, [](const QString &userId) -> std::optional<WorkspaceUser> {
                if (userId == QLatin1String("u2"))
                    return WorkspaceUser::fromJson(Json{{"id", "u2"}, {"displayName", "Борис"}});
                if (userId == QLatin1String("u3"))
                    return WorkspaceUser::fromJson(Json{{"id", "u3"}, {"displayName", "Вера"}});
                return std::nullopt;
            });
        model->start();
        return model;
    }
    QString receipts() const { return QStringLiteral("/v1/chats/g3/messages/r-own/receipts"); }
    // An ASSERT that fails in here leaves only this helper; the calling test runs on.
    void receiptEvent(const char *chat = "g3", const char *visibility = "group")
    {
        // Read before the event is sent, so that the wait below compares with the old version even
        // if the event arrives at once.
        const int before = pane->timeline()->receiptsVersion();
        h.messagesState.emitChatEvent(QString::fromLatin1(chat), QStringLiteral("receipt.read"),
                                      Json{{"userId", "u2"}, {"visibility", visibility}});
        // A direct event is expected to leave the version alone, so waiting for a bump would only
        // time out. Draining the loop gives the event its chance to be handled.
        if (QLatin1String(visibility) != QLatin1String("direct"))
            ASSERT_TRUE(runUntil([&] { return pane->timeline()->receiptsVersion() > before; }));
        else
            drainEventLoop();
    }
    static QStringList headings(const ReceiptSheetModel &sheet)
    {
        QStringList out;
        for (const QVariant &section : sheet.sections())
            out << section.toMap().value(QStringLiteral("heading")).toString();
        return out;
    }
};

TEST_F(ReceiptSheet, CountsOnlyShowTwoLines)
{
    // The answer has no "details" key, and that makes the state "aggregate". An empty "details"
    // array, as in the next test, still gives "details".
    h.server.respondNext(receipts(), FakeResponse::json(Json{
        {"receiptSummary", {{"messageId", "r-own"},
                            {"recipients", {{"eligibleCount", 3}, {"deliveredCount", 2}, {"readCount", 1}}}}}}));
    auto sheet = sheetFor(ownId);
    EXPECT_EQ(sheet->state(), QStringLiteral("loading"));
    ASSERT_TRUE(runUntil([&] { return sheet->state() == QStringLiteral("aggregate"); }));
    EXPECT_EQ(sheet->title(), QStringLiteral("Кто прочитал"));
    const QVariantList lines = sheet->lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].toMap().value(QStringLiteral("label")).toString(), QStringLiteral("Доставлено"));
    EXPECT_EQ(lines[0].toMap().value(QStringLiteral("value")).toString(), QStringLiteral("2 из 3"));
    EXPECT_EQ(lines[1].toMap().value(QStringLiteral("label")).toString(), QStringLiteral("Прочитано"));
    EXPECT_EQ(lines[1].toMap().value(QStringLiteral("value")).toString(), QStringLiteral("1 из 3"));
    EXPECT_TRUE(sheet->sections().isEmpty());
}

TEST_F(ReceiptSheet, PeopleComeInSectionsAndAnUnknownOneIsAParticipant)
{
    FakeChat *chat = h.messagesState.chat(g3());
    // Delivery is kept per person as a sequence number. Setting u2's to this message's own
    // sequence makes it delivered but not read, which leaves two of the three recipients in the
    // last section.
    const qint64 sequence = h.messagesState.message(g3(), ownId)->sequence;
    chat->deliveredSequence.insert(QStringLiteral("u2"), sequence);
    auto sheet = sheetFor(ownId);
    ASSERT_TRUE(runUntil([&] { return sheet->state() == QStringLiteral("details"); }));
    // Nobody has read it: no "Прочитали".
    EXPECT_EQ(headings(*sheet), (QStringList{QStringLiteral("Получили — 1"),
                                             QStringLiteral("Ещё не видели — 2")}));
    const QVariantList unseen =
        sheet->sections()[1].toMap().value(QStringLiteral("people")).toList();
    ASSERT_EQ(unseen.size(), 2);
    EXPECT_EQ(unseen[0].toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Вера"));
    EXPECT_EQ(unseen[1].toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Участник"));
    EXPECT_EQ(unseen[1].toMap().value(QStringLiteral("state")).toString(), QStringLiteral("Отправлено"));

    // An empty list: nothing under the title.
    h.server.respondNext(receipts(), FakeResponse::json(Json{
        {"receiptSummary", {{"messageId", "r-own"},
                            {"recipients", {{"eligibleCount", 0}, {"deliveredCount", 0},
                                            {"readCount", 0}, {"details", Json::array()}}}}}}));
    auto empty = sheetFor(ownId);
    ASSERT_TRUE(runUntil([&] { return empty->state() == QStringLiteral("details"); }));
    EXPECT_TRUE(empty->sections().isEmpty());
    EXPECT_TRUE(empty->lines().isEmpty());

    // The first flag is delivery and the second reading: a and d have read, c has only received, b
    // has neither. Sections follow this ranking and not the input, so b comes last although it
    // stands before c.
    const auto sectioned = ReceiptSheetModel::sectioned(
        {{QStringLiteral("a"), true, true}, {QStringLiteral("b"), false, false},
         {QStringLiteral("c"), true, false}, {QStringLiteral("d"), true, true}});
    ASSERT_EQ(sectioned.size(), 3);
    EXPECT_EQ(sectioned[0].label, QStringLiteral("Прочитали"));
    EXPECT_EQ(sectioned[0].people.size(), 2);
    EXPECT_EQ(sectioned[1].label, QStringLiteral("Получили"));
    EXPECT_EQ(sectioned[2].label, QStringLiteral("Ещё не видели"));
}

TEST_F(ReceiptSheet, ABurstOfReceiptsReloadsOnce700MsAfterTheLast)
{
    auto sheet = sheetFor(ownId);
    // The first load has to be over, so that the count starts from a settled 1.
    ASSERT_TRUE(runUntil([&] { return !sheet->loading(); }));
    EXPECT_EQ(sheet->loads(), 1);
    for (int i = 0; i < 5; ++i) {
        receiptEvent();
        h.clock.advance(60ms);
    }
    // The loop ended 60 ms after the last event, so 639 ms more makes 699. A delay counted from
    // the first event would be at 300 + 639 = 939 ms by now and would already have reloaded.
    h.clock.advance(699ms - 60ms);
    drainEventLoop();
    EXPECT_EQ(sheet->loads(), 1);
    h.clock.advance(1ms);
    ASSERT_TRUE(runUntil([&] { return sheet->loads() == 2 && !sheet->loading(); }));
    h.clock.advance(5s);
    drainEventLoop();
    EXPECT_EQ(sheet->loads(), 2);
}

TEST_F(ReceiptSheet, ADirectChatsReceiptsChangeNothing)
{
    auto sheet = sheetFor(ownId);
    ASSERT_TRUE(runUntil([&] { return !sheet->loading(); }));
    // The chat is the same g3 as elsewhere; only the event's visibility differs, so that field
    // alone decides.
    receiptEvent("g3", "direct");
    h.clock.advance(2s);
    drainEventLoop();
    EXPECT_EQ(sheet->loads(), 1);
}

TEST_F(ReceiptSheet, AFailedReloadKeepsTheSummaryAndAnyLaterChangeReloads)
{
    auto sheet = sheetFor(ownId);
    ASSERT_TRUE(runUntil([&] { return sheet->state() == QStringLiteral("details"); }));
    // Queued after the first load has finished, so that the failure meets the reload.
    h.server.failNext(receipts(), 500);
    receiptEvent();
    h.clock.advance(700ms);
    // A failed attempt counts in loads() as well.
    ASSERT_TRUE(runUntil([&] { return sheet->loads() == 2 && !sheet->loading(); }));
    EXPECT_EQ(sheet->state(), QStringLiteral("details"));
    EXPECT_EQ(sheet->errorText(), QStringLiteral("Не удалось узнать, кто получил"));
    // A change of another kind: Boris reacts.
    h.messagesState.react(g3(), ownId, QStringLiteral("u2"), QStringLiteral("👍"));
    // The reaction must reach the timeline before the clock moves, otherwise the 700 ms could pass
    // before the delay has begun.
    ASSERT_TRUE(runUntil([&] {
        const Message *m = pane->timeline()->messageById(ownId);
        return m && m->reactions.has_value();
    }));
    h.clock.advance(700ms);
    ASSERT_TRUE(runUntil([&] { return sheet->loads() == 3 && !sheet->loading(); }));
    EXPECT_TRUE(sheet->errorText().isEmpty());
}

TEST_F(ReceiptSheet, ClosedWhileLoadingItStaysQuiet)
{
    h.server.hold(receipts());
    auto sheet = sheetFor(ownId);
    // Proves that the request is really waiting at the server when the sheet closes.
    ASSERT_TRUE(runUntil([&] { return h.server.heldCount() > 0; }));
    sheet->dispose();
    // Created after dispose(), so it counts only signals sent once the sheet is closed.
    QSignalSpy changed(sheet.get(), &ReceiptSheetModel::changed);
    h.server.release();
    drainEventLoop();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(sheet->state(), QStringLiteral("loading"));
    EXPECT_TRUE(sheet->errorText().isEmpty());
}

} // namespace
} // namespace quillora::test
