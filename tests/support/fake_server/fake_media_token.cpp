/*
 * Builds HS256 JSON web tokens by hand and makes random secrets to sign them with. signMediaToken
 * encodes header and payload, signs the joined text and appends the encoded signature, so a
 * verifier needs the same secret bytes.
 */
#include "fake_media_token.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace quillora::test {

namespace {

// Tokens use the URL-safe alphabet without padding: a single zero byte becomes "AA", not "AA==".
QByteArray base64Url(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

} // namespace

QString signMediaToken(const QByteArray &secret, const MediaTokenClaims &claims)
{
    const QJsonObject header{{QStringLiteral("alg"), QStringLiteral("HS256")},
                             {QStringLiteral("typ"), QStringLiteral("JWT")}};
    const QJsonObject grant{{QStringLiteral("room"), claims.room},
                            {QStringLiteral("roomJoin"), true},
                            {QStringLiteral("canPublish"), true},
                            {QStringLiteral("canSubscribe"), true}};
    const QJsonObject payload{{QStringLiteral("sub"), claims.identity},
                              {QStringLiteral("name"), claims.name},
                              {QStringLiteral("iss"), QStringLiteral("quillora-test")},
                              {QStringLiteral("exp"), claims.expiresAtSeconds},
                              {QStringLiteral("video"), grant}};
    // The signature covers this encoded text, dot included, so the same bytes must go into the
    // token.
    const QByteArray signingInput =
        base64Url(QJsonDocument(header).toJson(QJsonDocument::Compact)) + '.'
        + base64Url(QJsonDocument(payload).toJson(QJsonDocument::Compact));
    const QByteArray signature =
        QMessageAuthenticationCode::hash(signingInput, secret, QCryptographicHash::Sha256);
    return QString::fromLatin1(signingInput + '.' + base64Url(signature));
}

QByteArray newMediaSecret()
{
    QByteArray bytes(32, Qt::Uninitialized);
    // fillRange counts 32-bit words, so 32 bytes are 8 words; a size that is not a multiple of 4
    // would leave its last bytes uninitialized.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()),
                                          bytes.size() / int(sizeof(quint32)));
    return bytes.toHex();
}

} // namespace quillora::test
