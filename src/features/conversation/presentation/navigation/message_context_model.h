#pragma once
// The message-context screen's model: one message amid its neighbours, read from a
// MessageContextStore that the model owns from its making and ends with itself (a second end
// of the store by the opener is harmless). Rows run oldest at the top: the older edge item when
// an older cursor exists, the older messages, the anchor, the newer messages, the newer edge
// item. The list opens with the anchor at the top under the bar. Bubbles here are read-only:
// no callbacks and the fixed reaction choices.

#include "features/messages/data/message_context_store.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <memory>
#include <optional>
#include <vector>

namespace quillora {

class Clock;
class MessageContextStore;
class TextMeasurer;
class UserDirectoryStore;
struct Message;

// The anchored split of the store's messages (sorted by message order): `older` newest first,
// `newer` from the anchor on; an anchor that is not there makes every message newer.
struct MessageContextSplit {
    QList<int> older; // indexes into the messages, newest first
    QList<int> newer; // from the anchor on
};
MessageContextSplit splitAroundAnchor(const QList<Message> &messages, const QString &anchorId);

inline constexpr double kContextPagingReach = 200; // px from either end

class MessageContextModel;
struct ModalRequest;
// What the overlay service shows for the screen over `model`: a full page (over the detail
// pane when `inPane`), or, for the home's search results, a dialog with 24 px around it.
ModalRequest messageContextScreenRequest(MessageContextModel *model, bool inPane, bool dialog);

class MessageContextModel : public QAbstractListModel {
    Q_OBJECT
    // "loading", "ready", "unavailable" or "failed".
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(QString failureText READ failureText NOTIFY changed)
    // The row of the anchor message (or of the first newer item) in the list.
    Q_PROPERTY(int anchorRow READ anchorRow NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
public:
    enum Role { KindRole = Qt::UserRole + 1, MessageIdRole, MineRole, LoadingRole, BubbleRole };

    static const QStringList &reactionChoices();

    MessageContextModel(Clock &clock, MessageContextStore *store, QString selfId,
                        UserDirectoryStore *directory, bool showsSenders,
                        QObject *parent = nullptr);
    ~MessageContextModel() override;

    // Ends the store; a second call does nothing.
    void dispose();
    // Calls `load` on the store (the screen's making).
    Q_INVOKABLE void start();
    Q_INVOKABLE void retry();
    // The list's scroll position: room above and below the viewport, in px.
    Q_INVOKABLE void scrolled(double above, double below);

    QString phase() const;
    QString failureText() const;
    int anchorRow() const { return m_anchorRow; }
    int count() const { return static_cast<int>(m_rows.size()); }
    MessageContextStore *store() const { return m_store; }
    bool showsSenders() const { return m_showsSenders; }
    void setTimeZone(const QTimeZone &zone) { m_zone = zone; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void changed();

private:
    struct Row {
        enum class Kind { olderEdge, message, newerEdge } kind = Kind::message;
        QString messageId;
        int index = -1; // into the store's messages
        bool loading = false;
        bool operator==(const Row &other) const = default;
    };
    void rebuild();
    void apply(std::vector<Row> next);
    QString senderLabelOf(const Message &message) const;

    Clock &m_clock;
    QPointer<MessageContextStore> m_store;
    QString m_selfId;
    QPointer<UserDirectoryStore> m_directory;
    bool m_showsSenders = false;
    std::vector<Row> m_rows;
    int m_anchorRow = 0;
    QTimeZone m_zone = QTimeZone::systemTimeZone();
    std::unique_ptr<TextMeasurer> m_measurer;
    bool m_disposed = false;
};

} // namespace quillora
