#pragma once
// JSON values and the reading rules every record shares.
//
// Records read with `required*` (a missing member is a format error with the record's own
// text), `optional*` (absent or null gives none) and `lenient*` (a value of the wrong type is
// treated as absent). A present value of the wrong JSON type is a `TypeError` for the first two.

#include "core/json/json_fwd.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quillora {

// A record that lacks what it needs, or a body that is not the expected JSON.
class FormatException : public std::runtime_error {
public:
    explicit FormatException(const QString &message);
    explicit FormatException(const char *message) : std::runtime_error(message) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// A value that is present but of the wrong JSON type.
class TypeError : public std::runtime_error {
public:
    explicit TypeError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

// Outside input (a server reply or event) is malformed when reading it fails with a
// FormatException, a TypeError or a type or range check of the JSON library itself. That is
// the server's fault, not a programming error: every decode site turns it into its own format
// failure. Gives the failure's text for such a failure, none for any other.
std::optional<QString> malformedInputDetail(const std::exception_ptr &error);

// Runs `read` over outside input. A malformed input raises `malformed(detail)`, the caller's
// own format failure; any other failure passes through unchanged.
template<typename Read, typename Malformed>
auto readOutsideInput(Read &&read, Malformed &&malformed) -> decltype(read())
{
    try {
        return read();
    } catch (...) {
        if (const std::optional<QString> detail = malformedInputDetail(std::current_exception()))
            throw malformed(*detail);
        throw;
    }
}

inline constexpr std::size_t kMaxJsonObjectBytes = 1'048'576;

// One JSON object of at most 1,048,576 bytes; an empty body is an empty object.
// Throws FormatException ("response exceeds 1048576 byte limit", "response is not an object",
// or the parser's complaint).
Json decodeJsonObject(const QByteArray &body);

// Parses any JSON text; throws FormatException on malformed text. The complaint names the
// position and the kind of fault, never the text read.
Json parseJson(const QByteArray &text);
Json parseJson(std::string_view text);
inline Json parseJson(const char *text) { return parseJson(std::string_view(text)); }

// Compact text without blanks; non-ASCII characters written as themselves.
std::string writeCompact(const Json &value);
QByteArray writeCompactBytes(const Json &value);

QString toQString(const std::string &text);
std::string toStd(const QString &text);

// Name of a JSON type for error texts ("string", "number", ...).
QString jsonTypeName(const Json &value);

// Member lookup; nullptr when `object` is not an object or lacks `key`.
const Json *findMember(const Json &object, std::string_view key);
// Present and not null.
bool hasValue(const Json &object, std::string_view key);

// --- required: absent or null -> FormatException(missingText); wrong type -> TypeError.
QString requiredString(const Json &object, std::string_view key, const QString &missingText);
qint64 requiredInt(const Json &object, std::string_view key, const QString &missingText);
double requiredNumber(const Json &object, std::string_view key, const QString &missingText);
bool requiredBool(const Json &object, std::string_view key, const QString &missingText);
const Json &requiredObject(const Json &object, std::string_view key, const QString &missingText);
const Json &requiredArray(const Json &object, std::string_view key, const QString &missingText);

// --- optional: absent or null -> nullopt; wrong type -> TypeError.
std::optional<QString> optionalString(const Json &object, std::string_view key);
std::optional<qint64> optionalInt(const Json &object, std::string_view key);
std::optional<double> optionalNumber(const Json &object, std::string_view key);
std::optional<bool> optionalBool(const Json &object, std::string_view key);
const Json *optionalObject(const Json &object, std::string_view key);
const Json *optionalArray(const Json &object, std::string_view key);

// --- lenient: absent, null or of the wrong type -> nullopt. Integers accept integral reals
// (3.0) only where `acceptIntegralReal` is true.
std::optional<QString> lenientString(const Json &object, std::string_view key);
std::optional<qint64> lenientInt(const Json &object, std::string_view key,
                                 bool acceptIntegralReal = false);
std::optional<double> lenientNumber(const Json &object, std::string_view key);
std::optional<bool> lenientBool(const Json &object, std::string_view key);
const Json *lenientObject(const Json &object, std::string_view key);
const Json *lenientArray(const Json &object, std::string_view key);

// Runs a record reader and reports a present value of the wrong JSON type as a format failure
// with the same text: for records whose wrong types are malformed input like a missing member.
template<typename Read>
auto typeErrorsAsFormat(Read &&read) -> decltype(read())
{
    try {
        return read();
    } catch (const TypeError &error) {
        throw FormatException(error.message());
    }
}

// A JSON value as text, the way error codes are read: strings as they are, other scalars in
// their compact JSON form, null/absent as none.
std::optional<QString> scalarAsText(const Json *value);

} // namespace quillora
