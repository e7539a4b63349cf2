#pragma once
// The threads tab of a group's information screen: the group's active threads, then on demand
// its archived ones, each section read page by page from the group's threads store. The tab
// draws one list whose rows are laid out here in reading order (the empty message, the threads,
// "Показать ещё", the archive's heading, its rows or its button), so the list recycles its
// delegates and QML holds no rules. The time labels use one "now" per rebuild.

#include "core/time/clock.h"
#include "core/util/row_list_model.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimeZone>

namespace quillora {

class GroupThreadsStore;
struct ThreadSection;

struct GroupThreadsTabRow {
    // "empty", "thread", "more", "heading", "archiveEmpty", "archiveRetry", "archiveMore",
    // "archiveButton"
    QString kind;
    QString key;      // the identity key of the row's control ("" when it has none)
    QString threadId; // threads only
    QString title;    // a thread's title, or a button's label
    QString subtitle; // a thread's replies and last reply
    qint64 unread = 0;
    bool archived = false;
    bool busy = false;

    bool operator==(const GroupThreadsTabRow &) const = default;
};

class GroupThreadsTabRows : public RowListModel<GroupThreadsTabRow> {
    Q_OBJECT
public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        KeyRole,
        ThreadIdRole,
        TitleRole,
        SubtitleRole,
        UnreadRole,
        ArchivedRole,
        BusyRole,
    };
    using RowListModel::RowListModel;
    QHash<int, QByteArray> roleNames() const override;
    void show(std::vector<GroupThreadsTabRow> rows) { syncByIndex(std::move(rows)); }

protected:
    QVariant valueOf(const GroupThreadsTabRow &row, int role) const override;
};

class GroupThreadsTabViewModel : public QObject {
    Q_OBJECT
    // "loading", "error" or "list".
    Q_PROPERTY(QString body READ body NOTIFY changed)
    Q_PROPERTY(QString errorDetail READ errorDetail NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel *rows READ rows CONSTANT)

public:
    static inline const QString kGenericError = QStringLiteral("Не удалось загрузить ветки");

    GroupThreadsTabViewModel(GroupThreadsStore &store, Clock &clock,
                             QTimeZone zone = QTimeZone::systemTimeZone(),
                             QObject *parent = nullptr);
    ~GroupThreadsTabViewModel() override;

    QString body() const;
    // The failure's detail: "Проверьте соединение" for the store's generic failure, else its text.
    QString errorDetail() const;
    QAbstractItemModel *rows() { return &m_rows; }
    const std::vector<GroupThreadsTabRow> &rowList() const { return m_rows.rows(); }

    // The tab's first frame is up: the active section from its first page.
    Q_INVOKABLE void shown();
    // Pull to refresh, F5 and "Попробовать снова".
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void loadMore();
    Q_INVOKABLE void loadArchive();
    // A row's button ("more", "archiveRetry", "archiveMore", "archiveButton") pressed.
    Q_INVOKABLE void activate(int row);
    Q_INVOKABLE void dispose();

    // The texts of a thread row's subtitle.
    static QString subtitleOf(qint64 replies, std::optional<Instant> lastReplyAt, Instant now,
                              const QTimeZone &zone);

signals:
    void changed();
    void openThread(const QString &threadId);

private:
    void rebuild();

    QPointer<GroupThreadsStore> m_store;
    Clock &m_clock;
    QTimeZone m_zone;
    GroupThreadsTabRows m_rows;
    bool m_disposed = false;
};

} // namespace quillora
