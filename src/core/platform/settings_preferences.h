#pragma once
// The product preferences store: an INI file (QSettings) in the application-support folder.
//
// The file is read once, on the store's own thread, into an in-memory copy that serves every
// read; calls made before the load has finished wait for it. Writes change the copy at once and
// go to the store's thread, where the writes of one event-loop turn are applied together and
// the file is synced; each write completes when the file has it (or throws
// PreferencesException when it could not be written). No disk I/O runs on the UI thread, except
// that the destructor waits for writes still in flight.
//
// Values keep their type in the file as tagged text ("string:...", "bool:true", "int:42",
// "double:0.5", "list:[...]"); an untagged text (written by hand) reads as a string.

#include "core/async/completer.h"
#include "core/async/serial_worker.h"
#include "core/platform/preferences.h"

#include <QObject>

#include <memory>

#include <map>
#include <vector>

namespace quillora {

class AppPaths;

namespace detail {
class SettingsFile;
struct PreferenceChange {
    QString key;
    std::optional<PreferenceValue> value; // none: remove
};
} // namespace detail

class SettingsPreferences final : public QObject, public Preferences {
    Q_OBJECT
public:
    static constexpr const char *kFileName = "preferences.ini";

    // "preferences.ini" in the application-support folder; empty when there is none.
    static QString defaultFilePath(const AppPaths &paths);

    // An empty path gives a store whose every call throws PreferencesException.
    explicit SettingsPreferences(QString filePath, QObject *parent = nullptr);
    ~SettingsPreferences() override;

    const QString &filePath() const { return m_filePath; }

    QCoro::Task<std::optional<PreferenceValue>> value(QString key) override;
    QCoro::Task<> setValue(QString key, PreferenceValue value) override;
    QCoro::Task<> remove(QString key) override;
    QCoro::Task<QStringList> keys() override;

private:
    QCoro::Task<> ready();
    QCoro::Task<> write(detail::PreferenceChange change);
    void finishLoad(std::map<QString, PreferenceValue> values, std::optional<QString> error);
    void sendBatch();

    QString m_filePath;
    // The file is touched only by the jobs of m_worker, which the destructor drains first.
    std::unique_ptr<detail::SettingsFile> m_file;
    std::unique_ptr<SerialWorker> m_worker;
    Completer<> m_loaded;
    std::optional<QString> m_loadError;
    std::map<QString, PreferenceValue> m_values;
    std::vector<detail::PreferenceChange> m_batch;
    std::vector<Completer<>> m_batchWaiters;
    bool m_batchPosted = false;
};

} // namespace quillora
