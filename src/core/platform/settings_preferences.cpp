/*
 * Keeps preferences in an INI file, with a map in memory that answers the reads. A worker loads
 * the file once and queues the result back to finishLoad(), which opens the gate that every
 * operation awaits in ready(). A write changes the map at once and joins a batch; sendBatch()
 * hands the batch to the worker, and the callers resume when it has been applied to the file.
 * Values are stored as text with a type tag, because an INI file does not keep their types.
 */
#include "core/platform/settings_preferences.h"

#include "core/json/json.h"
#include "core/platform/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>
#include <QSettings>

Q_LOGGING_CATEGORY(lcPreferences, "quillora.platform.preferences")

namespace quillora {

namespace {

// QSettings reads '/' and '\' in a key as group separators and folds repeated ones; escaping
// them (and the escape character) keeps every key exactly as given.
QString encodeKey(const QString &key)
{
    // For example "a/b%" becomes "a%2Fb%25".
    QString out;
    out.reserve(key.size());
    for (const QChar c : key) {
        if (c == u'%')
            out += QStringLiteral("%25");
        else if (c == u'/')
            out += QStringLiteral("%2F");
        else if (c == u'\\')
            out += QStringLiteral("%5C");
        else
            out += c;
    }
    return out;
}

// Undoes encodeKey() in a single pass. "%252F" gives "%2F" and not "/", because the index skips
// the whole escape and the output is not scanned again. A '%' that starts none of the three
// escapes is kept as it is.
QString decodeKey(const QString &stored)
{
    QString out;
    out.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        // Two more characters must follow the '%'; a shorter tail is copied literally.
        if (stored[i] == u'%' && i + 2 < stored.size()) {
            const QStringView code = QStringView(stored).mid(i + 1, 2);
            if (code.compare(u"25", Qt::CaseInsensitive) == 0) {
                out += u'%';
                i += 2;
                continue;
            }
            if (code.compare(u"2F", Qt::CaseInsensitive) == 0) {
                out += u'/';
                i += 2;
                continue;
            }
            if (code.compare(u"5C", Qt::CaseInsensitive) == 0) {
                out += u'\\';
                i += 2;
                continue;
            }
        }
        out += stored[i];
    }
    return out;
}

// Joins several lambdas into one visitor, so std::visit picks the one matching the alternative
// held.
template<class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template<class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Writes the type tag, a colon and the payload, the format decodeValue() reads; change both
// together. The tag also protects texts that look like other types: the text "int:5" is stored as
// "string:int:5" and comes back as text.
QString encodeValue(const PreferenceValue &value)
{
    return std::visit(
        Overloaded{
            [](const QString &text) { return QStringLiteral("string:") + text; },
            [](bool flag) { return QString::fromLatin1(flag ? "bool:true" : "bool:false"); },
            [](qint64 number) { return QStringLiteral("int:") + QString::number(number); },
            [](double number) {
                // The shortest digits that still read back as the same double: 0.1 is stored as
                // "double:0.1".
                return QStringLiteral("double:")
                       + QString::number(number, 'g', QLocale::FloatingPointShortest);
            },
            [](const QStringList &list) {
                // A JSON array keeps the item boundaries even when items contain commas or quotes,
                // and an empty list stays a list, "list:[]".
                Json array = Json::array();
                for (const QString &item : list)
                    array.push_back(toStd(item));
                return QStringLiteral("list:") + toQString(writeCompact(array));
            },
        },
        value);
}

// None means a known tag with a payload that does not fit it; load() then skips the entry. Text
// without a known tag is accepted as a plain string.
std::optional<PreferenceValue> decodeValue(const QVariant &stored)
{
    // A list written by hand ("a, b") comes back from QSettings as a string list.
    if (stored.typeId() == QMetaType::QStringList)
        return PreferenceValue(stored.toStringList());
    const QString text = stored.toString();
    // Only the first colon separates the tag, so "string:a:b" gives "a:b".
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        return PreferenceValue(text);
    const QStringView tag = QStringView(text).left(colon);
    const QString payload = text.mid(colon + 1);
    if (tag == u"string")
        return PreferenceValue(payload);
    if (tag == u"bool") {
        if (payload == u"true")
            return PreferenceValue(true);
        if (payload == u"false")
            return PreferenceValue(false);
        // Anything but the two exact words, such as "bool:yes", is unreadable and does not fall
        // back to text.
        return std::nullopt;
    }
    if (tag == u"int") {
        bool ok = false;
        const qint64 number = payload.toLongLong(&ok);
        return ok ? std::optional<PreferenceValue>(number) : std::nullopt;
    }
    if (tag == u"double") {
        bool ok = false;
        const double number = payload.toDouble(&ok);
        return ok ? std::optional<PreferenceValue>(number) : std::nullopt;
    }
    if (tag == u"list") {
        try {
            const Json array = parseJson(payload.toUtf8());
            if (!array.is_array())
                return std::nullopt;
            QStringList list;
            for (const Json &item : array) {
                // A single item that is not a string rejects the whole list.
                if (!item.is_string())
                    return std::nullopt;
                list.append(toQString(item.get<std::string>()));
            }
            return PreferenceValue(list);
        } catch (const FormatException &) {
            return std::nullopt;
        }
    }
    // An unknown tag is taken as part of the text: "note:milk" is returned whole, prefix included.
    return PreferenceValue(text);
}

} // namespace

