/*
 * Shared helpers of the table stores: they log dropped failures, turn payload columns into JSON
 * and back, and keep a temporary id set for membership tests.
 */
#include "features/cache/data/cache_store_support.h"

#include "core/json/json.h"
#include "core/storage/sqlite_connection.h"
#include "features/cache/data/cache_log.h"

Q_LOGGING_CATEGORY(lcCache, "quillora.cache")

namespace quillora {

void logCacheFailure(const QString &what, std::exception_ptr error)
{
    // This text stays for a null pointer and for exceptions not derived from std::exception.
    QString detail = QStringLiteral("unknown failure");
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &failure) {
        detail = QString::fromUtf8(failure.what());
    } catch (...) {
    }
    qCWarning(lcCache).noquote() << what << "failed:" << detail;
}

std::optional<Json> decodeStoredObject(const SqlValue &payload)
{
    const auto *text = std::get_if<QString>(&payload);
    if (!text)
        return std::nullopt;
    try {
        Json value = parseJson(text->toUtf8());
        if (!value.is_object())
            return std::nullopt;
        return value;
    } catch (const FormatException &) {
        return std::nullopt;
    }
}

QString encodeStoredJson(const Json &value)
{
    return QString::fromUtf8(writeCompactBytes(value));
}

TemporaryIdSet::TemporaryIdSet(SqliteConnection &connection, const QStringList &ids)
    : m_connection(connection)
{
    // The temporary table lasts as long as the connection, so leftover rows are cleared first. Its
    // name is fixed: a second set on the same connection would empty the first, so their lifetimes
    // must not overlap.
    connection.exec(QStringLiteral(
        "CREATE TEMP TABLE IF NOT EXISTS cache_id_set (id TEXT PRIMARY KEY);"
        "DELETE FROM temp.cache_id_set;"));
    // Duplicate ids are ignored instead of breaking the primary key.
    auto insert = connection.prepare(
        QStringLiteral("INSERT OR IGNORE INTO temp.cache_id_set (id) VALUES (?)"));
    for (const QString &id : ids) {
        insert.reset();
        insert.bind(1, id);
        while (insert.step()) {
        }
    }
}

TemporaryIdSet::~TemporaryIdSet()
{
    // An exception leaving a destructor would end the program.
    try {
        m_connection.exec(QStringLiteral("DELETE FROM temp.cache_id_set"));
    } catch (...) {
        // A failed transaction rolls the rows back anyway.
    }
}

} // namespace quillora
