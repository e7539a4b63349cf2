#pragma once
// One server frame of the realtime socket: its type and the decoded envelope, kept as
// received. Every other member is read from the envelope on demand, leniently: a member of an
// unexpected kind reads as none instead of failing, because many stores share the one stream
// and each reads only what it needs.

#include "core/json/json_fwd.h"
#include "core/time/instant.h"

#include <QByteArrayView>
#include <QMetaType>
#include <QString>

#include <memory>
#include <optional>
#include <string_view>

namespace quillora {

class SocketEvent {
public:
    // `envelope` must be a JSON object whose "type" is `type`.
    SocketEvent(QString type, std::shared_ptr<const Json> envelope);

    // A frame's text (UTF-8) to an event; none when it is not JSON, not an object, or its
    // "type" is not a non-empty text.
    static std::optional<SocketEvent> tryDecode(QByteArrayView utf8);
    static std::optional<SocketEvent> tryDecode(const QString &text);
    // An already decoded value; none under the same rules.
    static std::optional<SocketEvent> tryFrom(Json value);

    const QString &type() const { return m_type; }
    const Json &envelope() const { return *m_envelope; }

    // "id" in its text form.
    std::optional<QString> id() const;
    // Integers as they are; a text holding a decimal integer is read as that number; anything
    // else (a real number, even 42.0, a boolean, an absent member) is none.
    std::optional<qint64> sequence() const;
    std::optional<qint64> revision() const;
    std::optional<qint64> version() const;
    // "occurredAt" when it is a readable ISO-8601 text (no zone means local time).
    std::optional<Instant> occurredAt() const;
    // "type" and "id" of "scope", in text form, when "scope" is an object.
    std::optional<QString> scopeType() const;
    std::optional<QString> scopeId() const;
    // "data" when it is an object; otherwise the whole envelope, so never null.
    const Json &data() const;
    // "code" of data() in text form.
    std::optional<QString> code() const;

    // The text form of a member of data() (strings as they are, other values as compact JSON).
    std::optional<QString> dataText(std::string_view key) const;
    // The text form of a top-level member of the envelope.
    std::optional<QString> envelopeText(std::string_view key) const;

    // "SocketEvent(<type>)": the payload is never shown.
    QString toString() const;

    // The number rule of the envelope, for members that stores read themselves.
    static std::optional<qint64> readInteger(const Json *value);

private:
    QString m_type;
    std::shared_ptr<const Json> m_envelope;
};

} // namespace quillora

Q_DECLARE_METATYPE(quillora::SocketEvent)
