#pragma once
// The summary the server writes for one recorded session: a recap, decisions, agreements and
// open questions, or the state of its preparation.
//
// Loads are fenced by a generation, so only the newest one changes the panel. A pending summary
// (version 1) is asked for again 15 s after each answer; a change announced by the store (this
// session's summary, or any blanket refresh) loads at once. Every load first cancels the waiting
// timer, so at most one is ever armed. A summary the store dropped because it was cleared (a
// workspace switch) reads as a failed load, not as an expired session.

#include "core/json/json.h"
#include "core/time/clock.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

#include <exception>
#include <optional>

namespace quillora {

class GazeboStore;

namespace recording_summary_texts {
inline const QString kPending = QStringLiteral("Итоги готовятся…");
inline const QString kEmpty = QStringLiteral("В этой записи нет речи для итогов.");
inline const QString kFailed = QStringLiteral("Не удалось подготовить итоги записи.");
inline const QString kUnavailable = QStringLiteral("Итоги этой записи пока недоступны.");
inline const QString kLoadFailed = QStringLiteral("Не удалось загрузить итоги записи.");
} // namespace recording_summary_texts

struct RecordingSummarySection {
    QString heading;
    QStringList texts; // as written, untrimmed
    bool operator==(const RecordingSummarySection &) const = default;
};

// What the panel shows for a summary (or none) and an error text (or none): the sections with
// texts, and the one centred line shown when there are none.
struct RecordingSummaryView {
    QList<RecordingSummarySection> sections;
    QString message;
    bool operator==(const RecordingSummaryView &) const = default;
};
RecordingSummaryView recordingSummaryView(const std::optional<Json> &summary,
                                          const std::optional<QString> &errorText);
// The text of a failed summary load.
QString recordingSummaryErrorText(const std::exception_ptr &error);
// Whether the summary is a pending version-1 summary (one that reloads by itself).
bool recordingSummaryPending(const std::optional<Json> &summary);

class RecordingSummaryModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool showSpinner READ showSpinner NOTIFY changed)
    Q_PROPERTY(QVariantList sections READ sectionsValue NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString sessionId READ sessionId CONSTANT)

public:
    static constexpr Duration kPendingReload = std::chrono::seconds(15);

    // Subscribes to the store's updates for the session and loads once.
    RecordingSummaryModel(GazeboStore &store, QString gazeboId, QString sessionId, Clock &clock,
                          QObject *parent = nullptr);
    ~RecordingSummaryModel() override;

    bool loading() const { return m_loading; }
    bool showSpinner() const { return m_loading && !m_summary && !m_error; }
    const RecordingSummaryView &view() const { return m_view; }
    QVariantList sectionsValue() const;
    QString message() const { return m_view.message; }
    const QString &sessionId() const { return m_sessionId; }
    const std::optional<Json> &summary() const { return m_summary; }
    bool reloadArmed() const { return m_reload.isActive(); }

    // "Обновить".
    Q_INVOKABLE void refresh();
    QCoro::Task<> load();
    // The panel went: nothing running changes it, the timer and the subscription end.
    Q_INVOKABLE void dispose();

signals:
    void changed();

private:
    void rebuild();

    QPointer<GazeboStore> m_store;
    QString m_gazeboId;
    QString m_sessionId;
    Clock &m_clock;
    QMetaObject::Connection m_updates;
    Timer m_reload;
    quint64 m_generation = 0;
    bool m_loading = true;
    bool m_disposed = false;
    std::optional<QString> m_error;
    std::optional<Json> m_summary;
    RecordingSummaryView m_view;
};

} // namespace quillora
