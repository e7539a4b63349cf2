#pragma once
// The chat list pane's view model: one list of rows (RowListModel, stable keys) prepared from
// what the home hands it (ChatListPaneInputs), the pane's state line, the collapsing search
// strip, and the pane's actions. The QML pane only lays these out.
//
// Any number of source notifications in one event-loop turn give one rebuild (`invalidate`).
// Every build reads the clock once: time labels, mute marks and the menu's mute entry share
// that instant, and the mute command is handed the same instant, so it does what the label
// the person read said. A timer rebuilds the rows at the next local midnight and when a timed
// mute ends.

#include "core/time/clock.h"
#include "core/util/row_list_model.h"
#include "features/chats/presentation/chat_list_pane_build.h"
#include "features/messages/domain/dragged_message.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QTimeZone>
#include <QVariantList>

#include <functional>

namespace quillora {

class ChatListPaneModel : public RowListModel<ChatListPaneRowPtr> {
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY paneChanged)
    Q_PROPERTY(QString paneKey READ paneKey NOTIFY paneChanged)
    Q_PROPERTY(bool showNewChat READ showNewChat NOTIFY paneChanged)
    Q_PROPERTY(QString query READ query NOTIFY paneChanged)
    Q_PROPERTY(bool searchActive READ searchActive NOTIFY paneChanged)
    Q_PROPERTY(bool wide READ wide NOTIFY paneChanged)
    Q_PROPERTY(QString state READ stateName NOTIFY paneChanged)
    Q_PROPERTY(QString stateText READ stateText NOTIFY paneChanged)
    Q_PROPERTY(QString stateHint READ stateHint NOTIFY paneChanged)
    Q_PROPERTY(bool stateRetry READ stateRetry NOTIFY paneChanged)
    Q_PROPERTY(bool showArchiveFooter READ showArchiveFooter NOTIFY paneChanged)
    Q_PROPERTY(QString archivedLabel READ archivedLabel NOTIFY paneChanged)
    Q_PROPERTY(bool threadsByGroup READ threadsByGroup NOTIFY paneChanged)
    Q_PROPERTY(int count READ count NOTIFY paneChanged)
    Q_PROPERTY(double stripHeight READ stripHeight NOTIFY stripChanged)
    Q_PROPERTY(double stripVisible READ stripVisible NOTIFY stripChanged)
    Q_PROPERTY(double stripOpacity READ stripOpacity NOTIFY stripChanged)
    Q_PROPERTY(double stripScale READ stripScale NOTIFY stripChanged)
    Q_PROPERTY(bool stripAcceptsInput READ stripAcceptsInput NOTIFY stripChanged)
    // The key a dragged message of this application carries; rows accept no other drag.
    Q_PROPERTY(QString messageDragKey READ messageDragKey CONSTANT)

public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        TypeRole, // toName(PaneRowType)
        ChatIdRole,
        TitleRole,
        GroupInTitleRole,
        PictureSizeRole,
        PictureRole, // "initials", "image", "threadOnGroup", "threadDisc"
        InitialsRole,
        ColorRole,
        PictureUrlRole,
        PresenceDotRole,
        PresenceRole,
        GroupPictureRole, // "none", "initials", "image"
        GroupPictureUrlRole,
        GroupInitialsRole,
        GroupColorRole,
        ThreadBadgeRole,
        AuthorRole,
        PreviewPrefixRole,
        DraftPrefixRole,
        PreviewTextRole,
        FadeRole,
        MutedRole,
        PinnedRole,
        TimeLabelRole,
        StatusRole,
        StatusTooltipRole,
        UnreadRole,
        UnreadTextRole,
        UnreadPillRole,
        MentionRole,
        HasBadgesRole,
        GazeboActivityRole, // [{userId, displayName}], earliest joined first
        DenseRole,
        SelectedRole,
        ThirdLineRole,
        AccessibleNameRole,
        AccessibleDescriptionRole,
        HasMenuRole,
        SwipeRole,
        DropTargetRole,
        TextRole,
        CountRole,
        FirstRole,
        RetryRole,
        PersonRole,
        BusyRole,
        DateRole,
        RunsRole, // [{text, emphasised}]
        TappableRole,
        ExternalRole,
        HostWorkspaceNameRole, // "" unless an external chat names its host
    };
    Q_ENUM(Role)

    using Provider = std::function<ChatListPaneInputs()>;

    ChatListPaneModel(Clock &clock, Provider provider, QObject *parent = nullptr);

    QHash<int, QByteArray> roleNames() const override;

    // A source changed: one rebuild on the next turn of the event loop, however many ask.
    Q_INVOKABLE void invalidate();
    // Rebuilds at once (the first showing, tests).
    void rebuild();
    // Rebuilds whenever `source` emits `signal`.
    template<typename Source, typename Signal>
    void watch(Source *source, Signal signal)
    {
        if (source)
            connect(source, signal, this, &ChatListPaneModel::invalidate);
    }
    void setTimeZone(const QTimeZone &zone) { m_zone = zone; }

    const ChatListPaneInputs &inputs() const { return m_inputs; }
    const ChatListPaneBuild &build() const { return m_build; }
    int builds() const { return m_builds; }
    int peopleSorts() const { return m_memo.sorts(); }
    SearchStrip strip() const { return searchStripAt(m_listOffset, m_build.searchActive); }

    QString title() const { return m_inputs.title; }
    QString paneKey() const { return m_inputs.key.value_or(QString()); }
    bool showNewChat() const { return static_cast<bool>(m_inputs.newChat); }
    QString query() const { return m_inputs.query; }
    bool searchActive() const { return m_build.searchActive; }
    bool wide() const { return m_build.wide; }
    QString stateName() const;
    QString stateText() const { return m_build.status.text; }
    QString stateHint() const { return m_build.status.hint; }
    bool stateRetry() const;
    bool showArchiveFooter() const { return m_build.showArchiveFooter; }
    QString archivedLabel() const { return m_inputs.archivedLabel.value_or(QString()); }
    bool threadsByGroup() const { return m_inputs.threadsByGroup; }
    int count() const { return static_cast<int>(rows().size()); }
    double stripHeight() const { return strip().height; }
    double stripVisible() const { return strip().visible; }
    double stripOpacity() const { return strip().contentOpacity; }
    double stripScale() const { return strip().scale; }
    bool stripAcceptsInput() const { return strip().acceptsInput; }
    static QString messageDragKey() { return QString::fromLatin1(kDraggedMessageKey); }

    // --- what the pane reports
    // The list's offset (the strip follows it) and, for paging, its largest offset.
    Q_INVOKABLE void listScrolled(double pixels, double maxExtent);
    Q_INVOKABLE void editQuery(const QString &text);
    Q_INVOKABLE void newChat();
    Q_INVOKABLE void openArchive();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void retryMessages();
    Q_INVOKABLE void chooseThreadsOrder(bool byGroup);
    // A tap, Enter or a screen reader's press on the row at `index`.
    Q_INVOKABLE void activate(int index);
    // The avatar of a people row.
    Q_INVOKABLE void activateAvatar(int index);
    // [{action, label, icon, danger, shownAt}] of the row's menu as built; empty for rows
    // without one. `shownAt` is the instant (microseconds) the labels were worked out at.
    Q_INVOKABLE QVariantList menuEntries(int index) const;
    // Runs a chosen entry. The mute command gets `shownAt`, the instant of the label the person
    // read (the list may have been built again while the menu was open); without it, the
    // instant of the current build.
    Q_INVOKABLE void runMenuAction(const QString &chatId, const QString &action,
                                   double shownAt = -1);
    // A released silence swipe; true when it toggled the mute.
    Q_INVOKABLE bool swipeReleased(const QString &chatId, double offset, double width,
                                   bool pointerCancelled);
    Q_INVOKABLE bool canDrop(const QString &chatId, const QString &messageChatId) const;
    Q_INVOKABLE bool drop(const QString &chatId, const QString &messageId,
                          const QString &messageChatId);
    Q_INVOKABLE int indexOfKey(const QString &key) const;
    // The snippet of the message hit at `index` as styled text: every run escaped, the
    // emphasised ones bold in `emphasis`.
    Q_INVOKABLE QString snippetMarkup(int index, const QColor &emphasis) const;

    // A pointer platform offers mute in the menu; a touch-only one leaves it to the swipe.
    void setPointerPlatform(bool pointer) { m_pointerPlatform = pointer; }

signals:
    void paneChanged();
    void stripChanged();

protected:
    QVariant valueOf(const ChatListPaneRowPtr &row, int role) const override;

private:
    void scheduleTimeChange();
    const ChatListPaneRow *rowWithChat(const QString &chatId) const;
    // Null outside the rows.
    const ChatListPaneRow *paneRowAt(int index) const;

    Clock &m_clock;
    Provider m_provider;
    QTimeZone m_zone = QTimeZone::systemTimeZone();
    ChatListPaneInputs m_inputs;
    ChatListPaneBuild m_build;
    ChatListPaneMemo m_memo;
    Timer m_timeChange;
    double m_listOffset = 0;
    bool m_pending = false;
    bool m_pointerPlatform = true;
    int m_builds = 0;
};

} // namespace quillora
