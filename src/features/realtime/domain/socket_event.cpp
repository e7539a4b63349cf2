/*
 * Turns the text of a socket frame into an event and answers typed questions about it. Decoding
 * accepts only a JSON object with a non-empty string `type`, and keeps the whole object behind a
 * shared pointer to const, so copies of an event share one envelope. Accessors look members up on
 * each call, so an ill-typed optional field yields none there instead of rejecting the frame.
 */
#include "features/realtime/domain/socket_event.h"

#include "core/json/json.h"

#include <limits>

namespace quillora {

namespace {

bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// A decimal integer with an optional sign, surrounding blanks allowed; none on overflow.
std::optional<qint64> parseDecimal(std::string_view text)
{
    while (!text.empty() && isAsciiSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isAsciiSpace(text.back()))
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Blank text or a lone sign ends here; a second sign, as in `+-5`, fails the digit check
    // below.
    if (text.empty())
        return std::nullopt;
    // Accumulate as a negative number so that the minimum value fits.
    qint64 value = 0;
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const int digit = c - '0';
        // Checked before multiplying, because signed overflow is undefined. Division truncates
        // toward zero, so the bound is the lowest value that still fits: with -922337203685477580
        // so far, digit 8 passes and lands exactly on the minimum, while digit 9 has the bound
        // -922337203685477579 and is refused.
        if (value < (kMin + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart: `-9223372036854775808` parses, but the same
        // digits without the sign give none.
        if (value == kMin)
            return std::nullopt;
        value = -value;
    }
    return value;
}

} // namespace

SocketEvent::SocketEvent(QString type, std::shared_ptr<const Json> envelope)
    : m_type(std::move(type)), m_envelope(std::move(envelope))
{
}

std::optional<SocketEvent> SocketEvent::tryDecode(QByteArrayView utf8)
{
    // With exceptions off, malformed JSON comes back as a discarded value, tested next.
    Json value = Json::parse(utf8.begin(), utf8.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded())
        return std::nullopt;
    return tryFrom(std::move(value));
}

std::optional<SocketEvent> SocketEvent::tryDecode(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return tryDecode(QByteArrayView(utf8));
}

std::optional<SocketEvent> SocketEvent::tryFrom(Json value)
{
    if (!value.is_object())
        return std::nullopt;
    const Json *type = findMember(value, "type");
    if (!type || !type->is_string() || type->get_ref<const std::string &>().empty())
        return std::nullopt;
    // The name is copied out first because `type` points into `value`, which the next line moves
    // away.
    QString name = toQString(type->get_ref<const std::string &>());
    return SocketEvent(std::move(name), std::make_shared<const Json>(std::move(value)));
}

std::optional<qint64> SocketEvent::readInteger(const Json *value)
{
    if (!value)
        return std::nullopt; // an absent member reads as the empty text
    if (value->is_number_integer()) {
        // The parser stores non-negative integers as unsigned, so 9223372036854775808 arrives here
        // intact and must be refused rather than wrapped to a negative number.
        if (value->is_number_unsigned()) {
            const auto unsignedValue = value->get<std::uint64_t>();
            if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
                return std::nullopt;
            return static_cast<qint64>(unsignedValue);
        }
        return value->get<qint64>();
    }
    if (value->is_string())
        return parseDecimal(value->get_ref<const std::string &>());
    // Reals, booleans, null, lists and objects: their text form is never a decimal integer.
    return std::nullopt;
}

std::optional<QString> SocketEvent::id() const
{
    return envelopeText("id");
}

std::optional<qint64> SocketEvent::sequence() const
{
    return readInteger(findMember(*m_envelope, "sequence"));
}

std::optional<qint64> SocketEvent::revision() const
{
    return readInteger(findMember(*m_envelope, "revision"));
}

std::optional<qint64> SocketEvent::version() const
{
    return readInteger(findMember(*m_envelope, "version"));
}

std::optional<Instant> SocketEvent::occurredAt() const
{
    const Json *value = findMember(*m_envelope, "occurredAt");
    // Only text is read as a time; a numeric timestamp gives none.
    if (!value || !value->is_string())
        return std::nullopt;
    return parseIso8601(toQString(value->get_ref<const std::string &>()));
}

std::optional<QString> SocketEvent::scopeType() const
{
    const Json *scope = findMember(*m_envelope, "scope");
    if (!scope || !scope->is_object())
        return std::nullopt;
    return scalarAsText(findMember(*scope, "type"));
}

std::optional<QString> SocketEvent::scopeId() const
{
    const Json *scope = findMember(*m_envelope, "scope");
    if (!scope || !scope->is_object())
        return std::nullopt;
    return scalarAsText(findMember(*scope, "id"));
}

const Json &SocketEvent::data() const
{
    const Json *data = findMember(*m_envelope, "data");
    // Without an object under `data`, the envelope itself serves, so `code` may also stand at the
    // top level. When `data` is an object, a key missing from it is not sought in the envelope.
    // The reference points into the shared envelope and must not outlive the events holding it.
    return data && data->is_object() ? *data : *m_envelope;
}

std::optional<QString> SocketEvent::code() const
{
    return dataText("code");
}

std::optional<QString> SocketEvent::dataText(std::string_view key) const
{
    return scalarAsText(findMember(data(), key));
}

std::optional<QString> SocketEvent::envelopeText(std::string_view key) const
{
    return scalarAsText(findMember(*m_envelope, key));
}

QString SocketEvent::toString() const
{
    // Prints the type alone, which keeps the payload out of diagnostics.
    return QStringLiteral("SocketEvent(") + m_type + QLatin1Char(')');
}

} // namespace quillora
