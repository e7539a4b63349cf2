#pragma once
// The rows of a conversation's timeline, newest first: row 0 is the newest row and the last row
// is the top of the history (the list lays out bottom to top). Each row is a day divider, a
// system notice, a message or an album, and carries everything its delegate draws as roles:
// the run flags, the sender label and colour, and the gating of the message actions. Delegates
// keep no state of their own, so the list may recycle them.
//
// `follow` plans again only the rows around the messages the store touched (their neighbours
// decide day dividers, albums and runs) and applies the difference by key: a live message is
// one insert, an edit one dataChanged naming its roles, an older page one insert above, each
// costing what it touches, not the length of the chat. `refresh` plans every row again (a
// change that reaches every row: the directory, the selection, receipts, rights). Only rows
// whose fingerprint (id, revision, delivery, run and gating flags, names) changed, or whose
// message the store touched, are announced. `rebind` to another chat's store resets. Debug
// builds (and tests) check every followed change against a plan of every row.

#include "core/util/row_list_model.h"
#include "features/conversation/presentation/timeline_rows.h"
#include "features/gazebos/presentation/gazebo_invitation_card_state.h"
#include "features/messages/data/timeline_order.h"
#include "features/messages/domain/message_delivery.h"
#include "features/messages/domain/message_receipt.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillora {

class ArrivalMemory;
class Clock;
class MessageSelection;
class TextMeasurer;
class TimelineStore;
class UserDirectoryStore;

// What the rows read besides the store, set by the conversation view model.
struct TimelineRowsContext {
    bool showsSenders = false; // every chat but a direct one
    std::optional<QString> selfId;
    bool canModerate = false;
    bool canPin = false;
    bool offersThread = false; // group chats whose view opens and starts threads
    bool opensThreads = false;
    std::optional<QString> highlightedId;
    bool animationsDisabled = false;
    bool hasRootCard = false;
    // The message open in the editor: its menu offers no second edit over unsaved text.
    std::optional<QString> editingId;
    bool opensRecordingSummaries = false; // the recording history can be opened
    bool operator==(const TimelineRowsContext &) const = default;
};

// One row of the timeline: what it shows and its fingerprint (id, revision, delivery, run and
// gating flags, names), which decides what a change announces.
struct TimelineListRow {
    TimelineRowKind kind = TimelineRowKind::message;
    QString key;
    QString messageId;
    QStringList albumIds;
    QString label; // day label, notice text, or the top's state
    QString senderId;
    QString senderLabel;
    QString authorName;
    QString initials;
    qint64 revision = 0;
    MessageDelivery delivery = MessageDelivery::Stored;
    MessageReceipt receipt = MessageReceipt::None;
    quint32 flags = 0;
    // Where the row stands: its first message's place in the message order (a divider shares
    // its first message's), its local day, and the album key of a message or album row.
    TimelineOrderKey orderKey;
    QDate day;
    QString albumKey;
    // Its family (timelineRowFamily), worked out when the list first asks; -1 until then.
    mutable int family = -1;
};

class TimelineRowsModel : public RowListModel<TimelineListRow> {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // The window's width picks the media boxes of the bubbles.
    Q_PROPERTY(double windowWidth READ windowWidth WRITE setWindowWidth NOTIFY windowWidthChanged)
public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        KeyRole,
        MessageIdRole,
        TextRole,
        TimeTextRole,
        MineRole,
        SenderIdRole,
        SenderLabelRole,
        AuthorNameRole,
        SenderColorRole,
        InitialsRole,
        AvatarUrlRole,
        JoinsPreviousRole,
        JoinsNextRole,
        ShowAvatarRole,
        GroupRowRole,
        DeliveryRole,
        ReceiptRole,
        CanRetryRole,
        CanDeleteRole,
        CanEditRole,
        ShowsReceiptsRole,
        CanPinRole,
        CanSelectRole,
        SelectableRole,
        CanReactRole,
        OffersThreadRole,
        QuotesIdRole,
        IsDeletingRole,
        IsEditingRole,
        IsPinnedRole,
        SelectedRole,
        HighlightedRole,
        ArrivingRole,
        AlbumIdsRole,
        AlbumCountRole,
        EditedRole,
        DeletedRole,
        ThreadIdRole,
        ThreadTitleRole,
        ThreadRepliesRole,
        TopStateRole,
        FailureReasonRole,
        GuestRole,
        // Stored, not deleted, no tombstone and not being deleted: its bar, menu and chips act.
        ActionableRole,
        BubbleRole, // everything the message bubble draws (presentMessageBubble)
        // Which reused rows it takes (timelineRowFamily): read once, when its row is made or
        // reused, so it is not announced when it changes.
        FamilyRole,
    };
    Q_ENUM(Role)

    using Row = TimelineListRow;

    TimelineRowsModel(Clock &clock, QObject *parent = nullptr);
    ~TimelineRowsModel() override;

    // Follows another store (a new chat: reset) or the same chat's new store (no reset).
    void rebind(TimelineStore *store, UserDirectoryStore *directory, MessageSelection *selection,
                ArrivalMemory *arrivals);
    void setContext(const TimelineRowsContext &context);
    const TimelineRowsContext &context() const { return m_context; }
    // Messages the store changed since the last refresh: their rows are announced even when
    // their fingerprint stayed.
    void touch(const QSet<QString> &ids);
    // Plans again the rows around the touched messages and announces the difference.
    void follow();
    // Plans every row again and announces the difference.
    void refresh();
    // Whether the rows are what planning every row from the store gives (tests, debug checks).
    bool matchesFullPlan() const;
    // Checks every followed change against a plan of every row and stops the program on a
    // difference: on in debug builds, and in tests that turn it on.
    static void checkEveryFollow(bool on);
    // The row of a message that arrived has stopped growing.
    void arrivalEnded(const QString &id);

    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(rows().size()); }
    // The row of a message, or of any row by its key (a divider's, the top's).
    Q_INVOKABLE int rowOfMessage(const QString &rowKey) const;
    // The row that shows a message: its own, or its album's for any item of an album.
    int rowShowing(const QString &id) const;
    // The keyboard's way through the messages: the first message or album row after `from`
    // towards older rows (`direction` > 0, Up) or newer ones (< 0, Down), skipping day
    // dividers, notices and the top; -1 when there is none. From -1 upwards: the newest.
    Q_INVOKABLE int nextMessageRow(int from, int direction) const;
    // The message id of that row (an album's first item); "" when no row shows it.
    QString rowMessageOf(const QString &id) const;
    // Rows without the top of the history.
    int timelineRowCount() const { return rows().empty() ? 0 : count() - 1; }
    // The zone day labels and times are worked out in (tests pin one).
    void setTimeZone(const QTimeZone &zone) { m_zone = zone; }

    double windowWidth() const { return m_windowWidth; }
    void setWindowWidth(double width);
    // Folds or unfolds a long text; the set lives as long as the conversation.
    Q_INVOKABLE void toggleExpanded(const QString &messageId);
    bool isExpanded(const QString &messageId) const { return m_expanded.contains(messageId); }
    // The reactions offered in the catalogue's order (the reactions row puts them first).
    void setReactionChoices(const QStringList &choices);
    // What invitation cards read of the invitation controller and the call; none: no
    // controller.
    using InvitationProgress = std::function<GazeboInvitationCardInputs(GazeboInvitationCardInputs)>;
    void setInvitationProgress(InvitationProgress progress);

