/*
 * Turns each new set of chips into the smallest row announcements that bring a view up to date.
 * Both sources, a list of maps and a followed presentation, end in the same update step, the one
 * place that writes the held chips and the shown count. A presentation is read once when set and
 * again at each change of its reactions. The held rows only grow, and the count says how many of
 * them, from the first, are present.
 */
#include "features/conversation/presentation/bubble/reaction_chip_list.h"

#include <algorithm>

namespace quillora {

ReactionChipList::ReactionChipList(QObject *parent)
    : QAbstractListModel(parent)
{
}

// A value that is no list gives no chips. A key missing from a map leaves an empty string, 0 or
// false, and the entry still becomes a chip.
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
    // Announced on each call, even when no chip differs; the rows themselves stay quiet then.
    emit chipsChanged();
}

void ReactionChipList::setPresentation(RowPresentation *presentation)
{
    if (m_presentation == presentation)
        return;
    // The old connection goes first, otherwise the former presentation would keep refilling this
    // list.
    disconnect(m_following);
    m_presentation = presentation;
    if (presentation) {
        m_following = connect(presentation, &RowPresentation::reactionsChanged, this,
                              &ReactionChipList::showPresentation);
    }
    showPresentation();
    emit presentationChanged();
}

void ReactionChipList::showPresentation()
{
    // A null presentation, or one destroyed meanwhile, gives an empty value, which hides the rows.
    setChips(m_presentation ? QVariant(m_presentation->reactionMaps()) : QVariant());
}

void ReactionChipList::show(const QList<ReactionChip> &chips)
{
    const qsizetype shownBefore = m_count;
    const qsizetype rows = m_held.size();
    const qsizetype kept = std::min(rows, chips.size());
    // The new count first: a view reads `present` as each change is announced, and a hidden row
    // coming back must already read as shown then, or its chip stays hidden.
    m_count = chips.size();
    // The rows both have are rebound where they differ (or come out of hiding), one
    // announcement per run of such rows.
    qsizetype runStart = -1;
    // The loop goes one step past the shared rows, where `changed` is false, so a run reaching the
    // last row is announced too: with three shared rows of which 1 and 2 differ, step 3 announces
    // 1 to 2.
    for (qsizetype i = 0; i <= kept; ++i) {
        // A row from `shownBefore` on was hidden, so it counts as changed even when its old chip
        // equals the new one: its `present` value flips.
        const bool changed = i < kept && (i >= shownBefore || !(m_held[i] == chips[i]));
        if (changed) {
            m_held[i] = chips[i];
            if (runStart < 0)
                runStart = i;
        } else if (runStart >= 0) {
            emit dataChanged(index(int(runStart)), index(int(i - 1)));
            runStart = -1;
        }
    }
    // Rows past the new chips are hidden, their chips left as they were.
    if (chips.size() < shownBefore)
        emit dataChanged(index(int(chips.size())), index(int(shownBefore - 1)), {PresentRole});
    // Only chips beyond the held rows need new ones: with 3 rows held and 5 chips given, rows 3 to
    // 4 are inserted. The list must grow between the begin and end calls.
    if (chips.size() > rows) {
        beginInsertRows({}, int(rows), int(chips.size() - 1));
        for (qsizetype i = rows; i < chips.size(); ++i)
            m_held.append(chips[i]);
        endInsertRows();
    }
    if (m_count != shownBefore)
        emit countChanged();
}

int ReactionChipList::rowCount(const QModelIndex &parent) const
{
    // Hidden rows are counted too, so this can exceed `count()`.
    return parent.isValid() ? 0 : static_cast<int>(m_held.size());
}

QVariant ReactionChipList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_held.size())
        return {};
    const ReactionChip &chip = m_held[index.row()];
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
    case PresentRole:
        return index.row() < m_count;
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
            {TappableRole, "tappable"},
            {PresentRole, "present"}};
}

} // namespace quillora

#include "moc_reaction_chip_list.cpp"
