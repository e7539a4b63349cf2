/*
 * Builds the button lists of the rail and the bottom bar from one static table, so order, glyphs
 * and labels agree in both. The rail filters out bots on request, while the bottom bar always
 * drops them and appends settings. Tab indexes are positions in that filtered list, not in the
 * table, and the pill's alignment is computed from such an index.
 */
#include "features/home/presentation/home_sections.h"

#include <algorithm>
#include <limits>

namespace quillora {

namespace {

// Lucide code points.
constexpr int kChatsGlyph = 0xE565;
constexpr int kThreadsGlyph = 0xE40D;
constexpr int kCallsGlyph = 0xE55A;
constexpr int kBotsGlyph = 0xE1BB;
constexpr int kSettingsGlyph = 0xE154;

// Negative counts become 0 and counts beyond int stop at its maximum, where a plain cast could
// change the value.
int clampedCount(qint64 count)
{
    return static_cast<int>(std::clamp<qint64>(count, 0, std::numeric_limits<int>::max()));
}

} // namespace

const QList<SectionEntry> &sectionTable()
{
    static const QList<SectionEntry> table = {
        {RailItem::chats, kChatsGlyph, railLabel(RailItem::chats)},
        {RailItem::threads, kThreadsGlyph, railLabel(RailItem::threads)},
        {RailItem::calls, kCallsGlyph, railLabel(RailItem::calls)},
        {RailItem::bots, kBotsGlyph, railLabel(RailItem::bots)},
    };
    return table;
}

SectionEntry settingsEntry()
{
    return {RailItem::settings, kSettingsGlyph, railLabel(RailItem::settings)};
}

QList<SectionEntry> railEntries(bool showBots)
{
    QList<SectionEntry> entries;
    for (const SectionEntry &entry : sectionTable()) {
        if (entry.section != RailItem::bots || showBots)
            entries << entry;
    }
    return entries;
}

QList<SectionEntry> bottomBarEntries()
{
    QList<SectionEntry> entries;
    for (const SectionEntry &entry : sectionTable()) {
        if (entry.section != RailItem::bots)
            entries << entry;
    }
    entries << settingsEntry();
    return entries;
}

int bottomBarIndexOf(RailItem section)
{
    const QList<SectionEntry> entries = bottomBarEntries();
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i].section == section)
            return i;
    }
    return -1;
}

RailBadge railBadgeFor(RailItem section, const RailCounters &counters)
{
    switch (section) {
    case RailItem::chats:
        return {clampedCount(counters.chatsUnread), counters.chatsMentions > 0};
    case RailItem::threads:
        return {clampedCount(counters.threadsUnread), counters.threadsMentions > 0};
    case RailItem::calls:
    case RailItem::bots:
    case RailItem::settings:
        break;
    }
    return {};
}

// With four tabs, index 0 gives −1, index 1 gives 2/3 − 1 ≈ −0.33 and index 3 gives 1. One tab or
// none gives 0, which also avoids dividing by zero.
double slidingSelectionAlignment(int count, int index)
{
    if (count <= 1)
        return 0.0;
    const int clamped = std::clamp(index, 0, count - 1);
    return clamped * 2.0 / (count - 1) - 1.0;
}

} // namespace quillora
