/*
 * Layers typed reads and writes over the untyped value() and setValue() that each store
 * implements. A typed read awaits value() and passes the result through typed(), which separates
 * an absent key from a value of another type. A typed write wraps its argument in the matching
 * variant alternative, and that choice fixes the type later reads must ask for.
 */
#include "core/platform/preferences.h"

#include "core/json/json.h"

namespace quillora {

namespace {

// Declared without a body, so a new PreferenceValue alternative needs its own specialisation below
// or the program does not link.
template<typename T>
const char *typeName();
template<> const char *typeName<QString>() { return "string"; }
template<> const char *typeName<bool>() { return "bool"; }
template<> const char *typeName<qint64>() { return "int"; }
template<> const char *typeName<double>() { return "double"; }
template<> const char *typeName<QStringList>() { return "string list"; }

// An absent value stays none and a matching one is copied out. There is no conversion: a stored
// qint64 5 read as double throws "holds a int, not a double".
template<typename T>
std::optional<T> typed(const QString &key, const std::optional<PreferenceValue> &value)
{
    if (!value)
        return std::nullopt;
    if (const T *held = std::get_if<T>(&*value))
        return *held;
    throw TypeError(QStringLiteral("preference \"%1\" holds a %2, not a %3")
                        .arg(key, preferenceTypeName(*value), QLatin1String(typeName<T>())));
}

} // namespace

QString preferenceTypeName(const PreferenceValue &value)
{
    return std::visit(
        [](const auto &held) {
            // decay_t strips the const and the reference from the visited alternative, so that it
            // matches a specialisation of typeName.
            return QString::fromLatin1(typeName<std::decay_t<decltype(held)>>());
        },
        value);
}

PreferencesException::PreferencesException(const QString &reason)
    : PlatformException(QStringLiteral("preferences_failed"), reason)
{
}

void requirePreferenceKey(const QString &key)
{
    if (key.isEmpty())
        throw std::invalid_argument("empty preference key");
}

QCoro::Task<std::optional<QString>> Preferences::getString(QString key)
{
    // The key is copied into value(), not moved, because typed() still needs it for the error
    // text.
    co_return typed<QString>(key, co_await value(key));
}

QCoro::Task<std::optional<bool>> Preferences::getBool(QString key)
{
    co_return typed<bool>(key, co_await value(key));
}

QCoro::Task<std::optional<qint64>> Preferences::getInt(QString key)
{
    co_return typed<qint64>(key, co_await value(key));
}

QCoro::Task<std::optional<double>> Preferences::getDouble(QString key)
{
    co_return typed<double>(key, co_await value(key));
}

QCoro::Task<std::optional<QStringList>> Preferences::getStringList(QString key)
{
    co_return typed<QStringList>(key, co_await value(key));
}

QCoro::Task<> Preferences::setString(QString key, QString value)
{
    co_await setValue(std::move(key), PreferenceValue(std::move(value)));
}

QCoro::Task<> Preferences::setBool(QString key, bool value)
{
    co_await setValue(std::move(key), PreferenceValue(value));
}

QCoro::Task<> Preferences::setInt(QString key, qint64 value)
{
    co_await setValue(std::move(key), PreferenceValue(value));
}

QCoro::Task<> Preferences::setDouble(QString key, double value)
{
    co_await setValue(std::move(key), PreferenceValue(value));
}

QCoro::Task<> Preferences::setStringList(QString key, QStringList value)
{
    co_await setValue(std::move(key), PreferenceValue(std::move(value)));
}

QCoro::Task<bool> Preferences::containsKey(QString key)
{
    // Looks only at presence, so a value of any type counts and no TypeError arises here.
    co_return (co_await value(std::move(key))).has_value();
}

} // namespace quillora
