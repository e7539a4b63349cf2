#pragma once
// The home screen's layout rules as plain functions of numbers and flags: which layout a width
// gets, how wide the sidebar may be, whether a compact page is open, which pane the wide detail
// area and the compact page show, whether the mini call overlay shows and where, the delivery
// mark of a chat row, the archive row's label and the thread hint. HomeScreen.qml asks
// HomeViewModel, which answers through these.

#include "features/chats/domain/chat_enums.h"
#include "features/home/presentation/home_enums.h"
#include "features/messages/domain/message_delivery.h"
#include "features/messages/domain/message_receipt.h"
#include "core/util/load_phase.h"

#include <QString>

#include <optional>

namespace quillora {

struct ChatListItem;

namespace homelayout {

inline constexpr double kCompactBelow = 600.0;
inline constexpr double kRailWidth = 58.0;
// The detail pane keeps at least this much unless the sidebar is at its minimum.
inline constexpr double kDetailReserve = 320.0;
inline constexpr double kSidebarMinimum = 220.0;
inline constexpr double kSidebarCeiling = 440.0;
inline constexpr double kResizeHandleWidth = 8.0;
inline constexpr double kBottomBarOverlayOffset = 68.0;
inline constexpr double kNavBarHeight = 58.0;

} // namespace homelayout

// Below 600 the home is compact; 600 itself is wide.
bool isCompactWidth(double width);
// width − rail − detail reserve, clamped to 220 … 440.
double sidebarMaximum(double width);
// The stored width clamped to 220 … the maximum of this width.
double sidebarWidthFor(double storedWidth, double width);
// One drag step of the sidebar's handle: the width plus the movement, within minimum … maximum
// (a maximum below the minimum pins it at the minimum).
double sidebarDragWidth(double width, double dx, double minimum, double maximum);
// Compact, and a selected row, a contact being opened, or a pane other than the conversation.
bool isPageOpen(bool compact, bool hasSelectedRow, bool openingContact, HomePane pane);
// Compact, a selected row, and the conversation pane.
bool isConversationPage(bool compact, bool hasSelectedRow, HomePane pane);

// What the wide layout's detail area shows, in the order it is decided.
enum class WidePane {
    openingDirect,
    bots,
    archive,
    directInfo,
    newChat,
    conversation,
    groupInfo,
    empty,
};
QUILLORA_ENUM_NAMES(WidePane,
                    {WidePane::openingDirect, "openingDirect"},
                    {WidePane::bots, "bots"},
                    {WidePane::archive, "archive"},
                    {WidePane::directInfo, "directInfo"},
                    {WidePane::newChat, "newChat"},
                    {WidePane::conversation, "conversation"},
                    {WidePane::groupInfo, "groupInfo"},
                    {WidePane::empty, "empty"});

// What a compact page (or, without one, the compact body) shows, in the order it is decided.
enum class CompactBody {
    newChat,
    archive,
    bots,
    openingDirect,
    settingsPane,
    sectionList,
    directInfo,
    groupInfo,
    conversation,
};
QUILLORA_ENUM_NAMES(CompactBody,
                    {CompactBody::newChat, "newChat"},
                    {CompactBody::archive, "archive"},
                    {CompactBody::bots, "bots"},
                    {CompactBody::openingDirect, "openingDirect"},
                    {CompactBody::settingsPane, "settingsPane"},
                    {CompactBody::sectionList, "sectionList"},
                    {CompactBody::directInfo, "directInfo"},
                    {CompactBody::groupInfo, "groupInfo"},
                    {CompactBody::conversation, "conversation"});

// What lies under a compact page: the conversation beneath an information page, else the
// section's root list (or the settings pane).
enum class CompactBackground { conversation, settingsPane, sectionList };
QUILLORA_ENUM_NAMES(CompactBackground,
                    {CompactBackground::conversation, "conversation"},
                    {CompactBackground::settingsPane, "settingsPane"},
                    {CompactBackground::sectionList, "sectionList"});

struct PaneInputs {
    HomePane pane = HomePane::conversation;
    RailItem section = RailItem::chats;
    bool hasRow = false;
    bool rowIsDirect = false;
    bool openingContact = false;
};

WidePane widePaneFor(const PaneInputs &in);
CompactBody compactBodyFor(const PaneInputs &in);
CompactBackground compactBackgroundFor(const PaneInputs &in);

// The mini call overlay: shown while the call page is not pushed and a provided call has a
// gazebo in a phase other than idle and leaving, except in the wide calls section (which shows
// the call itself).
struct MiniCallInputs {
    bool callPageOpen = false;
    bool hasCall = false;
    bool hasCurrentGazebo = false;
    bool idleOrLeaving = true;
    bool compact = false;
    RailItem section = RailItem::chats;
};
bool isMiniCallOverlayShown(const MiniCallInputs &in);
// The window's top padding plus the nav bar's 58 while a conversation is shown, else 0.
double miniCallOverlayTop(double topPadding, RailItem section, bool hasRow, HomePane pane);
// 68 while the bottom bar is shown, else 0.
double miniCallOverlayBottom(bool bottomBarShown);

// The newest message of a chat's open timeline, as the delivery mark reads it.
struct TimelineTail {
    bool mine = false;
    MessageDelivery delivery = MessageDelivery::Stored;
    QString messageId;
    MessageReceipt receipt = MessageReceipt::None;
};
// The delivery mark of a chat row: none without the own user id; from the open timeline's
// newest message when it is the user's own; else from the row's last-message receipt.
std::optional<ChatListOutgoingStatus> outgoingStatus(const ChatListItem &row,
                                                     const std::optional<QString> &ownUserId,
                                                     const std::optional<TimelineTail> &tail);

// The archive row's label: none before the archive was ever read; else the count, with "+"
// while a further page exists.
std::optional<QString> archivedLabel(LoadPhase phase, qsizetype count, bool hasMore);

// How a thread is begun, by the kind of platform.
QString howToBeginAThread(bool touchPlatform);

} // namespace quillora
