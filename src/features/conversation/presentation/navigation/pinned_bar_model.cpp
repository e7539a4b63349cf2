/*
 * Shows one pin at a time and steps through the list from the last entry to the first. The shown
 * pin is remembered by id, not by position, and index looks it up anew on each call; title,
 * preview, ticks and actions all build on that lookup, so a replaced list needs no extra repair.
 */
#include "features/conversation/presentation/navigation/pinned_bar_model.h"

#include <algorithm>

namespace quillora {

int pinnedTickSegments(int count)
{
    return count < 2 ? 1 : std::min(count, 5);
}

int pinnedActiveSegment(int count, int index)
{
    if (count < 2)
        return 0;
    if (count <= 5)
        return index;
    // Spreads the positions over segments 0 to 4 with integer division: of 9 pins, index 0 gives
    // 0, index 3 gives 12 / 8 = 1, and index 8 gives 4.
    return index * 4 / (count - 1);
}

void PinnedBarModel::setPins(QList<PinnedMessage> pins)
{
    // The sizes are compared first because std::equal reads as many items from m_pins as `pins`
    // has.
    const bool same = pins.size() == m_pins.size()
                      && std::equal(pins.cbegin(), pins.cend(), m_pins.cbegin(),
                                    [](const PinnedMessage &a, const PinnedMessage &b) {
                                        return a.messageId == b.messageId
                                               && a.sequence == b.sequence
                                               && a.preview == b.preview;
                                    });
    if (same)
        return;
    m_pins = std::move(pins);
    emit changed();
}

void PinnedBarModel::setActions(Action onOpen, Action onUnpin)
{
    const bool couldUnpin = canUnpin();
    m_onOpen = std::move(onOpen);
    m_onUnpin = std::move(onUnpin);
    // Of the two actions, just the presence of the unpin one is visible through a property.
    if (couldUnpin != canUnpin())
        emit changed();
}

int PinnedBarModel::index() const
{
    if (m_shownId) {
        for (int i = 0; i < m_pins.size(); ++i)
            if (m_pins[i].messageId == *m_shownId)
                return i;
    }
    // Without pins this is −1, which current turns into no value.
    return int(m_pins.size()) - 1;
}

std::optional<PinnedMessage> PinnedBarModel::current() const
{
    const int at = index();
    if (at < 0)
        return std::nullopt;
    return m_pins[at];
}

QString PinnedBarModel::title() const
{
    if (count() <= 1)
        return QStringLiteral("Закреплённое сообщение");
    return QStringLiteral("Закреплённое %1 из %2").arg(index() + 1).arg(count());
}

QString PinnedBarModel::preview() const
{
    const std::optional<PinnedMessage> pin = current();
    if (!pin || pin->preview.isEmpty())
        return QStringLiteral("Сообщение");
    return pin->preview;
}

QString PinnedBarModel::accessibleName() const
{
    return title() + QStringLiteral(". ") + preview();
}

void PinnedBarModel::step()
{
    const std::optional<PinnedMessage> pin = current();
    if (!pin)
        return;
    // Taken before the call: opening may change the pins.
    const int at = index();
    const int total = count();
    if (m_onOpen)
        m_onOpen(*pin);
    if (total == 1)
        return;
    // Of three pins, 2 leads to 1, and 0 leads back to 2.
    const int next = at == 0 ? total - 1 : at - 1;
    // The open action may have shortened the list; if the next position is gone, the remembered id
    // stays as it was.
    if (next < m_pins.size())
        m_shownId = m_pins[next].messageId;
    emit changed();
}

void PinnedBarModel::unpin()
{
    if (const std::optional<PinnedMessage> pin = current(); pin && m_onUnpin)
        m_onUnpin(*pin);
}

} // namespace quillora

#include "moc_pinned_bar_model.cpp"
