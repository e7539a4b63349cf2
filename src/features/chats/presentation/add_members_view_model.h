#pragma once
// The add-members dialog: colleagues and bots to pick (a search over their names, the bots
// first, at most 100 picks, chips in picking order that keep picks the search hides), or, in a
// private group, the group's guest invites on a second side. It sends nothing: it closes with
// the selection (`selection()`), split into people and bots by the bot candidates' ids.
// AddMembersDialog.qml lays it out.

#include "core/util/ordered_set.h"
#include "features/bots/domain/bot_record.h"
#include "features/users/domain/workspace_user.h"

#include <QAbstractListModel>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <vector>

namespace quillora {

inline constexpr int kAddMembersPickLimit = 100;

// What the dialog closes with.
struct AddParticipantsSelection {
    QStringList memberIds;
    QStringList botIds;
    bool isEmpty() const { return memberIds.isEmpty() && botIds.isEmpty(); }
    QVariantMap toVariant() const;
    // From the dialog's answer; empty for anything else.
    static AddParticipantsSelection fromVariant(const QVariant &value);
    bool operator==(const AddParticipantsSelection &) const = default;
};

// The candidates as rows: the shown bots, then the shown people.
class AddMembersCandidatesModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        BotRole,
        TitleRole,
        SubtitleRole,    // a bot's "N разрешений"
        InitialsRole,
        AvatarColorRole,
        PresenceRole,    // by name
        PickedRole,
        EnabledRole,
        SectionRole,     // "Боты" or "Люди"
    };
    Q_ENUM(Role)

    struct Candidate {
        QString id;
        bool bot = false;
        QString title;
        QString lowerTitle;
        QString subtitle;
        QString initials;
        QColor color;
        QString presence;
    };

    explicit AddMembersCandidatesModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setCandidates(std::vector<Candidate> candidates);
    const std::vector<Candidate> &candidates() const { return m_candidates; }
    // Shows the candidates at these positions.
    void show(std::vector<int> shown);
    const std::vector<int> &shown() const { return m_shown; }
    // Picked and enabled flags of every row changed.
    void refreshFlags(const OrderedSet<QString> *picked);

private:
    std::vector<Candidate> m_candidates;
    std::vector<int> m_shown;
    const OrderedSet<QString> *m_picked = nullptr;
};

class AddMembersViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    Q_PROPERTY(bool bothSources READ bothSources CONSTANT)
    Q_PROPERTY(bool guests READ guests WRITE setGuests NOTIFY changed)
    Q_PROPERTY(bool mayAddColleagues READ mayAddColleagues CONSTANT)
    Q_PROPERTY(QObject *guestPanel READ guestPanel CONSTANT)
    Q_PROPERTY(QObject *candidates READ candidatesObject CONSTANT)
    Q_PROPERTY(bool nothingToAdd READ nothingToAdd NOTIFY changed)
    // [{"id", "label"}] in picking order.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)
    Q_PROPERTY(int pickedCount READ pickedCount NOTIFY changed)
    Q_PROPERTY(QString pickedText READ pickedText NOTIFY changed)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY changed)

public:
    // `guestPanel` (a GuestInvitesViewModel, may be null: no guests side) becomes the
    // dialog's child.
    AddMembersViewModel(std::vector<WorkspaceUser> colleagues, std::vector<BotRecord> bots,
                        bool mayAddColleagues, QObject *guestPanel, QObject *parent = nullptr);

    const QString &query() const { return m_query; }
    void setQuery(const QString &query);
    bool bothSources() const { return m_mayAddColleagues && m_guestPanel; }
    bool guests() const { return m_guests; }
    void setGuests(bool guests);
    bool mayAddColleagues() const { return m_mayAddColleagues; }
    QObject *guestPanel() const { return m_guestPanel; }
    AddMembersCandidatesModel *candidates() const { return m_model; }
    QObject *candidatesObject() const { return m_model; }
    bool nothingToAdd() const { return m_model->rowCount() == 0; }
    QVariantList chips() const;
    int pickedCount() const { return int(m_picked.size()); }
    QString pickedText() const;
    bool canAdd() const { return !m_picked.isEmpty(); }
    bool isPicked(const QString &id) const { return m_picked.contains(id); }
    // A picked row, or any row while fewer than 100 are picked.
    bool isEnabled(const QString &id) const;
    // The shown ids, bots first.
    QStringList shownIds() const;

    Q_INVOKABLE void toggle(const QString &id);
    // {"memberIds", "botIds"}.
    Q_INVOKABLE QVariantMap selection() const;
    AddParticipantsSelection selectionValue() const;
    Q_INVOKABLE QString pickedLabel(const QString &id) const;

signals:
    void changed();

private:
    void refilter();

    std::vector<WorkspaceUser> m_colleagues;
    std::vector<BotRecord> m_bots;
    QSet<QString> m_botIds;
    QHash<QString, QString> m_labels;
    bool m_mayAddColleagues = false;
    QPointer<QObject> m_guestPanel;
    bool m_guests = false;
    QString m_query;
    OrderedSet<QString> m_picked;
    AddMembersCandidatesModel *m_model;
};

} // namespace quillora
