/*
 * Reads one optional time member in two steps: a lenient text lookup separates absent from
 * present, then the ISO-8601 parse separates an instant from a FormatException.
 */
#include "features/chats/domain/chat_time.h"

#include "core/json/json.h"

namespace quillora::chat_time {

std::optional<Instant> read(const Json &object, std::string_view key)
{
    const auto text = lenientString(object, key);
    if (!text)
        return std::nullopt;
    const auto instant = parseIso8601(*text);
    if (!instant) {
        // A string_view need not end in a null character, so the key's length is passed along with
        // its pointer.
        throw FormatException(
            QStringLiteral("invalid time in %1")
                .arg(QLatin1StringView(key.data(), static_cast<qsizetype>(key.size()))));
    }
    return instant;
}

} // namespace quillora::chat_time
