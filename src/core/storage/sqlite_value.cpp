/*
 * Finds a row's value by column name and converts it to the type asked for. The typed readers all
 * go through `value()`, which answers a shared null for an unknown name, so a missing column and a
 * stored NULL look alike to callers. A stored type that a reader has no conversion for gives none.
 */
#include "core/storage/sqlite_value.h"

namespace quillora {

namespace {
// Has static lifetime, since `value()` returns a reference to it.
const SqlValue kNull = SqlNull{};
}

const SqlValue &SqlRow::value(const QString &column) const
{
    const auto &names = *m_columns;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The comparison is case-sensitive, and with duplicate names the leftmost column wins.
        if (names[i] == column)
            return m_values[i];
    }
    return kNull;
}

bool SqlRow::isNull(const QString &column) const
{
    return std::holds_alternative<SqlNull>(value(column));
}

std::optional<QString> SqlRow::text(const QString &column) const
{
    const SqlValue &v = value(column);
    if (const auto *text = std::get_if<QString>(&v))
        return *text;
    if (const auto *number = std::get_if<qint64>(&v))
        return QString::number(*number);
    if (const auto *blob = std::get_if<QByteArray>(&v))
        return QString::fromUtf8(*blob);
    return std::nullopt;
}

std::optional<qint64> SqlRow::integer(const QString &column) const
{
    const SqlValue &v = value(column);
    if (const auto *number = std::get_if<qint64>(&v))
        return *number;
    // The cast cuts towards zero: 2.9 gives 2 and -2.9 gives -2.
    if (const auto *real = std::get_if<double>(&v))
        return static_cast<qint64>(*real);
    return std::nullopt;
}

std::optional<double> SqlRow::real(const QString &column) const
{
    const SqlValue &v = value(column);
    if (const auto *real = std::get_if<double>(&v))
        return *real;
    if (const auto *number = std::get_if<qint64>(&v))
        return static_cast<double>(*number);
    return std::nullopt;
}

std::optional<QByteArray> SqlRow::blob(const QString &column) const
{
    const SqlValue &v = value(column);
    if (const auto *blob = std::get_if<QByteArray>(&v))
        return *blob;
    if (const auto *text = std::get_if<QString>(&v))
        return text->toUtf8();
    return std::nullopt;
}

} // namespace quillora
