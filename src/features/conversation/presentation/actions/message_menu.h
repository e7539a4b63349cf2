#pragma once
// One menu over a message: the rows a message offers (`messageMenuActions`, in a fixed order),
// and `showMessageMenu`, which shows them with the reaction strip as its first entry. With a
// pointer position (a secondary click) it is the kit's desktop action menu at the pointer;
// without one (an album tile's long press) it is the touch page, which dims the window and
// stacks the strip, the lifted copy and a card of rows around the anchor.
//
// A row's action and an emoji's reaction always run after the menu has closed.

#include <QCoroTask>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace quillora {

class Overlays;

struct MessageMenuAction {
    int icon = 0; // Lucide code point
    QString label;
    std::function<void()> onTap;
    bool danger = false;
};

// What a message offers; each row only when its callback is given.
struct MessageMenuCallbacks {
    std::function<void()> onCopy;
    std::function<void()> onDelete;
    std::function<void()> onForward;
    std::function<void()> onPin;
    std::function<void()> onReply;
    std::function<void()> onSelect;
    bool pinned = false;
    std::function<void()> onEdit;
    std::function<void()> onShowReceipts;
    std::function<void()> onThread;
    bool threaded = false;
};

// The rows in their fixed order: reply, thread, copy, pin, forward, select, edit, receipts,
// delete (the only danger row).
QList<MessageMenuAction> messageMenuActions(const MessageMenuCallbacks &callbacks);

// Whether a bubble has a menu: an actionable message with at least one action besides the
// thread (a thread alone is on the hover bar); an edit counts only while it is not being edited.
bool messageMenuAvailable(bool actionable, const MessageMenuCallbacks &callbacks, bool isEditing,
                          bool canReact);

struct MessageMenuOptions {
    bool alignEnd = false;
    // The pressed item's rectangle in window coordinates; none once it is not laid out.
    std::function<std::optional<QRectF>()> anchorOf;
    std::optional<QPointF> desktopPosition;
    QStringList reactionChoices;
    std::optional<QString> chosenReaction;
    std::function<void(const QString &emoji)> onReact;
    double subjectInset = 0;
    // The touch page's lifted copy: what it draws of the pressed item (an album tile: its
    // picture's source); empty for none.
    QVariantMap subject;
};

// The strip shows only with a react action and at least one choice; this one value decides both
// forms.
bool messageMenuShowsStrip(const MessageMenuOptions &options);

// The card's rows: the others in their order, then the danger rows; `dividerAfter` is the
// number of rows above the divider, none when one of the groups is empty.
struct MessageMenuCard {
    QList<MessageMenuAction> rows;
    std::optional<int> dividerAfter;
};
MessageMenuCard messageMenuCard(const QList<MessageMenuAction> &rows);

// The initial scroll of a strip `width` wide over `count` cells of 36 px that centres the chosen
// cell, clamped to the content; 0 without a choice in the list or when everything fits.
double reactionStripOffset(int count, int chosenIndex, double width);

inline constexpr double kReactionCell = 36;
inline constexpr double kDesktopStripWidth = 288;
inline constexpr double kDesktopStripHeight = 44;
inline constexpr char kDesktopReactionsKey[] = "message-menu-desktop-reactions";

// Shows the menu; completes when it has closed, or at once when there is nothing to show (no
// rows and no strip, or no anchor for the touch form).
QCoro::Task<> showMessageMenu(Overlays &overlays, QList<MessageMenuAction> actions,
                              MessageMenuOptions options);

} // namespace quillora
