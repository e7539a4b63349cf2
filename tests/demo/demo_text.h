#pragma once
// Small conversions that the demo's seed files share: they are compiled in batches, one
// translation unit for several files, so a helper that two of them need lives here once.

#include "fake_server_chats.h"

#include <QString>
#include <QStringList>

namespace quillora::test {

// The seed's texts are UTF-8 literals (Russian names and messages).
inline QString demoText(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The user ids of a chat's members, in order: what the messages service keeps per chat.
inline QStringList demoMemberIds(const QList<FakeChatMember> &members)
{
    QStringList ids;
    for (const FakeChatMember &member : members)
        ids << member.userId;
    return ids;
}

} // namespace quillora::test
