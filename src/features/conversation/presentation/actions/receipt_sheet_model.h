#pragma once
// The receipt sheet of one own message in a group-like chat: who received and who read it. It
// loads the summary through the chat's timeline store, keeps a shown summary when a later load
// fails, and reloads 700 ms after the last receipt event of a burst while it is open.

#include "core/async/subscriptions.h"
#include "core/time/clock.h"
#include "features/messages/domain/receipt_summary.h"
#include "features/users/domain/workspace_user.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include <functional>
#include <optional>

namespace quillora {

class TimelineStore;

class ReceiptSheetModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    // "loading" (no summary yet), "error" (none and a failure), "aggregate" or "details".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    // The danger line: the failure alone, or under a summary after a later load failed.
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // [{label, value, read}]: "Доставлено" and "Прочитано" with "n из m".
    Q_PROPERTY(QVariantList lines READ lines NOTIFY changed)
    // [{heading, people: [{name, state, read}]}].
    Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)

public:
    using UserOf = std::function<std::optional<WorkspaceUser>(const QString &userId)>;

    ReceiptSheetModel(QString messageId, TimelineStore &timeline, Clock &clock, UserOf userOf,
                      QObject *parent = nullptr);
    ~ReceiptSheetModel() override;

    // Notes the version seen, follows the store and loads.
    void start();
    // The sheet closed: the pause ends, the store is no longer followed, a late answer is dropped.
    void dispose();

    QCoro::Task<> load();

    QString title() const { return QStringLiteral("Кто прочитал"); }
    QString state() const;
    QString errorText() const;
    QVariantList lines() const;
    QVariantList sections() const;
    const std::optional<ReceiptSummary> &summary() const { return m_summary; }
    bool loading() const { return m_loading; }
    int loads() const { return m_loads; }

    // Details split by state in input order: "Прочитали", "Получили", "Ещё не видели", each only
    // when not empty.
    struct Section {
        QString label;
        QList<ReceiptDetail> people;
    };
    static QList<Section> sectioned(const QList<ReceiptDetail> &details);

    static QUrl source();

signals:
    void changed();

private:
    void onTimeline();

    QString m_messageId;
    QPointer<TimelineStore> m_timeline;
    Clock &m_clock;
    UserOf m_userOf;
    std::optional<ReceiptSummary> m_summary;
    std::optional<QString> m_error;
    bool m_loading = true;
    int m_seenVersion = 0;
    int m_loads = 0;
    Timer m_pause;
    Subscriptions m_listener;
    bool m_disposed = false;
};

} // namespace quillora
