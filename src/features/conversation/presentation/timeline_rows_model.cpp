/*
 * Presents a chat's held messages as list rows, newest first, with a row for the top of the
 * history at the end. Plans are built into rows that keep flags, names and keys, the facts that
 * tell whether a row changed, while text, times and the bubble are read from the store when the
 * view asks. New rows are matched to old ones by key, and comparing the two gives the roles to
 * announce. A context change replans a few messages or refreshes the list; another chat resets it.
 */
#include "features/conversation/presentation/timeline_rows_model.h"

#include "core/time/clock.h"
#include "core/util/identity_color.h"
#include "core/util/initials.h"
#include "features/conversation/presentation/arrival_memory.h"
#include "features/conversation/presentation/bubble/message_bubble_presenter.h"
#include "features/conversation/presentation/bubble/message_bubble_style.h"
#include "features/conversation/presentation/bubble/recording_summary_card.h"
#include "features/conversation/presentation/bubble/text_measurer.h"
#include "features/messages/domain/reaction_catalogue.h"
#include "features/conversation/presentation/message_selection.h"
#include "features/conversation/presentation/timeline_row_family.h"
#include "features/gazebos/domain/gazebo_invitation_message.h"
#include "features/messages/data/timeline_store.h"
#include "features/users/data/user_directory_store.h"
#include "features/users/presentation/user_row_view.h"

#include <QColor>
#include <QDateTime>

#include <algorithm>

