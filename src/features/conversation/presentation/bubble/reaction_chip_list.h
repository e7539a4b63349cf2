#pragma once
// The reaction chips under one bubble as a list model (QML `ReactionChipList`) that changes in
// place: given the chips of another message (a recycled row) or new counts, it announces only
// the chips that differ and adds or removes the ones past the shorter list, so the chips' items
// are kept and rebound instead of made anew for every message a row shows.

#include "features/conversation/presentation/bubble/reaction_counters.h"

#include <QAbstractListModel>
#include <QList>
#include <QVariant>

namespace quillora {

class ReactionChipList : public QAbstractListModel {
    Q_OBJECT
    // The bubble's chips: a list of maps {emoji, count, own, tooltip, tappable}.
    Q_PROPERTY(QVariant chips READ chips WRITE setChips NOTIFY chipsChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { EmojiRole = Qt::UserRole + 1, CountRole, OwnRole, TooltipRole, TappableRole };

    explicit ReactionChipList(QObject *parent = nullptr);

    QVariant chips() const { return m_given; }
    void setChips(const QVariant &chips);
    // The same change from chips already read (tests, C++ callers).
    void show(const QList<ReactionChip> &chips);
    const QList<ReactionChip> &shown() const { return m_chips; }
    int count() const { return static_cast<int>(m_chips.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The chips of a bubble's `reactions` value (a list of maps, as the presenter writes it).
    static QList<ReactionChip> chipsOf(const QVariant &value);

signals:
    void chipsChanged();
    void countChanged();

private:
    QVariant m_given;
    QList<ReactionChip> m_chips;
};

} // namespace quillora
