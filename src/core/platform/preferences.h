#pragma once
// The application's preferences store: small non-secret values by key (texts, truth values,
// integers, reals, text lists). Every operation is a task, so a slow store never blocks the UI
// thread. A value keeps its type: reading it as another type is a `TypeError`. Failures of the
// store itself are `PreferencesException`s and reach the caller.

#include "core/platform/platform_exception.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace quillora {

using PreferenceValue = std::variant<QString, bool, qint64, double, QStringList>;

// Name of the type a preference holds, for error texts ("string", "bool", ...).
QString preferenceTypeName(const PreferenceValue &value);

class PreferencesException : public PlatformException {
public:
    explicit PreferencesException(const QString &reason);
};

// An empty key is a programming error (std::invalid_argument) in every implementation.
void requirePreferenceKey(const QString &key);

class Preferences {
public:
    virtual ~Preferences() = default;

    // The stored value, or none.
    virtual QCoro::Task<std::optional<PreferenceValue>> value(QString key) = 0;
    virtual QCoro::Task<> setValue(QString key, PreferenceValue value) = 0;
    // Removing an absent key succeeds.
    virtual QCoro::Task<> remove(QString key) = 0;
    // Every stored key, sorted.
    virtual QCoro::Task<QStringList> keys() = 0;

    // Typed reads: none when absent; a value of another type throws TypeError.
    QCoro::Task<std::optional<QString>> getString(QString key);
    QCoro::Task<std::optional<bool>> getBool(QString key);
    QCoro::Task<std::optional<qint64>> getInt(QString key);
    QCoro::Task<std::optional<double>> getDouble(QString key);
    QCoro::Task<std::optional<QStringList>> getStringList(QString key);

    QCoro::Task<> setString(QString key, QString value);
    QCoro::Task<> setBool(QString key, bool value);
    QCoro::Task<> setInt(QString key, qint64 value);
    QCoro::Task<> setDouble(QString key, double value);
    QCoro::Task<> setStringList(QString key, QStringList value);

    QCoro::Task<bool> containsKey(QString key);
};

} // namespace quillora
