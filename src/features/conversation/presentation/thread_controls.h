#pragma once
// What a thread's conversation knows and does about its thread: the parent group's title, the
// root message once read, opening the parent or the root there, and the thread commands. The
// home builds a new value on every change of the open thread's pane; other chats have none.
// Each command answers none on success, else the text to show the person.

#include "features/messages/domain/message.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace quillora {

struct ThreadControls {
    using Command = std::function<QCoro::Task<std::optional<QString>>()>;

    std::optional<QString> parentTitle;
    std::optional<Message> root;
    std::function<void()> openParent;
    std::function<void()> openRoot;
    // "all", "mentions" or "none".
    std::function<QCoro::Task<std::optional<QString>>(QString level)> setNotify;
    // Joins (true) or leaves (false) the thread.
    std::function<QCoro::Task<std::optional<QString>>(bool joined)> setMembership;
    // Present only for the thread's creator or a moderator of the parent group.
    std::function<QCoro::Task<std::optional<QString>>(QString title)> rename;
    // The values the header and the thread's follow button show.
    bool joined = false;
    QString notify = QStringLiteral("all");
};

} // namespace quillora
