#pragma once
// A chat that moved to another workspace, as the chat list announces it.

#include <QMetaType>
#include <QString>

namespace quillora {

struct ChatMove {
    QString chatId;
    QString newWorkspaceId;

    // "ChatMove(<chatId> → <newWorkspaceId>)".
    QString toString() const
    {
        return QStringLiteral("ChatMove(%1 → %2)").arg(chatId, newWorkspaceId);
    }

    bool operator==(const ChatMove &) const = default;
};

} // namespace quillora

Q_DECLARE_METATYPE(quillora::ChatMove)
