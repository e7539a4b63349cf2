#pragma once
// Values that go into and come out of SQLite statements.

#include <QByteArray>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace quillora {

struct SqlNull {
    bool operator==(const SqlNull &) const = default;
};

using SqlValue = std::variant<SqlNull, qint64, double, QString, QByteArray>;

inline SqlValue sqlValue(std::optional<QString> text)
{
    return text ? SqlValue(*text) : SqlValue(SqlNull{});
}
inline SqlValue sqlValue(std::optional<qint64> number)
{
    return number ? SqlValue(*number) : SqlValue(SqlNull{});
}
inline SqlValue sqlBool(bool value) { return SqlValue(qint64(value ? 1 : 0)); }

// One result row: column names shared by all rows of a result, values by position.
class SqlRow {
public:
    SqlRow(std::shared_ptr<const std::vector<QString>> columns, std::vector<SqlValue> values)
        : m_columns(std::move(columns)), m_values(std::move(values))
    {
    }

    int size() const { return static_cast<int>(m_values.size()); }
    const std::vector<QString> &columns() const { return *m_columns; }
    const SqlValue &at(int index) const { return m_values.at(static_cast<std::size_t>(index)); }
    // Null when the column does not exist.
    const SqlValue &value(const QString &column) const;

    bool isNull(const QString &column) const;
    std::optional<QString> text(const QString &column) const;
    std::optional<qint64> integer(const QString &column) const;
    std::optional<double> real(const QString &column) const;
    std::optional<QByteArray> blob(const QString &column) const;

private:
    std::shared_ptr<const std::vector<QString>> m_columns;
    std::vector<SqlValue> m_values;
};

} // namespace quillora
