/*
 * Works out the home's layout from plain values: the sidebar's width, the pane or page to show,
 * the place of the floating call overlay, and the small labels and marks of the chat list. The
 * functions keep no state and change nothing, so equal inputs give equal answers. In the pane
 * choosers the order of the tests is part of the rule, because the first match wins. The wide and
 * compact choosers take the same inputs but fall back differently.
 */
#include "features/home/presentation/home_layout_rules.h"

#include "features/chats/domain/chat_list_item.h"

#include <algorithm>

namespace quillora {

using namespace homelayout;

// The limit itself already counts as wide.
bool isCompactWidth(double width)
{
    return width < kCompactBelow;
}

// What is left after the rail and the space reserved for the detail pane, held between the
// sidebar's own bounds. In a window too small for all three the minimum wins and the detail pane
// gets less than its reserve.
double sidebarMaximum(double width)
{
    return std::clamp(width - kRailWidth - kDetailReserve, kSidebarMinimum, kSidebarCeiling);
}

// Fits the stored width to the window for display only; the stored value is not touched, so a
// wider window brings it back.
double sidebarWidthFor(double storedWidth, double width)
{
    return std::clamp(storedWidth, kSidebarMinimum, sidebarMaximum(width));
}

// std::clamp needs its lower bound not to exceed the upper one, hence the inner max. With width
// 300, dx 50 and bounds 240 to 320 the result is 320; with a maximum of 200 it is 240.
double sidebarDragWidth(double width, double dx, double minimum, double maximum)
{
    return std::clamp(width + dx, minimum, std::max(minimum, maximum));
}

bool isPageOpen(bool compact, bool hasSelectedRow, bool openingContact, HomePane pane)
{
    return compact && (hasSelectedRow || openingContact || pane != HomePane::conversation);
}

bool isConversationPage(bool compact, bool hasSelectedRow, HomePane pane)
{
    return compact && hasSelectedRow && pane == HomePane::conversation;
}

WidePane widePaneFor(const PaneInputs &in)
{
    // Applies only while the contact's chat has no row yet; once the row exists the conversation
    // is shown instead.
    if (in.pane == HomePane::conversation && !in.hasRow && in.openingContact)
        return WidePane::openingDirect;
    if (in.pane == HomePane::bots)
        return WidePane::bots;
    if (in.pane == HomePane::archive)
        return WidePane::archive;
    if (in.pane == HomePane::directInfo && in.hasRow && in.rowIsDirect)
        return WidePane::directInfo;
    if (in.pane == HomePane::newChat)
        return WidePane::newChat;
    if (in.pane == HomePane::conversation && in.hasRow)
        return WidePane::conversation;
    if (in.pane == HomePane::groupInfo && in.hasRow)
        return WidePane::groupInfo;
    // Nothing selected, or a direct-information pane asked for a chat that is not direct.
    return WidePane::empty;
}

CompactBody compactBodyFor(const PaneInputs &in)
{
    // These three panes need no selected chat, so they are tested before the missing row sends the
    // rest back to the section.
    if (in.pane == HomePane::newChat)
        return CompactBody::newChat;
    if (in.pane == HomePane::archive)
        return CompactBody::archive;
    if (in.pane == HomePane::bots)
        return CompactBody::bots;
    if (in.pane == HomePane::conversation && !in.hasRow && in.openingContact)
        return CompactBody::openingDirect;
    if (!in.hasRow)
        return in.section == RailItem::settings ? CompactBody::settingsPane
                                                : CompactBody::sectionList;
    if (in.pane == HomePane::directInfo && in.rowIsDirect)
        return CompactBody::directInfo;
    if (in.pane == HomePane::groupInfo)
        return CompactBody::groupInfo;
    // Also reached by a direct-information pane on a chat that is not direct, where the wide
    // layout shows the empty pane.
    return CompactBody::conversation;
}

// Chooses what lies behind the page: an information page has its conversation there, the others
// have the section.
CompactBackground compactBackgroundFor(const PaneInputs &in)
{
    const bool infoPane = in.pane == HomePane::groupInfo || in.pane == HomePane::directInfo;
    if (infoPane && in.hasRow)
        return CompactBackground::conversation;
    return in.section == RailItem::settings ? CompactBackground::settingsPane
                                            : CompactBackground::sectionList;
}

bool isMiniCallOverlayShown(const MiniCallInputs &in)
{
    if (in.callPageOpen || !in.hasCall || !in.hasCurrentGazebo || in.idleOrLeaving)
        return false;
    // The wide calls section shows the call in its detail pane, so the overlay would double it.
    return !(!in.compact && in.section == RailItem::calls);
}

double miniCallOverlayTop(double topPadding, RailItem section, bool hasRow, HomePane pane)
{
    // Only an open conversation in chats or threads moves the overlay down, below the navigation
    // bar; elsewhere even the top padding is left out.
    const bool conversationShown = (section == RailItem::chats || section == RailItem::threads)
                                   && hasRow && pane == HomePane::conversation;
    return conversationShown ? topPadding + kNavBarHeight : 0.0;
}

double miniCallOverlayBottom(bool bottomBarShown)
{
    return bottomBarShown ? kBottomBarOverlayOffset : 0.0;
}

// Prefers the open timeline's last message, which also knows failed and pending, and falls back to
// the receipt in the list row when there is no tail or it is someone else's.
std::optional<ChatListOutgoingStatus> outgoingStatus(const ChatListItem &row,
                                                     const std::optional<QString> &ownUserId,
                                                     const std::optional<TimelineTail> &tail)
{
    if (!ownUserId)
        return std::nullopt;
    if (tail && tail->mine) {
        // Failed and pending are answered before the ids are compared, so they show even when the
        // row still holds an older message.
        switch (tail->delivery) {
        case MessageDelivery::Failed:
            return ChatListOutgoingStatus::failed;
        case MessageDelivery::Pending:
            return ChatListOutgoingStatus::pending;
        case MessageDelivery::Stored:
            break;
        }
        // The list and the timeline disagree about the last message: no mark.
        if (!row.lastMessage || row.lastMessage->id != tail->messageId)
            return std::nullopt;
        switch (tail->receipt) {
        case MessageReceipt::Read:
            return ChatListOutgoingStatus::read;
        case MessageReceipt::Delivered:
            return ChatListOutgoingStatus::delivered;
        // A stored message without a receipt counts as sent.
        case MessageReceipt::Sent:
        case MessageReceipt::None:
            return ChatListOutgoingStatus::sent;
        }
    }
    if (!row.lastMessage || !row.lastMessage->receipt)
        return std::nullopt;
    switch (*row.lastMessage->receipt) {
    case ChatListReceipt::sent:
        return ChatListOutgoingStatus::sent;
    case ChatListReceipt::delivered:
        return ChatListOutgoingStatus::delivered;
    case ChatListReceipt::read:
        return ChatListOutgoingStatus::read;
    }
    return std::nullopt;
}

// An archive not loaded yet has no label, while a loaded empty one shows "0". With 20 chats and
// more to load the label is "20+".
std::optional<QString> archivedLabel(LoadPhase phase, qsizetype count, bool hasMore)
{
    if (phase == LoadPhase::idle)
        return std::nullopt;
    QString label = QString::number(count);
    if (hasMore)
        label += QLatin1Char('+');
    return label;
}

QString howToBeginAThread(bool touchPlatform)
{
    return touchPlatform
               ? QStringLiteral("Удержите сообщение в группе и выберите «Обсудить в ветке».")
               : QStringLiteral("Наведите на сообщение в группе и нажмите значок ветки.");
}

} // namespace quillora
