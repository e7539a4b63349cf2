#pragma once
// The home screen's view models over the real composition root on the loopback workspace
// server (real HTTP, WebSocket and SQLite, the fake clock), with the scripted overlays, the
// fake page stack and the fake call. Ann ("w1", owner) has the group g1 "Команда" with Boris
// (u2); the fixture adds a direct chat d1 with Boris and a channel c1, and Vera (u3) without a
// direct chat.

#include "app/root_harness.h"

#include "core/async/spawn.h"
#include "core/util/text_editing_model.h"
#include "fake_gazebo_call_control.h"
#include "fake_overlays.h"
#include "fake_page_stack.h"
#include "features/chats/data/archived_chats_store.h"
#include "features/chats/data/chat_list_store.h"
#include "features/home/presentation/home_view_model.h"
#include "features/home/presentation/open_chat_view_model.h"
#include "features/messages/data/timeline_store.h"
#include "features/realtime/data/realtime_connection.h"
#include "features/users/data/user_directory_store.h"

#include <gtest/gtest.h>

#include <memory>

namespace quillora::test {

// A per-chat object of a kind another feature makes, recording its ending.
class RecordingPart : public QObject {
public:
    RecordingPart(QString name, QStringList &log) : m_name(std::move(name)), m_log(log) {}
    void end() { m_log << m_name; }

private:
    QString m_name;
    QStringList &m_log;
};

struct HomeFixture : ::testing::Test {
    RootHarness h;
    FakeOverlays overlays;
    FakePageStack pages;
    // The scripted call most tests hand the home; a few take the root's controller instead.
    FakeGazeboCallControl call;
    std::unique_ptr<HomeViewModel> home;

    static QString g1() { return QStringLiteral("g1"); }
    static QString d1() { return QStringLiteral("d1"); }
    static QString c1() { return QStringLiteral("c1"); }

    HomeFixture()
    {
        h.usersState.addUser(QStringLiteral("u3"), QStringLiteral("Вера"));
        h.chatsState.addChat(d1(), QStringLiteral("direct"), QStringLiteral("Борис"),
                             {{h.ann, QStringLiteral("Анна")}, {QStringLiteral("u2"),
                                                              QStringLiteral("Борис")}});
        h.messagesState.addChat(d1(), {h.ann, QStringLiteral("u2")});
        h.chatsState.addChat(c1(), QStringLiteral("channel"), QStringLiteral("Новости"),
                             {{h.ann, QStringLiteral("Анна"), QStringLiteral("owner")}});
        h.messagesState.addChat(c1(), {h.ann});
    }
    ~HomeFixture() override
    {
        home.reset();
        drainEventLoop();
    }

    // Signs Ann in and waits until the chat list is live over a ready connection.
    void signInLive()
    {
        h.signIn();
        ASSERT_TRUE(h.server.waitForConnections(1));
        ASSERT_TRUE(runUntil([&] {
            return h.app->realtime().status() == RealtimeStatus::Ready
                   && h.app->chats().phase() == ChatListPhase::live;
        }));
    }

    // The scripted call, or none; `rootServices` gives the root's own call controller.
    HomeServices services(bool withCall = true)
    {
        HomeServices s = h.app->homeServices(overlays, pages);
        s.call = withCall ? static_cast<GazeboCallControl *>(&call) : nullptr;
        return s;
    }
    HomeServices rootServices() { return h.app->homeServices(overlays, pages); }

    // A home as the page makes it, with its first-frame set-up run.
    HomeViewModel &makeHome(HomeServices s)
    {
        home = std::make_unique<HomeViewModel>(std::move(s));
        drainEventLoop();
        return *home;
    }
    HomeViewModel &makeHome() { return makeHome(services()); }

    ChatListStore &chats() { return h.app->chats(); }
    ChatListItem row(const QString &chatId)
    {
        const ChatListItemPtr found = chats().byId(chatId);
        EXPECT_TRUE(found) << chatId.toStdString();
        return found ? *found : ChatListItem{};
    }
    // The chat's row as the server gives it, whether or not the list holds it.
    ChatListItem serverRow(const QString &chatId)
    {
        return ChatListItem::fromJson(h.chatsState.rowJson(*h.chatsState.chat(chatId), h.ann));
    }
    int connectionId() const
    {
        const auto ids = h.realtimeState.acceptedConnections.values();
        return ids.isEmpty() ? -1 : ids.first();
    }
    int subscribeFrames(const QString &chatId)
    {
        int count = 0;
        for (const Json &command :
             h.realtimeState.commandsFrom(connectionId(), QStringLiteral("chat.subscribe"))) {
            if (command.dump().find(chatId.toStdString()) != std::string::npos)
                ++count;
        }
        return count;
    }
    int historyRequests(const QString &chatId)
    {
        return h.server.requestCount(QStringLiteral("/v1/chats/%1/messages").arg(chatId), "GET");
    }
    // A live event of the account feed.
    void broadcast(const QString &type, const Json &data)
    {
        h.realtimeState.broadcast(type, data);
    }
    void removeFromList(const QString &chatId)
    {
        broadcast(QStringLiteral("chat.list_item.removed"), Json{{"chatId", chatId.toStdString()}});
        ASSERT_TRUE(runUntil([&] { return !chats().contains(chatId); }));
        drainEventLoop();
    }
    void revokeAccess(const QString &chatId, const char *reason = "removed")
    {
        broadcast(QStringLiteral("chat.access_revoked"),
                  Json{{"chatId", chatId.toStdString()}, {"reason", reason}});
        ASSERT_TRUE(runUntil([&] { return !chats().contains(chatId); }));
        drainEventLoop();
    }
    // The row of a chat the server knows, pushed live into the list.
    void upsertLive(const QString &chatId)
    {
        const Json row = h.chatsState.rowJson(*h.chatsState.chat(chatId), h.ann);
        broadcast(QStringLiteral("chat.list_item.upserted"), Json{{"item", row}});
        ASSERT_TRUE(runUntil([&] { return chats().contains(chatId); }));
    }
    QStringList toastTexts() const
    {
        QStringList texts;
        for (const auto &toast : overlays.toasts())
            texts << toast.message;
        return texts;
    }
};

} // namespace quillora::test