public slots:
    // The controller's progress moved: the rows of invitation messages are drawn again.
    void redrawInvitations();

public:

signals:
    void countChanged();
    void windowWidthChanged();

protected:
    QVariant valueOf(const Row &row, int role) const override;
    // From the fingerprint, not every role's value; every content role of a message the store
    // touched.
    QList<int> changedRoles(const Row &before, const Row &after) const override;

private:
    struct Built {
        std::vector<Row> rows; // newest first
        std::optional<Instant> editLapse;
    };
    // The rows of `plans` (oldest first) over the store's messages, newest first; `before` and
    // `after` are the run senders of the rows around them (none: not a message row).
    Built build(const std::vector<TimelineRowPlan> &plans, const std::optional<QString> &before,
                const std::optional<QString> &after) const;
    Row topRow() const;
    std::vector<Row> plan(std::optional<Instant> *editLapse = nullptr) const;
    void apply(std::vector<Row> next);
    void applyFullPlan();
    bool followTouched();
    // Plans rows [first, last] (oldest first) again and on until the plan meets the rows; the
    // first row it replaced, or -1 when it cannot tell (then every row is planned). It never
    // reaches down to `floor` or below.
    int replanAround(int first, int last, int floor, MessageDayLabeler &days);
    void rememberKeys();
    void checkFollowed() const;
    // Rows by age: 0 is the oldest row, timelineRowCount() - 1 the newest.
    const Row &byAge(int index) const
    {
        return rows()[static_cast<std::size_t>(timelineRowCount() - 1 - index)];
    }
    // The ages of the rows whose order key is below `key`, and not above it.
    int rowsBelow(const TimelineOrderKey &key) const;
    int rowsUpTo(const TimelineOrderKey &key) const;

    Clock &m_clock;
    QPointer<TimelineStore> m_store;
    QPointer<UserDirectoryStore> m_directory;
    QPointer<MessageSelection> m_selection;
    QPointer<ArrivalMemory> m_arrivals;
    TimelineRowsContext m_context;
    QTimeZone m_zone = QTimeZone::systemTimeZone();
    // The order key of each planned message as it was planned: finds a message's row by binary
    // search, and where a touched message stood before its change.
    QHash<QString, TimelineOrderKey> m_plannedKeys;
    // The local date the day labels were planned against: a new day labels every divider anew.
    std::optional<QDate> m_plannedToday;
    // The first moment a row that offers an edit stops offering it.
    std::optional<Instant> m_editLapse;
    QSet<QString> m_touched;
    // Messages whose rows are planned again without their content announced (highlight, editor).
    QSet<QString> m_replan;
    QSet<QString> m_expanded;
    double m_windowWidth = 1280;
    QStringList m_reactionChoices;
    InvitationProgress m_invitationProgress;
    std::unique_ptr<TextMeasurer> m_measurer;
    // Initials by display name: every plan names each row's sender, and cutting a name into
    // words (grapheme by grapheme) for 10,000 rows on each live message is most of a plan.
    mutable QHash<QString, QString> m_initialsOfName;
};

} // namespace quillora
