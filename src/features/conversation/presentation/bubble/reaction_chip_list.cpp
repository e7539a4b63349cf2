#include "features/conversation/presentation/bubble/reaction_chip_list.h"

#include <algorithm>

namespace quillora {

ReactionChipList::ReactionChipList(QObject *parent)
    : QAbstractListModel(parent)
{
}

QList<ReactionChip> ReactionChipList::chipsOf(const QVariant &value)
{
    QList<ReactionChip> chips;
    const QVariantList list = value.toList();
    chips.reserve(list.size());
    for (const QVariant &entry : list) {
        const QVariantMap map = entry.toMap();
        ReactionChip chip;
        chip.emoji = map.value(QStringLiteral("emoji")).toString();
        chip.count = map.value(QStringLiteral("count")).toLongLong();
        chip.own = map.value(QStringLiteral("own")).toBool();
        chip.tooltip = map.value(QStringLiteral("tooltip")).toString();
        chip.tappable = map.value(QStringLiteral("tappable")).toBool();
        chips.append(chip);
    }
    return chips;
}

void ReactionChipList::setChips(const QVariant &chips)
{
    m_given = chips;
    show(chipsOf(chips));
    emit chipsChanged();
}

void ReactionChipList::show(const QList<ReactionChip> &chips)
{
    const qsizetype before = m_chips.size();
    const qsizetype kept = std::min(before, chips.size());
    // The chips both lists have are rebound where they differ, one announcement per run of
    // changed chips.
    qsizetype runStart = -1;
    for (qsizetype i = 0; i <= kept; ++i) {
        const bool changed = i < kept && !(m_chips[i] == chips[i]);
        if (changed) {
            m_chips[i] = chips[i];
            if (runStart < 0)
                runStart = i;
        } else if (runStart >= 0) {
            emit dataChanged(index(int(runStart)), index(int(i - 1)));
            runStart = -1;
        }
    }
    if (chips.size() > before) {
        beginInsertRows({}, int(before), int(chips.size() - 1));
        for (qsizetype i = before; i < chips.size(); ++i)
            m_chips.append(chips[i]);
        endInsertRows();
    } else if (chips.size() < before) {
        beginRemoveRows({}, int(chips.size()), int(before - 1));
        m_chips.resize(chips.size());
        endRemoveRows();
    }
    if (m_chips.size() != before)
        emit countChanged();
}

int ReactionChipList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_chips.size());
}

QVariant ReactionChipList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_chips.size())
        return {};
    const ReactionChip &chip = m_chips[index.row()];
    switch (role) {
    case EmojiRole:
        return chip.emoji;
    case CountRole:
        return chip.count;
    case OwnRole:
        return chip.own;
    case TooltipRole:
        return chip.tooltip;
    case TappableRole:
        return chip.tappable;
    default:
        return {};
    }
}

QHash<int, QByteArray> ReactionChipList::roleNames() const
{
    return {{EmojiRole, "emoji"},
            {CountRole, "count"},
            {OwnRole, "own"},
            {TooltipRole, "tooltip"},
            {TappableRole, "tappable"}};
}

} // namespace quillora

#include "moc_reaction_chip_list.cpp"
