#pragma once
// The home's sections as the rail and the bottom bar offer them: one table of the four sections
// with their glyph and label (settings is added by each control itself), which buttons and tabs
// each control shows, the badge each rail button carries and where the bottom bar's sliding
// pill rests.

#include "features/home/presentation/home_enums.h"

#include <QList>
#include <QString>

namespace quillora {

struct SectionEntry {
    RailItem section = RailItem::chats;
    int glyph = 0;
    QString label;

    bool operator==(const SectionEntry &) const = default;
};

// chats, threads, calls, bots: the table both controls read.
const QList<SectionEntry> &sectionTable();
// The settings entry both controls add: the rail at its foot, the bottom bar as its last tab.
SectionEntry settingsEntry();
// The rail's section buttons: the table, without bots unless it is shown.
QList<SectionEntry> railEntries(bool showBots);
// The bottom bar's tabs: the table without bots, then settings. Never bots.
QList<SectionEntry> bottomBarEntries();
// The tab of `section`, or −1 when the bar has none (bots).
int bottomBarIndexOf(RailItem section);

// The counters the rail's badges come from.
struct RailCounters {
    qint64 chatsUnread = 0;
    qint64 chatsMentions = 0;
    qint64 threadsUnread = 0;
    qint64 threadsMentions = 0;
};
// The badge of a rail button: its count (0 for none) and whether it is drawn in the danger
// colour (a mention among them). Calls and bots never carry one.
struct RailBadge {
    int count = 0;
    bool highlighted = false;

    bool operator==(const RailBadge &) const = default;
};
RailBadge railBadgeFor(RailItem section, const RailCounters &counters);

// The sliding pill's horizontal alignment for `count` tabs with `index` selected: −1 is the
// left end, +1 the right end; an index outside the tabs (−1) rests on the first.
double slidingSelectionAlignment(int count, int index);

} // namespace quillora
