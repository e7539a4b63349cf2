#pragma once
// Access tokens of the loopback media server: HS256 JSON web tokens with the identity ("sub"),
// the display name, the room grant ("video": room, roomJoin) and the expiry, signed with the
// secret that the test media server of the same run was started with.

#include <QByteArray>
#include <QString>

namespace quillora::test {

struct MediaTokenClaims {
    QString identity;
    QString name;
    QString room;
    qint64 expiresAtSeconds = 0; // Unix time
};

QString signMediaToken(const QByteArray &secret, const MediaTokenClaims &claims);

// A fresh random secret for one run (hex, 64 characters).
QByteArray newMediaSecret();

} // namespace quillora::test
