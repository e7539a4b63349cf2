/*
 * Recognises the system message about a ready recording summary at two levels of strictness. The
 * loose check looks at the type and event alone, the strict one also at the versions and both ids.
 * What the strict check accepts passes the loose one too, so a notice can be recognised and still
 * have nothing to open.
 */
#include "features/conversation/presentation/bubble/recording_summary_card.h"

#include "features/messages/domain/message.h"

#include <QRegularExpression>

namespace quillora {

namespace RecordingSummaryCard {

std::optional<std::pair<QString, QString>> target(const Message &message)
{
    static const QRegularExpression uuid(QStringLiteral(
        "^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
    const MessageContent &content = message.content;
    if (content.type != QStringLiteral("system") || content.version != 1)
        return std::nullopt;
    const Json &data = content.data;
    // A missing key and a value of another type both give none, so the string conversion, which
    // throws on other types, is not reached for them.
    const auto text = [&data](const char *key) -> std::optional<QString> {
        const auto it = data.find(key);
        if (it == data.end() || !it->is_string())
            return std::nullopt;
        return QString::fromStdString(it->get<std::string>());
    };
    // An empty optional differs from any string, so a missing event ends here too.
    if (text("event") != QStringLiteral("recording_summary_ready"))
        return std::nullopt;
    const auto version = data.find("summaryVersion");
    // The type is checked before the value is read, so 1 passes while "1" and 1.0 do not.
    if (version == data.end() || !version->is_number_integer() || version->get<qint64>() != 1)
        return std::nullopt;
    const std::optional<QString> gazeboId = text("gazeboId");
    const std::optional<QString> sessionId = text("sessionId");
    if (!gazeboId || !sessionId || !uuid.match(*gazeboId).hasMatch()
        || !uuid.match(*sessionId).hasMatch())
        return std::nullopt;
    return std::make_pair(*gazeboId, *sessionId);
}

bool isSummaryNotice(const Message &message)
{
    const MessageContent &content = message.content;
    if (content.type != QStringLiteral("system") || !content.data.is_object())
        return false;
    const auto event = content.data.find("event");
    return event != content.data.end() && event->is_string()
        && event->get<std::string>() == "recording_summary_ready";
}

} // namespace RecordingSummaryCard

} // namespace quillora
