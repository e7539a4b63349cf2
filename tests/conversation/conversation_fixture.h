#pragma once
// The conversation view model over the home's open-chat pane on the loopback workspace server
// (real HTTP, WebSocket and SQLite, the fake clock). Adds the group g3 "Релиз" with Boris, Vera
// and Gleb (u4), whom the directory does not know.

#include "home_fixture.h"

#include "features/conversation/presentation/conversation_view_model.h"
#include "features/typing/data/typing_store.h"

namespace quillora::test {

struct ConversationFixture : HomeFixture {
    std::unique_ptr<OpenChatViewModel> pane;

    static QString g3() { return QStringLiteral("g3"); }

    ConversationFixture()
    {
        h.chatsState.addChat(g3(), QStringLiteral("group"), QStringLiteral("Релиз"),
                             {{h.ann, QStringLiteral("Анна"), QStringLiteral("owner")},
                              {QStringLiteral("u2"), QStringLiteral("Борис")},
                              {QStringLiteral("u3"), QStringLiteral("Вера")},
                              {QStringLiteral("u4"), QStringLiteral("Глеб")}});
        h.messagesState.addChat(g3(), {h.ann, QStringLiteral("u2"), QStringLiteral("u3"),
                                       QStringLiteral("u4")});
    }
    ~ConversationFixture() override
    {
        if (pane)
            pane->dispose();
        pane.reset();
        drainEventLoop();
    }

    // The pane of a chat, shown and with its timeline ready.
    OpenChatViewModel &open(const QString &chatId)
    {
        home->selectChat(chatId);
        if (pane)
            pane->dispose();
        pane.reset(home->newOpenChat(chatId, nullptr, false));
        EXPECT_TRUE(runUntil([&] {
            return pane->conversation() && pane->timeline()
                   && pane->timeline()->phase() == TimelinePhase::Ready;
        }));
        drainEventLoop();
        return *pane;
    }
    ConversationViewModel &conversation() { return *pane->conversation(); }
    TimelineRowsModel &rows() { return *conversation().rows(); }

    // A typing mark of `userId` in `chatId`, as the socket brings it.
    void typing(const QString &chatId, const QString &userId, bool started = true)
    {
        h.realtimeState.publish(chatId, started ? QStringLiteral("typing.started")
                                                : QStringLiteral("typing.stopped"),
                                Json{{"userId", userId.toStdString()}});
        const QString id = userId;
        ASSERT_TRUE(runUntil([&] {
            return h.app->typing().typistsIn(chatId).contains(id) == started;
        }));
    }
    int userReads(const QString &userId)
    {
        return h.server.requestCount(QStringLiteral("/v1/users/%1").arg(userId), "GET");
    }
};

} // namespace quillora::test
