#include "features/push/domain/push_deep_link.h"

#include <QRegularExpression>
#include <QStringList>

namespace quillora {

bool PushDeepLink::isIdentifier(const QString &text)
{
    static const QRegularExpression uuid(
        QRegularExpression::anchoredPattern(
            QStringLiteral("[0-9a-f]{8}(?:-[0-9a-f]{4}){3}-[0-9a-f]{12}")),
        QRegularExpression::CaseInsensitiveOption);
    return uuid.match(text).hasMatch();
}

QString PushDeepLink::toString() const
{
    return QStringLiteral("PushDeepLink(chat: %1, message: %2)")
        .arg(chatId, messageId.value_or(QStringLiteral("-")));
}

std::optional<PushDeepLink> PushDeepLink::parse(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    const QUrl uri(*text, QUrl::StrictMode);
    if (!uri.isValid())
        return std::nullopt;
    return fromUri(uri);
}

std::optional<PushDeepLink> PushDeepLink::fromUri(const QUrl &uri)
{
    if (uri.scheme().compare(QLatin1String("quillora"), Qt::CaseInsensitive) != 0
        || uri.host(QUrl::FullyDecoded).compare(QLatin1String("chats"), Qt::CaseInsensitive) != 0) {
        return std::nullopt;
    }
    // Split before decoding, so an encoded "/" stays inside its segment.
    QStringList segments;
    const QString path = uri.path(QUrl::FullyEncoded);
    for (const QString &raw : path.split(u'/', Qt::SkipEmptyParts)) {
        const QString segment = QUrl::fromPercentEncoding(raw.toUtf8());
        if (!segment.isEmpty())
            segments << segment;
    }
    if (segments.isEmpty() || !isIdentifier(segments[0]))
        return std::nullopt;
    if (segments.size() == 1)
        return PushDeepLink{segments[0], std::nullopt, std::nullopt};
    if (segments.size() == 3 && segments[1] == QLatin1String("messages")
        && isIdentifier(segments[2])) {
        return PushDeepLink{segments[0], segments[2], std::nullopt};
    }
    return std::nullopt;
}

} // namespace quillora
