#pragma once
// The on-screen face of a group invite link: what the offer card shows for each phase of the
// application's chat invite inbox (badge, title, text, main button and its key, the dismiss
// button, the workspaces to choose from), and the actions the phase allows. Nothing is on
// screen while the inbox is idle or hidden, so the window underneath takes input.
//
// The inbox accepts only on the person's word: besides the phases of the card's table it has a
// `ready` phase, in which the card asks to join ("Вступить").

#include "core/util/row_list_model.h"

#include <QColor>
#include <QObject>
#include <QPointer>

#include <optional>

namespace quillora {

class ChatInviteInbox;

// One workspace the group can live in, as its row shows it.
struct ChatInviteHomeRow {
    QString id;
    QString label;   // the trimmed name, or "Рабочее пространство"
    QString initial; // the first grapheme of the trimmed name upper-cased, or "?"
    QColor color;    // the workspace's identity colour

    bool operator==(const ChatInviteHomeRow &) const = default;
};
ChatInviteHomeRow chatInviteHomeRow(const QString &workspaceId, const QString &name);

class ChatInviteHomesModel : public RowListModel<ChatInviteHomeRow> {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, LabelRole, InitialRole, ColorRole };
    using RowListModel::RowListModel;
    QHash<int, QByteArray> roleNames() const override;
    void show(std::vector<ChatInviteHomeRow> rows)
    {
        syncByKey(std::move(rows), [](const ChatInviteHomeRow &row) { return row.id; });
    }

protected:
    QVariant valueOf(const ChatInviteHomeRow &row, int role) const override;
};

class ChatInviteOfferModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool shown READ isShown NOTIFY changed)
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(int badgeIcon READ badgeIcon NOTIFY changed)
    Q_PROPERTY(bool badgeMuted READ badgeMuted NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QString mainLabel READ mainLabel NOTIFY changed)
    Q_PROPERTY(QString mainKey READ mainKey NOTIFY changed)
    Q_PROPERTY(QString dismissLabel READ dismissLabel NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel *homes READ homes CONSTANT)

public:
    static constexpr int kPeopleGlyph = 0xE1A4;    // users
    static constexpr int kWorkspaceGlyph = 0xE290; // building-2
    static constexpr int kBrokenLinkGlyph = 0xE104; // link-2-off
    static constexpr int kAlertGlyph = 0xE077;     // circle-alert

    explicit ChatInviteOfferModel(ChatInviteInbox *inbox, QObject *parent = nullptr);

    // The failed phase's text: the inbox's error, or "Попробуйте ещё раз." without one.
    static QString failureText(const std::optional<QString> &error);

    bool isShown() const;
    QString phase() const;
    int badgeIcon() const;
    bool badgeMuted() const;
    QString title() const;
    QString text() const;
    QString mainLabel() const;
    QString mainKey() const;
    QString dismissLabel() const;
    QAbstractItemModel *homes() { return &m_homes; }
    const ChatInviteHomesModel &homesModel() const { return m_homes; }

    Q_INVOKABLE void pressMain();
    // "Не сейчас", "Отмена" or "Закрыть" (Escape): what the phase's dismiss does, if it has one.
    Q_INVOKABLE void pressDismiss();
    Q_INVOKABLE void chooseHome(const QString &workspaceId);

signals:
    void changed();

private:
    void follow();

    QPointer<ChatInviteInbox> m_inbox;
    ChatInviteHomesModel m_homes;
};

} // namespace quillora
