#include "features/conversation/presentation/timeline_rows_model.h"

#include "core/time/clock.h"
#include "features/messages/data/timeline_store.h"

#include <algorithm>
#include <tuple>

// How the rows follow the store change by change: the rows each change reaches are found by
// binary search over the rows' order keys, planned again from the row before them, and planned
// on until the plan meets the rows as they were; then only that stretch of the list is synced.

namespace quillora {

void TimelineRowsModel::touch(const QSet<QString> &ids)
{
    m_touched.unite(ids);
}

void TimelineRowsModel::refresh()
{
    applyFullPlan();
}

void TimelineRowsModel::follow()
{
    const int before = count();
    if (!followTouched()) {
        applyFullPlan();
        return;
    }
    m_touched.clear();
    m_replan.clear();
    if (count() != before)
        emit countChanged();
    checkFollowed();
}

void TimelineRowsModel::applyFullPlan()
{
    std::optional<Instant> editLapse;
    apply(plan(&editLapse));
    m_editLapse = editLapse;
    rememberKeys();
}

void TimelineRowsModel::rememberKeys()
{
    m_plannedKeys.clear();
    m_plannedToday.reset();
    if (!m_store)
        return;
    const TimelineOrder &order = m_store->order();
    m_plannedKeys.reserve(static_cast<qsizetype>(order.size()));
    for (const TimelineOrder::Entry &entry : order)
        m_plannedKeys.insert(entry.id, entry.key);
    m_plannedToday = MessageDayLabeler(m_clock.now(), m_zone).today();
}

namespace {

// The sender a row continues a run of: only message rows make runs.
std::optional<QString> runSenderOf(const TimelineListRow &row)
{
    return row.kind == TimelineRowKind::message ? std::optional<QString>(row.senderId)
                                                : std::nullopt;
}

bool sameRow(const TimelineListRow &a, const TimelineListRow &b)
{
    const auto fields = [](const TimelineListRow &r) {
        return std::tie(r.kind, r.key, r.messageId, r.albumIds, r.label, r.senderId, r.senderLabel,
                        r.authorName, r.initials, r.revision, r.delivery, r.receipt, r.flags,
                        r.orderKey, r.day, r.albumKey);
    };
    return fields(a) == fields(b);
}

} // namespace

int TimelineRowsModel::rowsBelow(const TimelineOrderKey &key) const
{
    int low = 0;
    int high = timelineRowCount();
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (byAge(mid).orderKey < key)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

int TimelineRowsModel::rowsUpTo(const TimelineOrderKey &key) const
{
    int low = 0;
    int high = timelineRowCount();
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (!(key < byAge(mid).orderKey))
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

bool TimelineRowsModel::followTouched()
{
    if (!m_store || !m_plannedToday || rows().empty())
        return false;
    const Instant now = m_clock.now();
    MessageDayLabeler days(now, m_zone);
    // A new day relabels the dividers; an edit offer that lapsed reaches rows nobody touched.
    if (days.today() != *m_plannedToday || (m_editLapse && now >= *m_editLapse))
        return false;
    const int total = timelineRowCount();
    QSet<QString> ids = m_touched;
    ids.unite(m_replan);
    // Past a point one plan of every row is cheaper than many small ones.
    if (ids.size() > 64 + total / 8)
        return false;

    // The rows each change reaches, by age: where the message stood, and where it stands now.
    std::vector<std::pair<int, int>> reached;
    const auto reach = [&](const TimelineOrderKey &key) {
        if (total == 0)
            return;
        const int below = rowsBelow(key);
        const int upTo = rowsUpTo(key);
        reached.emplace_back(std::clamp(below - 1, 0, total - 1), std::clamp(upTo - 1, 0, total - 1));
    };
    for (const QString &id : std::as_const(ids)) {
        const auto planned = m_plannedKeys.constFind(id);
        if (planned != m_plannedKeys.cend())
            reach(planned.value());
        if (const Message *message = m_store->messageById(id))
            reach(TimelineOrderKey::of(*message));
    }
    // The touched messages' keys as they are now.
    for (const QString &id : std::as_const(ids)) {
        if (const Message *message = m_store->messageById(id))
            m_plannedKeys.insert(id, TimelineOrderKey::of(*message));
        else
            m_plannedKeys.remove(id);
    }
    if (total == 0)
        return false;

    // Stretches closer than a few rows are planned as one.
    std::sort(reached.begin(), reached.end());
    std::vector<std::pair<int, int>> stretches;
    for (const auto &[first, last] : reached) {
        if (!stretches.empty() && first <= stretches.back().second + 4)
            stretches.back().second = std::max(stretches.back().second, last);
        else
            stretches.emplace_back(first, last);
    }
    // From the newest down, so that the ages of the stretches below stay as they were.
    for (std::size_t k = stretches.size(); k-- > 0;) {
        const int floor = k > 0 ? stretches[k - 1].second + 1 : -1;
        if (replanAround(stretches[k].first, stretches[k].second, floor, days) < 0)
            return false;
    }
    // No message left: no rows at all, not even the top of the history.
    if (timelineRowCount() == 0)
        return false;
    // The top of the history follows the store's paging.
    const std::size_t top = rows().size() - 1;
    update(top, topRow());
    return true;
}

int TimelineRowsModel::replanAround(int first, int last, int floor, MessageDayLabeler &days)
{
    const QList<Message> &messages = m_store->messages();
    const TimelineOrder &order = m_store->order();
    const int total = timelineRowCount();
    // The index in `messages` of a row's first message (a divider's: the row after it), or -1.
    const auto firstMessageOf = [&](int age) -> int {
        if (age >= total)
            return static_cast<int>(messages.size());
        if (byAge(age).kind == TimelineRowKind::day && age + 1 < total)
            ++age;
        const Row &row = byAge(age);
        const std::size_t at = order.indexOf(row.orderKey, row.messageId);
        return at < order.size() ? static_cast<int>(at) : -1;
    };
    const auto lastMessageOf = [&](const Row &row) -> int {
        const QString &id = row.albumIds.isEmpty() ? row.messageId : row.albumIds.constLast();
        const auto key = m_plannedKeys.constFind(id);
        if (key == m_plannedKeys.cend())
            return -1;
        const std::size_t at = order.indexOf(key.value(), id);
        return at < order.size() ? static_cast<int>(at) : -1;
    };

    int start = std::max(first - 1, 0);
    int end = std::min(last + 1, total - 1);
    // A divider goes with the row after it.
    while (end + 1 < total && byAge(end).kind == TimelineRowKind::day)
        ++end;
    TimelineRowPlanner planner(messages, days);
    for (int attempt = 0; attempt < 8; ++attempt) {
        while (start > 0 && byAge(start - 1).kind == TimelineRowKind::day)
            --start;
        if (start - 1 <= floor && start > 0)
            return -1;
        std::optional<TimelineRowSeed> seed;
        std::optional<QString> before;
        int from = 0;
        if (start > 0) {
            const Row &previous = byAge(start - 1);
            seed = TimelineRowSeed{previous.day, std::nullopt, previous.senderId};
            if (!previous.albumKey.isEmpty())
                seed->albumKey = previous.albumKey;
            before = runSenderOf(previous);
            from = lastMessageOf(previous) + 1;
            if (from <= 0)
                return -1;
        }
        planner.seed(seed);
        int next = end + 1; // the first row by age after the replanned ones
        int at = from;
        bool lost = false;
        while (true) {
            const int stop = firstMessageOf(next);
            if (stop < at) {
                lost = true;
                break;
            }
            for (; at < stop; ++at)
                planner.add(at);
            if (next >= total)
                break;
            // The rows from `next` on stay as they are once the plan reaches them in the state
            // they were planned in: the same day before them, the same run sender, and their
            // first message not joining an album planned here.
            const Row &previous = byAge(next - 1);
            const std::vector<TimelineRowPlan> &planned = planner.planned();
            std::optional<QString> runSender = before;
            if (!planned.empty()) {
                const TimelineRowPlan &lastPlan = planned.back();
                runSender = (lastPlan.kind == TimelineRowKind::message
                             || (lastPlan.kind == TimelineRowKind::album && lastPlan.messages.size() == 1))
                                ? std::optional<QString>(messages[lastPlan.first()].senderId)
                                : std::nullopt;
            }
            if (planner.lastDay() == previous.day && runSender == runSenderOf(previous)
                && !planner.wouldJoin(stop))
                break;
            next += byAge(next).kind == TimelineRowKind::day && next + 1 < total ? 2 : 1;
        }
        if (lost)
            return -1;
        if (planner.joinedSeed()) {
            --start; // the album began below: plan it whole
            continue;
        }
        std::vector<TimelineRowPlan> plans = planner.take();
        const std::optional<QString> after =
            next < total ? runSenderOf(byAge(next)) : std::optional<QString>();
        // The row below keeps its run flags only while the row above it stays the same kind
        // from the same sender.
        const std::optional<QString> firstRun =
            plans.empty() ? after : runSenderOf(plans.front(), messages);
        if (start > 0 && firstRun != runSenderOf(byAge(start))) {
            --start;
            continue;
        }
        Built built = build(plans, before, after);
        if (built.editLapse && (!m_editLapse || *built.editLapse < *m_editLapse))
            m_editLapse = built.editLapse;
        // By age [start, next) are rows [total - next, total - start) newest first.
        syncRangeByKey(static_cast<std::size_t>(total - next), static_cast<std::size_t>(total - start),
                       std::move(built.rows), [](const Row &row) { return row.key; });
        return start;
    }
    return -1;
}

bool TimelineRowsModel::matchesFullPlan() const
{
    const std::vector<Row> full = plan();
    if (full.size() != rows().size())
        return false;
    for (std::size_t i = 0; i < full.size(); ++i) {
        if (!sameRow(full[i], rows()[i]))
            return false;
    }
    return true;
}

namespace {

#ifdef NDEBUG
bool checkingFollow = false;
#else
bool checkingFollow = true;
#endif

} // namespace

void TimelineRowsModel::checkEveryFollow(bool on)
{
    checkingFollow = on;
}

void TimelineRowsModel::checkFollowed() const
{
    // Every followed change must leave the rows a plan of every row would give.
    if (checkingFollow && !matchesFullPlan()) {
        const std::vector<Row> full = plan();
        const auto keys = [](const std::vector<Row> &list, std::size_t from) {
            QStringList out;
            for (std::size_t i = from; i < list.size() && i < from + 12; ++i)
                out << list[i].key + u'/' + QString::number(list[i].flags, 16);
            return out.join(u' ');
        };
        for (std::size_t i = 0; i < std::max(full.size(), rows().size()); ++i) {
            if (i >= full.size() || i >= rows().size() || !sameRow(full[i], rows()[i])) {
                const std::size_t from = i > 3 ? i - 3 : 0;
                qFatal("timeline rows: from row %zu shown [%s], planned [%s]", from,
                       qPrintable(keys(rows(), from)), qPrintable(keys(full, from)));
            }
        }
    }
}

int TimelineRowsModel::rowOfMessage(const QString &rowKey) const
{
    if (rowKey == QLatin1String("top"))
        return rows().empty() ? -1 : count() - 1;
    // A divider is known by the first message of its day, and stands where it does.
    const QLatin1String dayPrefix("day:");
    const QString id = rowKey.startsWith(dayPrefix) ? rowKey.mid(dayPrefix.size()) : rowKey;
    const auto key = m_plannedKeys.constFind(id);
    if (key == m_plannedKeys.cend())
        return -1;
    const int total = timelineRowCount();
    for (int age = rowsBelow(key.value()), end = rowsUpTo(key.value()); age < end; ++age) {
        if (byAge(age).key == rowKey)
            return total - 1 - age;
    }
    return -1;
}

int TimelineRowsModel::rowShowing(const QString &id) const
{
    const int row = rowOfMessage(id);
    if (row >= 0)
        return row;
    const auto key = m_plannedKeys.constFind(id);
    if (key == m_plannedKeys.cend())
        return -1;
    // A later item of an album is shown by the album's row, the last one standing before it.
    const int total = timelineRowCount();
    for (int age = rowsUpTo(key.value()) - 1, low = rowsBelow(key.value()) - 1;
         age >= 0 && age >= low; --age) {
        if (byAge(age).albumIds.contains(id))
            return total - 1 - age;
    }
    return -1;
}

int TimelineRowsModel::nextMessageRow(int from, int direction) const
{
    const int step = direction < 0 ? -1 : 1;
    for (int row = from + step; row >= 0 && row < timelineRowCount(); row += step) {
        const TimelineRowKind kind = rows()[static_cast<std::size_t>(row)].kind;
        if (kind == TimelineRowKind::message || kind == TimelineRowKind::album)
            return row;
    }
    return -1;
}

} // namespace quillora
