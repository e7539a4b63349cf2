// The forward dialog's model over the landed ForwardStore and the loopback server: the modes for
// the source chat and elsewhere, the fall back from "С автором", the search, the chosen chat
// hidden by it, the send (buttons while sending, closing with true) and a refused mode.

#include "conversation_fixture.h"
#include "features/conversation/presentation/actions/forward_dialog_model.h"
#include "features/messages/data/forward_store.h"

#include <QSignalSpy>

namespace quillora::test {
namespace {

// Each test starts signed in, with the source chat open and a dialog over a store made for the
// message fw-1. The dialog works on that store, so both live and end with the fixture in a fixed
// order.
struct ForwardDialog : ConversationFixture {
    std::unique_ptr<ForwardStore> store;
    std::unique_ptr<ForwardDialogModel> dialog;

    void SetUp() override
    {
        // The message goes into the server's state before the sign-in and the opening of the chat,
        // so that the loaded timeline already holds it for the lookup below.
        h.messagesState.addText(g1(), QStringLiteral("u2"), QStringLiteral("Смотрите отчёт"),
                                QStringLiteral("fw-1"));
        signInLive();
        makeHome();
        open(g1());
        const Message *message = pane->timeline()->messageById(QStringLiteral("fw-1"));
        // A fatal failure here ends SetUp before the pointer is dereferenced; the test body is
        // then skipped, but TearDown still runs.
        ASSERT_NE(message, nullptr);
        // The session token is passed as a callback, so it is read when the store asks for it and
        // not frozen at construction.
        store = std::make_unique<ForwardStore>(
            h.app->messages(), *message, [] {}, [this] { return h.app->sessionToken(); }, g1());
        dialog = std::make_unique<ForwardDialogModel>(*store,
                                                      h.app->chats().items());
    }
    void TearDown() override
    {
        // The dialog was built on a reference to the store, so it goes first.
        dialog.reset();
        // The store is null when SetUp stopped at its assertion.
        if (store)
            store->dispose();
    }
    // Keeps the dialog's own order, so comparing with a list checks the order of the modes as well
    // as their presence.
    QStringList modeLabels() const
    {
        QStringList out;
        for (const QVariant &mode : dialog->modeRows())
            out << mode.toMap().value(QStringLiteral("label")).toString();
        return out;
    }
    // Returns the first row flagged as chosen, or an empty string when none is.
    QString chosenMode() const
    {
        for (const QVariant &mode : dialog->modeRows())
            if (mode.toMap().value(QStringLiteral("chosen")).toBool())
                return mode.toMap().value(QStringLiteral("label")).toString();
        return {};
    }
    QStringList titles() const
    {
        QStringList out;
        for (const QVariant &chat : dialog->chatRows())
            out << chat.toMap().value(QStringLiteral("title")).toString();
        return out;
    }
};

TEST_F(ForwardDialog, TheSourceChatOffersThreeModesAnyOtherTwo)
{
    EXPECT_EQ(dialog->title(), QStringLiteral("Переслать сообщение"));
    EXPECT_EQ(dialog->quote(), QStringLiteral("Смотрите отчёт"));
    // With no destination chosen yet the list is already the short one, and sending is off.
    EXPECT_EQ(modeLabels(), (QStringList{QStringLiteral("Без автора"), QStringLiteral("Как своё")}));
    EXPECT_FALSE(dialog->canSend());
    dialog->choose(g1());
    EXPECT_EQ(modeLabels(), (QStringList{QStringLiteral("С автором"), QStringLiteral("Без автора"),
                                         QStringLiteral("Как своё")}));
    EXPECT_EQ(dialog->modeRows()[0].toMap().value(QStringLiteral("hint")).toString(),
              QStringLiteral("Видно, кто написал"));
    dialog->chooseMode(QStringLiteral("attributed"));
    EXPECT_EQ(chosenMode(), QStringLiteral("С автором"));
    // d1 does not offer the mode just chosen, so the choice has to move to the first one left.
    dialog->choose(d1());
    EXPECT_EQ(modeLabels(), (QStringList{QStringLiteral("Без автора"), QStringLiteral("Как своё")}));
    EXPECT_EQ(chosenMode(), QStringLiteral("Без автора"));
}

TEST_F(ForwardDialog, TheSearchNarrowsTheChatsAndKeepsTheChoice)
{
    const QStringList all = titles();
    // At least three chats are needed for the single results below to show real narrowing.
    ASSERT_GE(all.size(), 3);
    // A query of spaces alone counts as no search.
    dialog->setSearch(QStringLiteral("   "));
    EXPECT_EQ(titles(), all);
    // Upper-case letters find "Команда", so case is ignored; "ости" below matches inside
    // "Новости", so a match need not start the title.
    dialog->setSearch(QStringLiteral("КОМ"));
    EXPECT_EQ(titles(), QStringList{QStringLiteral("Команда")});
    dialog->choose(g1());
    dialog->setSearch(QStringLiteral("ости"));
    EXPECT_EQ(titles(), QStringList{QStringLiteral("Новости")});
    // Hidden, yet still chosen.
    EXPECT_EQ(store->destinationText(), g1());
    EXPECT_TRUE(dialog->canSend());
    dialog->setSearch(QStringLiteral("нет такого"));
    EXPECT_TRUE(dialog->nothingFound());
    // No row is visible now, yet three modes remain: they follow the chosen chat, not the filtered
    // list.
    EXPECT_EQ(modeLabels().size(), 3);
    EXPECT_TRUE(dialog->canSend());
}

TEST_F(ForwardDialog, SendingDisablesBothButtonsThenClosesWithTrue)
{
    // The spy is attached before the send so that the closing signal cannot be missed.
    QSignalSpy closed(dialog.get(), &ForwardDialogModel::closeWith);
    dialog->choose(d1());
    const QString forward = QStringLiteral("/v1/chats/d1/messages/forward");
    // Holding the reply keeps the dialog in its sending state long enough to check the button;
    // without it the send could finish first.
    h.server.hold(forward);
    dialog->send();
    ASSERT_TRUE(runUntil([&] { return dialog->sending(); }));
    EXPECT_FALSE(dialog->canSend());
    h.server.release();
    ASSERT_TRUE(runUntil([&] { return closed.count() == 1; }));
    EXPECT_TRUE(closed[0][0].toBool());
    const FakeChat *target = h.messagesState.chat(d1());
    ASSERT_NE(target, nullptr);
    ASSERT_FALSE(target->messages.isEmpty());
    // The closing signal alone would not prove delivery, so the text is also read from the target
    // chat on the server.
    EXPECT_EQ(target->messages.last().plainText(), QStringLiteral("Смотрите отчёт"));
}

TEST_F(ForwardDialog, ARefusedModeKeepsTheDialogOpenWithTheStoresText)
{
    QSignalSpy closed(dialog.get(), &ForwardDialogModel::closeWith);
    dialog->choose(g1());
    dialog->chooseMode(QStringLiteral("attributed"));
    // The dialog offers this mode for the source chat, so only the server's 403 can turn it down.
    h.server.failNext(QStringLiteral("/v1/chats/g1/messages/forward"), 403,
                      QStringLiteral("forward_mode_not_allowed"));
    dialog->send();
    // Both conditions are needed: before the request starts the dialog is not sending either, but
    // its error is still empty.
    ASSERT_TRUE(runUntil([&] { return !dialog->sending() && !dialog->error().isEmpty(); }));
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(dialog->error(), store->errorText());
    // The chosen chat survives the refusal, so the user can send again or switch modes.
    EXPECT_TRUE(dialog->canSend());
}

} // namespace
} // namespace quillora::test