namespace quillora {

namespace {

// The yes/no facts of a row, one bit each, so that two rows compare with a single XOR. A new flag
// also needs its line in kFlagRoles, its case in valueOf() and its name in roleNames().
enum RowFlag : quint32 {
    kMine = 1u << 0,
    kJoinsPrevious = 1u << 1,
    kJoinsNext = 1u << 2,
    kShowAvatar = 1u << 3,
    kGroupRow = 1u << 4,
    kCanRetry = 1u << 5,
    kCanDelete = 1u << 6,
    kCanEdit = 1u << 7,
    kShowsReceipts = 1u << 8,
    kCanPin = 1u << 9,
    kCanSelect = 1u << 10,
    kSelectable = 1u << 11,
    kCanReact = 1u << 12,
    kOffersThread = 1u << 13,
    kIsDeleting = 1u << 14,
    kIsEditing = 1u << 15,
    kIsPinned = 1u << 16,
    kSelected = 1u << 17,
    kHighlighted = 1u << 18,
    kArriving = 1u << 19,
    kEdited = 1u << 20,
    kDeleted = 1u << 21,
    kGuest = 1u << 22,
    kActionable = 1u << 23,
};

struct FlagRole {
    quint32 flag;
    int role;
};

// Ties each bit to the role that shows it. changedRoles() walks this table, so a bit without an
// entry could change without its role being announced.
constexpr FlagRole kFlagRoles[] = {
    {kMine, TimelineRowsModel::MineRole},
    {kJoinsPrevious, TimelineRowsModel::JoinsPreviousRole},
    {kJoinsNext, TimelineRowsModel::JoinsNextRole},
    {kShowAvatar, TimelineRowsModel::ShowAvatarRole},
    {kGroupRow, TimelineRowsModel::GroupRowRole},
    {kCanRetry, TimelineRowsModel::CanRetryRole},
    {kCanDelete, TimelineRowsModel::CanDeleteRole},
    {kCanEdit, TimelineRowsModel::CanEditRole},
    {kShowsReceipts, TimelineRowsModel::ShowsReceiptsRole},
    {kCanPin, TimelineRowsModel::CanPinRole},
    {kCanSelect, TimelineRowsModel::CanSelectRole},
    {kSelectable, TimelineRowsModel::SelectableRole},
    {kCanReact, TimelineRowsModel::CanReactRole},
    {kOffersThread, TimelineRowsModel::OffersThreadRole},
    {kIsDeleting, TimelineRowsModel::IsDeletingRole},
    {kIsEditing, TimelineRowsModel::IsEditingRole},
    {kIsPinned, TimelineRowsModel::IsPinnedRole},
    {kSelected, TimelineRowsModel::SelectedRole},
    {kHighlighted, TimelineRowsModel::HighlightedRole},
    {kArriving, TimelineRowsModel::ArrivingRole},
    {kEdited, TimelineRowsModel::EditedRole},
    {kDeleted, TimelineRowsModel::DeletedRole},
    {kGuest, TimelineRowsModel::GuestRole},
    {kActionable, TimelineRowsModel::ActionableRole},
};

// What a message's content gives its row; announced for every message the store touched.
const QList<int> &contentRoles()
{
    // Most of these values are read from the stored message and are not kept in the row, so
    // comparing two rows cannot show that they changed. That is why a touched message announces
    // them without a comparison.
    static const QList<int> roles = {
        TimelineRowsModel::TextRole,         TimelineRowsModel::TimeTextRole,
        TimelineRowsModel::SenderColorRole,  TimelineRowsModel::AvatarUrlRole,
        TimelineRowsModel::QuotesIdRole,     TimelineRowsModel::ThreadIdRole,
        TimelineRowsModel::ThreadTitleRole,  TimelineRowsModel::ThreadRepliesRole,
        TimelineRowsModel::FailureReasonRole, TimelineRowsModel::BubbleRole};
    return roles;
}

// These words are what the view receives as "kind", so renaming one means changing the view with
// it.
QString kindName(TimelineRowKind kind)
{
    switch (kind) {
    case TimelineRowKind::day:
        return QStringLiteral("day");
    case TimelineRowKind::notice:
        return QStringLiteral("notice");
    case TimelineRowKind::message:
        return QStringLiteral("message");
    case TimelineRowKind::album:
        return QStringLiteral("album");
    case TimelineRowKind::top:
        return QStringLiteral("top");
    }
    return {};
}

// A sender as the directory knows them, looked up once per refresh.
struct KnownSender {
    // None when the directory does not know the sender; the initials are then empty too.
    std::optional<QString> title;
    QString initials;
};

} // namespace

TimelineRowsModel::TimelineRowsModel(Clock &clock, QObject *parent)
    : RowListModel(parent),
      m_clock(clock),
      m_reactionChoices(ReactionCatalogue::defaults()),
      m_measurer(std::make_unique<TextMeasurer>())
{
}

// Defined here, where text_measurer.h is included, because destroying the owned TextMeasurer needs
// its complete type.
TimelineRowsModel::~TimelineRowsModel() = default;

void TimelineRowsModel::setWindowWidth(double width)
{
    // Resizing sends many widths, and bubbles are announced again only at the step: 590 to 610
    // redraws them, while 610 to 900 just stores the width and emits windowWidthChanged.
    if (qFuzzyCompare(width, m_windowWidth))
        return;
    // Media boxes change only across the 600 px step.
    const bool stepChanged = (width >= 600) != (m_windowWidth >= 600);
    m_windowWidth = width;
    emit windowWidthChanged();
    if (stepChanged && count() > 0)
        emit dataChanged(index(0), index(count() - 1), {BubbleRole});
}

void TimelineRowsModel::toggleExpanded(const QString &messageId)
{
    // remove() tells whether the id was there, so one call both closes an open message and finds
    // out that a closed one must be opened. The id is kept even if no row shows the message now.
    if (!m_expanded.remove(messageId))
        m_expanded.insert(messageId);
    const int row = rowOfMessage(messageId);
    if (row >= 0)
        emit dataChanged(index(row), index(row), {BubbleRole});
}

void TimelineRowsModel::setReactionChoices(const QStringList &choices)
{
    if (choices == m_reactionChoices)
        return;
    // The choices are part of every bubble's presentation, so the whole range is announced; for
    // rows without a bubble the role just gives an empty value.
    m_reactionChoices = choices;
    if (count() > 0)
        emit dataChanged(index(0), index(count() - 1), {BubbleRole});
}

void TimelineRowsModel::rebind(TimelineStore *store, UserDirectoryStore *directory,
                               MessageSelection *selection, ArrivalMemory *arrivals)
{
    // Worked out before m_store is replaced, as it compares the two. A missing store on either
    // side counts as another chat, while a second store of the same chat goes through refresh().
    const bool otherChat = !m_store || !store || m_store->chatId() != store->chatId();
    m_store = store;
    m_directory = directory;
    m_selection = selection;
    m_arrivals = arrivals;
    if (!otherChat) {
        refresh();
        return;
    }
    const int before = count();
    std::optional<Instant> editLapse;
    // Rows of another chat have nothing to keep, so they are replaced whole instead of being
    // matched by key. The lapse stays none if the plan has no rows.
    resetRows(plan(&editLapse));
    m_editLapse = editLapse;
    // Ids noted for the previous rows must not mark rows of the new list as changed.
    m_touched.clear();
    m_replan.clear();
    rememberKeys();
    if (count() != before)
        emit countChanged();
}

void TimelineRowsModel::setContext(const TimelineRowsContext &context)
{
    if (context == m_context)
        return;
    // The highlight and the message in the editor each reach one or two rows.
    TimelineRowsContext others = context;
    // With the two ids set back to their present values, the copy equals the old context exactly
    // when nothing but those ids differs.
    others.highlightedId = m_context.highlightedId;
    others.editingId = m_context.editingId;
    const bool onlyRows = others == m_context;
    const auto replan = [this](const std::optional<QString> &id) {
        if (id)
            m_replan.insert(*id);
    };
    // Both the old and the new ids are noted: when the highlight moves from one message to
    // another, the first row has to lose its flag and the second to gain it. This must happen
    // before m_context is overwritten.
    if (onlyRows) {
        replan(m_context.highlightedId);
        replan(m_context.editingId);
        replan(context.highlightedId);
        replan(context.editingId);
    }
    // Set before the rows are worked out again, because build() reads its flags from m_context.
    m_context = context;
    if (onlyRows)
        follow();
    else
        refresh();
}

void TimelineRowsModel::arrivalEnded(const QString &id)
{
    const int found = rowOfMessage(id);
    if (found < 0)
        return;
    // Changes a copy, so that update() can still compare it with the row in place. A later build
    // asks m_arrivals again, so the flag comes back if the id is still arriving there.
    Row next = rows()[static_cast<std::size_t>(found)];
    next.flags &= ~quint32(kArriving);
    update(static_cast<std::size_t>(found), std::move(next));
}

TimelineRowsModel::Row TimelineRowsModel::topRow() const
{
    Row top;
    top.kind = TimelineRowKind::top;
    // The fixed key keeps this row in place while its state changes, so that going from "more" to
    // "loadingOlder" is an update of the label and not a removal and an insert.
    top.key = QStringLiteral("top");
    if (!m_store)
        return top;
    // The first state that holds wins: loading hides "more", and the root card or the start shows
    // only once there is nothing older to fetch.
    top.label = m_store->loadingOlder() ? QStringLiteral("loadingOlder")
                : m_store->hasOlder()   ? QStringLiteral("more")
                : m_context.hasRootCard ? QStringLiteral("root")
                                        : QStringLiteral("start");
    return top;
}

std::vector<TimelineRowsModel::Row> TimelineRowsModel::plan(std::optional<Instant> *editLapse) const
{
    std::vector<Row> rows;
    if (!m_store)
        return rows;
    const QList<Message> &messages = m_store->messages();
    MessageDayLabeler days(m_clock.now(), m_zone);
    const std::vector<TimelineRowPlan> plans = planTimelineRows(messages, days);
    // Without planned rows there is no top row either, so the list is truly empty.
    if (plans.empty())
        return rows;
    // The plans cover the whole history, so no neighbour on either side can continue a run.
    Built built = build(plans, std::nullopt, std::nullopt);
    if (editLapse)
        *editLapse = built.editLapse;
    built.rows.push_back(topRow());
    // The explicit move is needed because a member of a local object would otherwise be copied on
    // return.
    return std::move(built.rows);
}

// Takes plans oldest first and gives rows newest first. `before` and `after` are the run senders
// of the rows just outside the plans, which lets a stretch from the middle of the timeline join
// its neighbours correctly.
TimelineRowsModel::Built TimelineRowsModel::build(const std::vector<TimelineRowPlan> &plans,
                                                  const std::optional<QString> &before,
                                                  const std::optional<QString> &after) const
{
    Built built;
    std::vector<Row> &rows = built.rows;
    if (!m_store)
        return built;
    const TimelineStore &store = *m_store;
    const QList<Message> &messages = store.messages();
    // Read once, so that all rows of one build judge the editing window by the same moment.
    const Instant now = m_clock.now();

    const TimelineRowsContext &c = m_context;
    const bool selecting = m_selection && m_selection->active();
    // Asks the directory once for each sender in a build, and remembers unknown ones as well. The
    // reference known() returns holds only until the next insert, so it must not be kept across
    // another call.
    QHash<QString, KnownSender> senders;
    const auto known = [&](const QString &id) -> const KnownSender & {
        auto found = senders.find(id);
        if (found != senders.end())
            return found.value();
        KnownSender sender;
        if (m_directory && !id.isEmpty()) {
            if (const std::optional<WorkspaceUser> user = m_directory->user(id)) {
                sender.title = user->title();
                sender.initials = UserRowView(*user).initials();
            }
        }
        return senders.insert(id, sender).value();
    };
    // The run sender of plan `k`, and of the rows around the plans.
    const auto runSender = [&](std::ptrdiff_t k) -> std::optional<QString> {
        // The index is signed for this test: the row before plan 0 is -1, where an unsigned index
        // would wrap to a huge number.
        if (k < 0)
            return before;
        if (k >= static_cast<std::ptrdiff_t>(plans.size()))
            return after;
        return runSenderOf(plans[static_cast<std::size_t>(k)], messages);
    };

    rows.reserve(plans.size() + 1);
    // Counts down with an unsigned index: the test reads k before lowering it, so three plans give
    // 2, 1, 0 and the loop stops without wrapping.
    for (std::size_t k = plans.size(); k-- > 0;) {
        const TimelineRowPlan &p = plans[k];
        Row row;
        row.kind = p.kind;
        row.day = p.day;
        if (p.kind == TimelineRowKind::day) {
            row.label = p.label;
            // A divider stands where the first message of its day does, and is known by it:
            // a label can stand twice (an own copy written before midnight and sent after it).
            if (k + 1 < plans.size()) {
                // The planner adds a row right after a divider in the same step, so plan k + 1
                // holds the first message of the day. The "day:" prefix keeps the divider's key
                // apart from that message's own row, whose key is the bare id.
                const Message &first = messages[plans[k + 1].first()];
                row.orderKey = TimelineOrderKey::of(first);
                row.key = QStringLiteral("day:") + first.id;
            }
            rows.push_back(std::move(row));
            continue;
        }
        // An album is represented by its first item: the id, sender, delivery and flags below are
        // that item's.
        const Message &m = messages[p.first()];
        row.orderKey = TimelineOrderKey::of(m);
        row.key = m.id;
        row.messageId = m.id;
        row.senderId = m.senderId;
        row.revision = m.revision;
        row.delivery = m.delivery;
        if (p.kind == TimelineRowKind::notice) {
            row.label = p.label;
            rows.push_back(std::move(row));
            continue;
        }
        if (p.kind == TimelineRowKind::album) {
            for (int index : p.messages)
                row.albumIds.append(messages[index].id);
        }
        // Filled for a lone album item too, although its kind is already a plain message, so the
        // row still tells which album a neighbour could join.
        if (const std::optional<QString> album = albumKeyOf(m))
            row.albumKey = *album;
        const bool mine = store.isMine(m);
        const auto at = static_cast<std::ptrdiff_t>(k);
        const std::optional<QString> run = runSender(at);
        // `run` is tested first because two empty optionals compare equal, and two albums side by
        // side would otherwise count as one run. For senders A, A, B the first A joins the next,
        // the second joins the previous, and B joins neither.
        const bool joinsPrevious = run && run == runSender(at - 1);
        const bool joinsNext = run && run == runSender(at + 1);
        // The name carried by the message comes before the directory's, both for the label and for
        // the initials.
        const std::optional<QString> recordName =
            m.sender ? std::optional<QString>(m.sender->displayName) : std::nullopt;
        const KnownSender &sender = known(m.senderId);
        // The label stands on the oldest row of a run, so a run names its sender once. With
        // neither name known it is empty.
        if (c.showsSenders && !mine && !joinsPrevious)
            row.senderLabel = recordName ? *recordName : sender.title.value_or(QString());
        if (recordName)
            row.authorName = *recordName;
        else if (c.showsSenders && !mine && sender.title)
            row.authorName = *sender.title;
        else if (mine)
            row.authorName = QStringLiteral("Я");
        if (recordName) {
            // Kept by name across builds. The initials depend on nothing else, so an entry cannot
            // go stale: a renamed sender just looks up another key.
            auto cached = m_initialsOfName.constFind(*recordName);
            if (cached == m_initialsOfName.cend())
                cached = m_initialsOfName.insert(*recordName, initialsOf(*recordName));
            row.initials = cached.value();
        } else {
            row.initials = sender.initials;
        }
        // Rows of other people keep the default receipt.
        if (mine)
            row.receipt = store.receiptOf(m);

        // kSelectable stays set while a selection is running, whereas kCanSelect, the offer to
        // start one, goes away.
        const bool pickable = MessageSelection::selectable(m);
        // Among the flags, the avatar goes to the newest row of a run, the one that does not join
        // the next, at the opposite end from the sender's label.
        quint32 f = 0;
        const auto set = [&f](quint32 flag, bool on) {
            if (on)
                f |= flag;
        };
        set(kMine, mine);
        set(kJoinsPrevious, joinsPrevious);
        set(kJoinsNext, joinsNext);
        set(kGroupRow, c.showsSenders && !mine);
        set(kShowAvatar, c.showsSenders && !mine && !joinsNext);
        set(kCanRetry, m.delivery == MessageDelivery::Failed && store.canRetry(m));
        set(kCanDelete, !m.isSystem() && (mine || c.canModerate));
        const bool canEdit = c.selfId && m.canBeEditedBy(*c.selfId, now);
        set(kCanEdit, canEdit);
        // The right to edit ends by time alone, with no change in the store to announce it. The
        // earliest end is therefore handed back with the rows: of two messages lapsing at 12:10
        // and 12:15, it is 12:10.
        if (canEdit) {
            const Instant lapse = m.createdAt + Message::kEditWindow;
            if (!built.editLapse || lapse < *built.editLapse)
                built.editLapse = lapse;
        }
        set(kShowsReceipts, c.showsSenders && mine);
        set(kCanPin, c.canPin);
        set(kSelectable, pickable);
        set(kCanSelect, !selecting && pickable);
        set(kCanReact, store.canReactTo(m));
        set(kOffersThread, c.offersThread && m.sequence.has_value() && !m.isDeleted());
        set(kIsDeleting, store.isDeleting(m));
        set(kIsEditing, store.isEditing(m) || (c.editingId && *c.editingId == m.id));
        set(kIsPinned, store.isPinned(m.id));
        set(kSelected, selecting && m_selection->contains(m.id));
        set(kHighlighted, c.highlightedId && *c.highlightedId == m.id);
        set(kArriving, !c.animationsDisabled && m_arrivals && m_arrivals->isArriving(m.id));
        set(kEdited, m.editedAt.has_value());
        set(kDeleted, m.isDeleted());
        set(kGuest, store.isGuestAuthor(m));
        set(kActionable, isActionableMessage(m, store.isDeleting(m)));
        row.flags = f;
        rows.push_back(std::move(row));
    }
    return built;
}

// Compares what two rows of one key hold; `b` is the one whose messages are looked up in
// m_touched. An empty list means there is nothing to announce.
QList<int> TimelineRowsModel::changedRoles(const Row &a, const Row &b) const
{
    // An album row shows each of its items: a change to any of them redraws it.
    bool touched = !b.messageId.isEmpty() && m_touched.contains(b.messageId);
    for (const QString &id : b.albumIds)
        touched = touched || m_touched.contains(id);
    QList<int> roles;
    if (touched)
        roles = contentRoles();
    // A row can keep its key and change its kind: when a second attachment joins a lone one, the
    // message row becomes an album under the same first id.
    if (a.kind != b.kind)
        roles << KindRole << TextRole << AlbumIdsRole << AlbumCountRole;
    // One field serves two roles: the text of a divider or notice, and the state of the top row.
    if (a.label != b.label)
        roles << TextRole << TopStateRole;
    if (a.albumIds != b.albumIds)
        roles << AlbumIdsRole << AlbumCountRole;
    if (a.senderId != b.senderId)
        roles << SenderIdRole << SenderColorRole;
    if (a.senderLabel != b.senderLabel)
        roles << SenderLabelRole;
    if (a.authorName != b.authorName)
        roles << AuthorNameRole;
    if (a.initials != b.initials)
        roles << InitialsRole;
    if (a.revision != b.revision)
        roles << TextRole;
    if (a.delivery != b.delivery)
        roles << DeliveryRole << FailureReasonRole;
    if (a.receipt != b.receipt)
        roles << ReceiptRole;
    if (a.flags != b.flags) {
        // The XOR leaves just the bits that differ: if one row is mine and the other is mine and
        // edited, only kEdited remains and EditedRole is announced.
        const quint32 changed = a.flags ^ b.flags;
        for (const FlagRole &entry : kFlagRoles) {
            if (changed & entry.flag)
                roles << entry.role;
        }
    }
    // The bubble is composed from many of the values above, so any change to a message or album
    // row redraws it.
    if (!roles.isEmpty() && (b.kind == TimelineRowKind::message || b.kind == TimelineRowKind::album))
        roles << BubbleRole;
    // Several tests can add the same role, TextRole for one. Sorting comes first because unique()
    // drops only neighbouring duplicates.
    std::sort(roles.begin(), roles.end());
    roles.erase(std::unique(roles.begin(), roles.end()), roles.end());
    return roles;
}

// Applies `next` by key (RowListModel::syncByKey): removals in runs from the end, then moves
// and runs of inserts in order, then an update of each kept row that announces only what its
// fingerprint says changed.
void TimelineRowsModel::apply(std::vector<Row> next)
{
    const int before = count();
    syncByKey(std::move(next), [](const Row &row) { return row.key; });
    // Cleared after the sync and not before, since changedRoles() reads m_touched when the kept
    // rows are compared.
    m_touched.clear();
    m_replan.clear();
    if (count() != before)
        emit countChanged();
}

// For an item inside an album this gives the id the album's row goes by, its first item's; empty
// when no row shows the message.
QString TimelineRowsModel::rowMessageOf(const QString &id) const
{
    const int row = rowShowing(id);
    return row >= 0 ? rows()[static_cast<std::size_t>(row)].messageId : QString();
}

QVariant TimelineRowsModel::valueOf(const Row &row, int role) const
{
    // Null for dividers and the top row, which have no message id, and for a message the store no
    // longer holds, so each use below must allow for it.
    const Message *m =
        m_store && !row.messageId.isEmpty() ? m_store->messageById(row.messageId) : nullptr;
    const auto flag = [&row](quint32 f) { return (row.flags & f) != 0; };
    switch (role) {
    case KindRole:
        return kindName(row.kind);
    case KeyRole:
        return row.key;
    case MessageIdRole:
        return row.messageId;
    case Qt::DisplayRole:
    case TextRole:
        if (row.kind == TimelineRowKind::day || row.kind == TimelineRowKind::notice)
            return row.label;
        // The top row's label is a state word, not text to show; TopStateRole hands it out
        // instead.
        if (row.kind == TimelineRowKind::top)
            return QString();
        return m ? m->content.display() : QString();
    case TimeTextRole:
        // The stored moment is turned from UTC into the timeline's zone before formatting: 0 ms
        // reads "00:00" in UTC and "03:00" in a zone three hours ahead.
        return m ? QDateTime::fromMSecsSinceEpoch(m->createdAt.millis(), QTimeZone::utc())
                       .toTimeZone(m_zone)
                       .toString(QStringLiteral("HH:mm"))
                 : QString();
    case MineRole:
        return flag(kMine);
    case SenderIdRole:
        return row.senderId;
    case SenderLabelRole:
        return row.senderLabel;
    case AuthorNameRole:
        return row.authorName;
    case SenderColorRole: {
        // The colour follows the id, so a changed display name keeps it.
        const QString seed = m && m->sender ? m->sender->id : row.senderId;
        return QColor::fromRgba(identityColor(seed));
    }
    case InitialsRole:
        return row.initials;
    case AvatarUrlRole:
        return m && m->sender && m->sender->avatarUrl ? *m->sender->avatarUrl : QString();
    case JoinsPreviousRole:
        return flag(kJoinsPrevious);
    case JoinsNextRole:
        return flag(kJoinsNext);
    case ShowAvatarRole:
        return flag(kShowAvatar);
    case GroupRowRole:
        return flag(kGroupRow);
    case DeliveryRole:
        return toName(row.delivery);
    case ReceiptRole:
        return toName(row.receipt);
    case CanRetryRole:
        return flag(kCanRetry);
    case CanDeleteRole:
        return flag(kCanDelete);
    case CanEditRole:
        return flag(kCanEdit);
    case ShowsReceiptsRole:
        return flag(kShowsReceipts);
    case CanPinRole:
        return flag(kCanPin);
    case CanSelectRole:
        return flag(kCanSelect);
    case SelectableRole:
        return flag(kSelectable);
    case CanReactRole:
        return flag(kCanReact);
    case OffersThreadRole:
        return flag(kOffersThread);
    case QuotesIdRole:
        return m && m->replyTo ? m->replyTo->messageId : QString();
    case IsDeletingRole:
        return flag(kIsDeleting);
    case IsEditingRole:
        return flag(kIsEditing);
    case IsPinnedRole:
        return flag(kIsPinned);
    case SelectedRole:
        return flag(kSelected);
    case HighlightedRole:
        return flag(kHighlighted);
    case ArrivingRole:
        return flag(kArriving);
    case AlbumIdsRole:
        return row.albumIds;
    case AlbumCountRole:
        return static_cast<int>(row.albumIds.size());
    case EditedRole:
        return flag(kEdited);
    case DeletedRole:
        return flag(kDeleted);
    case ThreadIdRole:
        // The id is withheld where threads cannot be opened, while the title and the reply count
        // are still given.
        return m && m->thread && m_context.opensThreads ? m->thread->id : QString();
    case ThreadTitleRole:
        return m && m->thread ? m->thread->title : QString();
    case ThreadRepliesRole:
        return m && m->thread ? static_cast<int>(m->thread->replyCount) : 0;
    case TopStateRole:
        return row.kind == TimelineRowKind::top ? row.label : QString();
    case FailureReasonRole:
        return m && m_store ? m_store->failureReason(*m).value_or(QString()) : QString();
    case ActionableRole:
        return flag(kActionable);
    case GuestRole:
        return flag(kGuest);
    case FamilyRole:
        // A negative family means not worked out yet. It is found when first asked for and then
        // kept in the row.
        if (row.family < 0)
            row.family = timelineRowFamily(row.kind, m);
        return row.family;
    case BubbleRole: {
        if (m && row.kind == TimelineRowKind::notice) {
            // A call's summary notice is a card; it opens the recording when the conversation
            // can open the recording history, otherwise it says the summary is unavailable.
            if (!m_context.showsSenders || !RecordingSummaryCard::isSummaryNotice(*m))
                return {};
            return QVariantMap{{QStringLiteral("recordingSummary"), true},
                               {QStringLiteral("available"), m_context.opensRecordingSummaries
                                                                 && RecordingSummaryCard::target(*m).has_value()}};
        }
        if (!m || (row.kind != TimelineRowKind::message && row.kind != TimelineRowKind::album))
            return {};
        MessageBubbleInputs in{*m};
        in.isMine = flag(kMine);
        in.joinsPrevious = flag(kJoinsPrevious);
        in.joinsNext = flag(kJoinsNext);
        in.selected = flag(kSelected);
        in.highlighted = flag(kHighlighted);
        in.isDeleting = flag(kIsDeleting);
        in.canReact = flag(kCanReact);
        in.showsReceipts = flag(kShowsReceipts);
        in.senderLabel = row.senderLabel;
        in.authorName = row.authorName;
        in.receipt = row.receipt;
        in.reactionChoices = m_reactionChoices;
        in.expanded = &m_expanded;
        in.invitationProgress = m_invitationProgress;
        // The items are fetched anew by id, and those the store no longer holds are skipped.
        if (row.kind == TimelineRowKind::album && m_store) {
            for (const QString &id : row.albumIds)
                if (const Message *item = m_store->messageById(id))
                    in.album.push_back(*item);
            // The guarded pointer turns null if the store is destroyed, and the callback then
            // answers no.
            QPointer<TimelineStore> store = m_store;
            // Items take reactions only when actionable: a pending copy the server does not
            // hold yet, or a failed one, has nothing to react to.
            in.canReactTo = [store](const Message &item) {
                return store && store->canReactTo(item)
                    && isActionableMessage(item, store->isDeleting(item));
            };
            // The row's own receipt is that of the first item. An album shows the one of its last
            // held item instead: with items 1, 2, 3 it is the receipt of 3.
            if (in.isMine && !in.album.empty())
                in.receipt = m_store->receiptOf(in.album.back());
        }
        in.windowWidth = m_windowWidth;
        in.now = m_clock.now();
        in.zone = m_zone;
        in.selfId = m_context.selfId;
        // Lets the presenter ask for the initials of any user id; an unknown user, or no
        // directory, gives an empty string.
        in.initialsOf = [this](const QString &id) {
            if (m_directory)
                if (const std::optional<WorkspaceUser> user = m_directory->user(id))
                    return UserRowView(*user).initials();
            return QString();
        };
        return presentMessageBubble(in, *m_measurer);
    }
    default:
        return {};
    }
}

void TimelineRowsModel::setInvitationProgress(InvitationProgress progress)
{
    // Compares presence only, and before the move replaces the old value. Swapping one callback
    // for another is stored without a redraw, so visible invitations keep their look until
    // something announces them.
    const bool changed = bool(progress) != bool(m_invitationProgress);
    m_invitationProgress = std::move(progress);
    if (changed)
        redrawInvitations();
}

void TimelineRowsModel::redrawInvitations()
{
    if (!m_store)
        return;
    // Announces the invitation rows one at a time, so that other bubbles are not presented again.
    // Content that does not parse as an invitation is passed over.
    for (int r = 0; r < count(); ++r) {
        const Row &row = rows()[static_cast<std::size_t>(r)];
        if (row.kind != TimelineRowKind::message)
            continue;
        const Message *m = m_store->messageById(row.messageId);
        if (!m || !GazeboInvitationMessage::tryParse(m->content.data, m->content.type,
                                                    m->content.version))
            continue;
        const QModelIndex at = index(r);
        emit dataChanged(at, at, {BubbleRole});
    }
}

// The names by which QML reads the roles; a few differ from their enum, such as "rowKey" and
// "presentation". A role left out here cannot be reached by name, even if valueOf() answers it.
QHash<int, QByteArray> TimelineRowsModel::roleNames() const
{
    return {{KindRole, "kind"},
            {KeyRole, "rowKey"},
            {MessageIdRole, "messageId"},
            {TextRole, "text"},
            {TimeTextRole, "timeText"},
            {MineRole, "mine"},
            {SenderIdRole, "senderId"},
            {SenderLabelRole, "senderLabel"},
            {AuthorNameRole, "authorName"},
            {SenderColorRole, "senderColor"},
            {InitialsRole, "initials"},
            {AvatarUrlRole, "avatarUrl"},
            {JoinsPreviousRole, "joinsPrevious"},
            {JoinsNextRole, "joinsNext"},
            {ShowAvatarRole, "showAvatar"},
            {GroupRowRole, "groupRow"},
            {DeliveryRole, "delivery"},
            {ReceiptRole, "receipt"},
            {CanRetryRole, "canRetry"},
            {CanDeleteRole, "canDelete"},
            {CanEditRole, "canEdit"},
            {ShowsReceiptsRole, "showsReceipts"},
            {CanPinRole, "canPin"},
            {CanSelectRole, "canSelect"},
            {SelectableRole, "selectable"},
            {CanReactRole, "canReact"},
            {OffersThreadRole, "offersThread"},
            {QuotesIdRole, "quotesId"},
            {IsDeletingRole, "isDeleting"},
            {IsEditingRole, "isEditing"},
            {IsPinnedRole, "isPinned"},
            {SelectedRole, "selected"},
            {HighlightedRole, "highlighted"},
            {ArrivingRole, "arriving"},
            {AlbumIdsRole, "albumIds"},
            {AlbumCountRole, "albumCount"},
            {EditedRole, "edited"},
            {DeletedRole, "deleted"},
            {ThreadIdRole, "threadId"},
            {ThreadTitleRole, "threadTitle"},
            {ThreadRepliesRole, "threadReplies"},
            {TopStateRole, "topState"},
            {FailureReasonRole, "failureReason"},
            {GuestRole, "guest"},
            {ActionableRole, "actionable"},
            {BubbleRole, "presentation"},
            {FamilyRole, "family"}};
}

} // namespace quillora

#include "moc_timeline_rows_model.cpp"