namespace detail {

// All file access; used only by the jobs of the store's worker, one at a time.
class SettingsFile {
public:
    explicit SettingsFile(QString path) : m_path(std::move(path)) {}

    // Fills `values` and returns none on success, or the error text. Only a folder that cannot be
    // created or a file that cannot be accessed fails the load; a malformed file or an unreadable
    // value is logged and the rest is kept.
    std::optional<QString> load(std::map<QString, PreferenceValue> &values)
    {
        const QFileInfo info(m_path);
        if (!QDir().mkpath(info.absolutePath()))
            return QStringLiteral("cannot create the preferences folder %1").arg(info.absolutePath());
        QSettings settings(m_path, QSettings::IniFormat);
        const QStringList keys = settings.allKeys();
        if (settings.status() == QSettings::AccessError)
            return QStringLiteral("cannot read the preferences file %1").arg(m_path);
        if (settings.status() == QSettings::FormatError)
            qCWarning(lcPreferences, "preferences file %s is malformed; keeping what was readable",
                      qPrintable(m_path));
        for (const QString &stored : keys) {
            const QString key = decodeKey(stored);
            // emplace keeps the first entry if two stored keys decode to the same key.
            if (auto value = decodeValue(settings.value(stored)))
                values.emplace(key, std::move(*value));
            else
                qCWarning(lcPreferences, "preference %s has an unreadable value; ignored",
                          qPrintable(key));
        }
        return std::nullopt;
    }

    std::optional<QString> apply(const std::vector<PreferenceChange> &changes)
    {
        // A fresh QSettings per batch: its status records the first error it ever met.
        QSettings settings(m_path, QSettings::IniFormat);
        // Changes are applied in call order, so the last one for a key wins: a set followed by a
        // remove leaves the key absent.
        for (const PreferenceChange &change : changes) {
            if (change.value)
                settings.setValue(encodeKey(change.key), encodeValue(*change.value));
            else
                settings.remove(encodeKey(change.key));
        }
        // Forces the changes out to the file now, so that the status checked next covers the write
        // itself.
        settings.sync();
        if (settings.status() == QSettings::AccessError)
            return QStringLiteral("cannot write the preferences file %1").arg(m_path);
        return std::nullopt;
    }

private:
    QString m_path;
};

} // namespace detail

// Gives an empty path when there is no application-support folder; the constructor turns that into
// a load error.
QString SettingsPreferences::defaultFilePath(const AppPaths &paths)
{
    if (!paths.applicationSupport())
        return {};
    return QDir(*paths.applicationSupport()).filePath(QString::fromLatin1(kFileName));
}

SettingsPreferences::SettingsPreferences(QString filePath, QObject *parent)
    : QObject(parent), m_filePath(std::move(filePath))
{
    // No worker or file exists in this case. Each operation fails in ready() with this error, so
    // write() never gets as far as sendBatch(), which needs the worker.
    if (m_filePath.isEmpty()) {
        finishLoad({}, QStringLiteral("no application-support folder for the preferences file"));
        return;
    }
    // Jobs hold a raw pointer to this object, so it must outlive the worker.
    m_file = std::make_unique<detail::SettingsFile>(m_filePath);
    m_worker = std::make_unique<SerialWorker>();

    // The destructor drains the worker, so `this` outlives the posted answer.
    m_worker->post([file = m_file.get(), target = this] {
        // Built on the worker and moved into the queued call, so the two threads never share the
        // map.
        std::map<QString, PreferenceValue> values;
        std::optional<QString> error = file->load(values);
        QMetaObject::invokeMethod(
            target,
            [target, values = std::move(values), error = std::move(error)]() mutable {
                target->finishLoad(std::move(values), std::move(error));
            },
            Qt::QueuedConnection);
    });
}

