/*
 * Parses, writes and reads JSON so that bad input surfaces as a FormatException or a TypeError.
 * parseJson converts the parser's errors, and decodeJsonObject adds the size and shape checks
 * around it. The required readers go through requirePresent and the optional ones through
 * presentOrNull; both then share the same type checks, while the lenient readers test the type
 * first and give none on a mismatch. Nothing here keeps state, and the pointers and references
 * returned point into the caller's document, so they must not outlive it or a change to it.
 */
#include "core/json/json.h"

#include <cmath>
#include <limits>

namespace quillora {

// Stored as UTF-8, which message() decodes again.
FormatException::FormatException(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

TypeError::TypeError(const QString &message) : std::runtime_error(message.toStdString()) {}

std::optional<QString> malformedInputDetail(const std::exception_ptr &error)
{
    // Rethrowing is the way to learn the type of a stored failure. `error` must hold one, because
    // rethrowing a null pointer is undefined. Parser errors need no branch of their own here, as
    // parseJson has already turned them into FormatException.
    try {
        std::rethrow_exception(error);
    } catch (const FormatException &failure) {
        return failure.message();
    } catch (const TypeError &failure) {
        return failure.message();
    } catch (const Json::type_error &failure) {
        return QString::fromUtf8(failure.what());
    } catch (const Json::out_of_range &failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
        return std::nullopt;
    }
}

Json parseJson(std::string_view text)
{
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error &error) {
        // The parser quotes the text it last read ("...; last read: '<text>'"). Replies can
        // carry personal data and complaints end up in failure details, so the quote goes.
        QString message = QString::fromUtf8(error.what());
        // Cuts from the marker to the end, so the position and the kind of error before it stay. A
        // message without the marker is kept whole.
        if (const qsizetype quote = message.indexOf(QLatin1String("; last read:")); quote >= 0)
            message.truncate(quote);
        throw FormatException(message);
    }
}

Json parseJson(const QByteArray &text)
{
    return parseJson(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
}

Json decodeJsonObject(const QByteArray &body)
{
    // Checked before parsing, so an oversized body costs no parse. A body of exactly 1048576 bytes
    // still passes.
    if (static_cast<std::size_t>(body.size()) > kMaxJsonObjectBytes)
        throw FormatException("response exceeds 1048576 byte limit");
    // The parser would reject empty text as malformed, so this case has to be answered before it.
    if (body.isEmpty())
        return Json::object();
    // Any valid JSON gets through the parser, so a body such as [1] or 42 is only turned away by
    // the check that follows.
    Json value = parseJson(body);
    if (!value.is_object())
        throw FormatException("response is not an object");
    return value;
}

std::string writeCompact(const Json &value)
{
    // Invalid UTF-8 in a string is replaced rather than failing the whole write.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

QByteArray writeCompactBytes(const Json &value)
{
    const std::string text = writeCompact(value);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

QString toQString(const std::string &text)
{
    // The size is passed along so that a zero character inside the text does not cut it short.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toStd(const QString &text)
{
    return text.toStdString();
}

QString jsonTypeName(const Json &value)
{
    // The library uses "number" for integers and reals alike, so a real read as an integer is
    // reported as "must be an integer, not number".
    return QString::fromLatin1(value.type_name());
}

const Json *findMember(const Json &object, std::string_view key)
{
    // Tested first because the library's find is meant for objects; callers may therefore pass any
    // JSON value.
    if (!object.is_object())
        return nullptr;
    // The pointer refers to the member inside `object`; no copy is made.
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

bool hasValue(const Json &object, std::string_view key)
{
    const Json *value = findMember(object, key);
    return value && !value->is_null();
}

namespace {

// Builds texts such as "id must be a string, not number". The offending value itself is not
// quoted, only its type.
[[noreturn]] void throwType(std::string_view key, const char *expected, const Json &value)
{
    throw TypeError(QStringLiteral("%1 must be %2, not %3")
                        .arg(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())),
                             QString::fromLatin1(expected), jsonTypeName(value)));
}

// Treats an explicit null like a missing member, so both raise the caller's text. The type is left
// to the caller to check.
const Json &requirePresent(const Json &object, std::string_view key, const QString &missingText)
{
    const Json *value = findMember(object, key);
    if (!value || value->is_null())
        throw FormatException(missingText);
    return *value;
}

// Folds absent and null into nullptr, so the optional readers need to check the type only of a
// real value.
const Json *presentOrNull(const Json &object, std::string_view key)
{
    const Json *value = findMember(object, key);
    return (value && !value->is_null()) ? value : nullptr;
}

QString stringOf(std::string_view key, const Json &value)
{
    if (!value.is_string())
        throwType(key, "a string", value);
    return toQString(value.get_ref<const std::string &>());
}

// Accepts signed and unsigned integers but no reals, so 3.0 is a TypeError here.
qint64 intOf(std::string_view key, const Json &value)
{
    if (!value.is_number_integer())
        throwType(key, "an integer", value);
    // The parser stores integers without a minus sign as unsigned, so they can exceed qint64.
    // 9223372036854775807 still fits; one more raises the range error instead of wrapping to a
    // negative number.
    if (value.is_number_unsigned()) {
        const auto unsignedValue = value.get<std::uint64_t>();
        if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            throw TypeError(QStringLiteral("%1 is out of range")
                                .arg(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()))));
        return static_cast<qint64>(unsignedValue);
    }
    return value.get<std::int64_t>();
}

double numberOf(std::string_view key, const Json &value)
{
    // Integers pass too and are converted; beyond 2^53 a double may no longer hold them exactly.
    if (!value.is_number())
        throwType(key, "a number", value);
    return value.get<double>();
}

bool boolOf(std::string_view key, const Json &value)
{
    if (!value.is_boolean())
        throwType(key, "a boolean", value);
    return value.get<bool>();
}

} // namespace

QString requiredString(const Json &object, std::string_view key, const QString &missingText)
{
    return stringOf(key, requirePresent(object, key, missingText));
}

qint64 requiredInt(const Json &object, std::string_view key, const QString &missingText)
{
    return intOf(key, requirePresent(object, key, missingText));
}

double requiredNumber(const Json &object, std::string_view key, const QString &missingText)
{
    return numberOf(key, requirePresent(object, key, missingText));
}

bool requiredBool(const Json &object, std::string_view key, const QString &missingText)
{
    return boolOf(key, requirePresent(object, key, missingText));
}

// Returns a reference into `object`, so passing a temporary document would leave it dangling.
const Json &requiredObject(const Json &object, std::string_view key, const QString &missingText)
{
    const Json &value = requirePresent(object, key, missingText);
    if (!value.is_object())
        throwType(key, "an object", value);
    return value;
}

const Json &requiredArray(const Json &object, std::string_view key, const QString &missingText)
{
    const Json &value = requirePresent(object, key, missingText);
    if (!value.is_array())
        throwType(key, "an array", value);
    return value;
}

std::optional<QString> optionalString(const Json &object, std::string_view key)
{
    const Json *value = presentOrNull(object, key);
    // The value is converted only when present, so absence gives none and a wrong type still
    // throws from stringOf.
    return value ? std::optional(stringOf(key, *value)) : std::nullopt;
}

std::optional<qint64> optionalInt(const Json &object, std::string_view key)
{
    const Json *value = presentOrNull(object, key);
    return value ? std::optional(intOf(key, *value)) : std::nullopt;
}

std::optional<double> optionalNumber(const Json &object, std::string_view key)
{
    const Json *value = presentOrNull(object, key);
    return value ? std::optional(numberOf(key, *value)) : std::nullopt;
}

std::optional<bool> optionalBool(const Json &object, std::string_view key)
{
    const Json *value = presentOrNull(object, key);
    return value ? std::optional(boolOf(key, *value)) : std::nullopt;
}

const Json *optionalObject(const Json &object, std::string_view key)
{
    const Json *value = presentOrNull(object, key);
    // The null pointer of an absent member skips the check and is returned as it is.
    if (value && !value->is_object())
        throwType(key, "an object", *value);
    return value;
}

const Json *optionalArray(const Json &object, std::string_view key)
{
    const Json *value = presentOrNull(object, key);
    if (value && !value->is_array())
        throwType(key, "an array", *value);
    return value;
}

std::optional<QString> lenientString(const Json &object, std::string_view key)
{
    const Json *value = findMember(object, key);
    // A JSON null is not a string either, so this one test covers null and every wrong type.
    if (!value || !value->is_string())
        return std::nullopt;
    return toQString(value->get_ref<const std::string &>());
}

std::optional<qint64> lenientInt(const Json &object, std::string_view key, bool acceptIntegralReal)
{
    const Json *value = findMember(object, key);
    if (!value)
        return std::nullopt;
    if (value->is_number_integer()) {
        // Tested before the call because intOf would throw for such a value, and a lenient reader
        // gives none instead.
        if (value->is_number_unsigned()
            && value->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return intOf(key, *value);
    }
    if (acceptIntegralReal && value->is_number_float()) {
        // Only a real inside [-2^63, 2^63) converts: the conversion of any other is undefined.
        constexpr double kLimit = 9223372036854775808.0; // 2^63, exact as a double
        const double real = value->get<double>();
        // 3.0 gives 3, while 3.5 fails the comparison with its truncated value. NaN fails the
        // range comparisons, and the upper bound is exclusive because 2^63 itself does not fit in
        // qint64.
        if (real >= -kLimit && real < kLimit && real == std::trunc(real))
            return static_cast<qint64>(real);
    }
    return std::nullopt;
}

std::optional<double> lenientNumber(const Json &object, std::string_view key)
{
    const Json *value = findMember(object, key);
    // Takes integers as well as reals, as numberOf does.
    if (!value || !value->is_number())
        return std::nullopt;
    return value->get<double>();
}

std::optional<bool> lenientBool(const Json &object, std::string_view key)
{
    const Json *value = findMember(object, key);
    if (!value || !value->is_boolean())
        return std::nullopt;
    return value->get<bool>();
}

const Json *lenientObject(const Json &object, std::string_view key)
{
    const Json *value = findMember(object, key);
    return (value && value->is_object()) ? value : nullptr;
}

const Json *lenientArray(const Json &object, std::string_view key)
{
    const Json *value = findMember(object, key);
    return (value && value->is_array()) ? value : nullptr;
}

std::optional<QString> scalarAsText(const Json *value)
{
    // Without this test a JSON null would come out as the text "null".
    if (!value || value->is_null())
        return std::nullopt;
    if (value->is_string())
        return toQString(value->get_ref<const std::string &>());
    // 42 becomes "42" and true becomes "true". Strings were returned above because the compact
    // form would put them in quotes; objects and arrays also end here and come out as their whole
    // JSON text.
    return toQString(writeCompact(*value));
}

} // namespace quillora
