#pragma once
// The text of every client command of the realtime socket: one compact JSON object (no
// blanks) with its members in a fixed order. Holds no state.

#include <QString>
#include <QStringView>

namespace quillora {

class SocketProtocol {
public:
    SocketProtocol() = delete;

    // {"type":"ping"}
    static QString ping();
    // {"type":"chat.subscribe","chatId":ID}
    static QString subscribeChat(const QString &chatId);
    // {"type":"chat.unsubscribe","chatId":ID}
    static QString unsubscribeChat(const QString &chatId);
    // {"type":"typing.start","version":1,"chatId":ID}
    static QString typingStart(const QString &chatId);
    // {"type":"typing.stop","version":1,"chatId":ID}
    static QString typingStop(const QString &chatId);

    // Largest client frame and largest server frame, in UTF-8 bytes.
    static constexpr qsizetype kMaxOutboundBytes = 16'384;
    static constexpr qsizetype kMaxInboundBytes = 65'536;
};

// Length of the UTF-8 encoding of `text` (as QString::toUtf8 writes it) without encoding it.
// An unpaired surrogate counts as the one byte of the '?' it is written as.
qsizetype utf8Size(QStringView text);

} // namespace quillora
