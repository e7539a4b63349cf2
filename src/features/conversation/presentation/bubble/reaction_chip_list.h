#pragma once
// The reaction chips under one bubble as a list model (QML `ReactionChipList`) that changes in
// place: given the chips of another message (a recycled row) or new counts, it announces only
// the chips that differ, so the chips' items are kept and rebound instead of made anew for every
// message a row shows. Its rows are as many as the most chips it has shown: chips past the
// current ones are hidden (`present` false, their other values left as they were), not removed,
// so a row that goes from a message with reactions to one without and back makes no chip twice.

#include "features/conversation/presentation/bubble/reaction_counters.h"
#include "features/conversation/presentation/bubble/row_presentation.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QVariant>

namespace quillora {

class ReactionChipList : public QAbstractListModel {
    Q_OBJECT
    // The bubble's chips: a list of maps {emoji, count, own, tooltip, tappable}.
    Q_PROPERTY(QVariant chips READ chips WRITE setChips NOTIFY chipsChanged)
    // A bubble's presentation, whose chips it shows and follows: read in C++, the chips never
    // become script objects (a recycled row would make them anew for every message).
    Q_PROPERTY(quillora::RowPresentation *presentation READ presentation WRITE setPresentation
                   NOTIFY presentationChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { EmojiRole = Qt::UserRole + 1, CountRole, OwnRole, TooltipRole, TappableRole, PresentRole };

    explicit ReactionChipList(QObject *parent = nullptr);

    QVariant chips() const { return m_given; }
    void setChips(const QVariant &chips);
    RowPresentation *presentation() const { return m_presentation; }
    void setPresentation(RowPresentation *presentation);
    // The same change from chips already read (tests, C++ callers).
    void show(const QList<ReactionChip> &chips);
    QList<ReactionChip> shown() const { return m_held.mid(0, m_count); }
    // The chips shown (the rows past them are hidden).
    int count() const { return static_cast<int>(m_count); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The chips of a bubble's `reactions` value (a list of maps, as the presenter writes it).
    static QList<ReactionChip> chipsOf(const QVariant &value);

signals:
    void chipsChanged();
    void presentationChanged();
    void countChanged();

private:
    void showPresentation();

    QVariant m_given;
    QPointer<RowPresentation> m_presentation;
    QMetaObject::Connection m_following;
    // One per row: the chip shown there, or the one it last showed while it is hidden.
    QList<ReactionChip> m_held;
    qsizetype m_count = 0;
};

} // namespace quillora