SettingsPreferences::~SettingsPreferences()
{
    if (!m_worker)
        return;
    // Called directly because a sendBatch() still queued for this object would be dropped with it,
    // and the batch would be lost.
    sendBatch();
    // Runs every write still queued before the file goes.
    m_worker.reset();
    m_file.reset();
    // Calls still waiting for a load that never arrived fail as "closed" instead of hanging.
    if (!m_loaded.isCompleted())
        m_loaded.complete();
}

// Runs either directly from the constructor or as the worker's queued answer. The gate is
// completed last, so that operations resuming from ready() find the values and the error in place.
void SettingsPreferences::finishLoad(std::map<QString, PreferenceValue> values,
                                     std::optional<QString> error)
{
    m_values = std::move(values);
    m_loadError = std::move(error);
    if (m_loadError)
        qCWarning(lcPreferences, "%s", qPrintable(*m_loadError));
    m_loaded.complete();
}

// Every operation awaits this before touching m_values. It returns at once after a successful load
// and throws on each call after a failed one, so a load error is permanent for this object.
QCoro::Task<> SettingsPreferences::ready()
{
    if (!m_loaded.isCompleted()) {
        // The object can be destroyed while this is suspended, and reading m_loadError would then
        // touch freed memory.
        QPointer self(this);
        co_await m_loaded.future();
        if (!self)
            throw PreferencesException(QStringLiteral("the preferences store is closed"));
    }
    if (m_loadError)
        throw PreferencesException(*m_loadError);
}

QCoro::Task<std::optional<PreferenceValue>> SettingsPreferences::value(QString key)
{
    requirePreferenceKey(key);
    co_await ready();
    // Answered from memory, so a value just set is found even before it reaches the file.
    const auto found = m_values.find(key);
    if (found == m_values.end())
        co_return std::nullopt;
    co_return std::optional<PreferenceValue>(found->second);
}

QCoro::Task<> SettingsPreferences::setValue(QString key, PreferenceValue value)
{
    co_await write({std::move(key), std::move(value)});
}

QCoro::Task<> SettingsPreferences::remove(QString key)
{
    co_await write({std::move(key), std::nullopt});
}

QCoro::Task<QStringList> SettingsPreferences::keys()
{
    co_await ready();
    QStringList result;
    result.reserve(static_cast<qsizetype>(m_values.size()));
    // The map iterates in key order, which gives the sorted result the interface promises.
    for (const auto &entry : m_values)
        result.append(entry.first);
    co_return result;
}

// Shared path of setValue() and remove(); a change without a value means removal. The returned
// task finishes only when the batch holding the change has been applied to the file, and it throws
// if that fails.
QCoro::Task<> SettingsPreferences::write(detail::PreferenceChange change)
{
    requirePreferenceKey(change.key);
    co_await ready();
    // Memory changes before the file does, so reads see the new state at once. A later write error
    // reaches the waiting callers but does not restore the old value.
    if (change.value)
        m_values[change.key] = *change.value;
    else
        m_values.erase(change.key);

    Completer<> written;
    m_batch.push_back(std::move(change));
    m_batchWaiters.push_back(written);
    // Only the first write of a batch queues sendBatch(). Three writes made before the event loop
    // runs it therefore become one job with one sync.
    if (!m_batchPosted) {
        m_batchPosted = true;
        QMetaObject::invokeMethod(this, &SettingsPreferences::sendBatch, Qt::QueuedConnection);
    }
    // No member is used after this point, so the coroutine may resume after the store is
    // destroyed.
    co_await written.future();
}

// Moves the collected changes and their waiters into one worker job. The answer is queued on the
// application object and not on this store, so writes sent by the destructor are still answered
// while the event loop runs.
void SettingsPreferences::sendBatch()
{
    // Cleared first, so that the next write queues a new call.
    m_batchPosted = false;
    // A queued call can find nothing to send, and so can the destructor.
    if (m_batch.empty())
        return;
    // The exchange leaves both lists empty together, which keeps each waiter in the same batch as
    // its change.
    m_worker->post(
        [file = m_file.get(), changes = std::exchange(m_batch, {}),
         waiters = std::exchange(m_batchWaiters, {})]() mutable {
            std::optional<QString> error = file->apply(changes);
            // Completers belong to the UI thread; the answer goes there.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [waiters = std::move(waiters), error = std::move(error)]() mutable {
                    if (error)
                        qCWarning(lcPreferences, "%s", qPrintable(*error));
                    // The file reports one status for the whole batch, so an error fails every
                    // caller in it.
                    for (auto &waiter : waiters) {
                        if (error)
                            waiter.completeError(PreferencesException(*error));
                        else
                            waiter.complete();
                    }
                },
                Qt::QueuedConnection);
        });
}

} // namespace quillora

#include "moc_settings_preferences.cpp"
