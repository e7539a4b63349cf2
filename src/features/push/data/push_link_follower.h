#pragma once
// How the home screen follows the inbox's pending link. It runs `follow` when the link changes,
// after every change of the chat list, and once when the screen is first shown.
//
// A link into another workspace than the active one asks for a switch first and waits for it;
// when the switch happened the link gets another 30 s (the new workspace's chat list runs
// `follow` again), and when it did not (the person is no member there, or the switch failed)
// the link is dropped, so it cannot hold the inbox for ever. A link into the active workspace
// opens its chat once the chat list holds it; until then each chat list change tries again,
// until the inbox lets the link expire.

#include "features/push/data/push_inbox.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace quillora {

class PushLinkFollower : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // The active workspace's id, none when no workspace is active.
        std::function<std::optional<QString>()> activeWorkspaceId;
        // Asks the sign-in state to make the workspace active; true when it did.
        std::function<QCoro::Task<bool>(QString workspaceId)> preferWorkspace;
        // Whether the chat list holds the chat.
        std::function<bool(const QString &chatId)> containsChat;
        // Shows the chat, at the message when one is given.
        std::function<void(const QString &chatId, const std::optional<QString> &messageId)>
            showChat;
    };

    PushLinkFollower(PushInbox &inbox, Hooks hooks, QObject *parent = nullptr);

    // A failure of the workspace switch reaches the caller after the link was dropped.
    QCoro::Task<> follow();
    bool isSwitching() const { return m_switching; }

private:
    QPointer<PushInbox> m_inbox;
    Hooks m_hooks;
    bool m_switching = false;
};

} // namespace quillora
