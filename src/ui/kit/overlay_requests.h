#pragma once
// What view models ask the overlay service to show: modals (dialog content given as a QML
// source), confirmations, context menus and desktop action menus.

#include <QPointF>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <functional>

namespace quillora {

// Centre: a dialog; Bottom: a sheet; FullWindow: a page over the whole window (no barrier, the
// content takes every pixel), for screens such as the camera that open above everything.
enum class PaneModalPlacement { Centre, Bottom, FullWindow };

struct ModalRequest {
    QUrl source;                 // the content: an item with `signal finished(var result)`
    QVariantMap properties;      // initial properties of the content
    PaneModalPlacement placement = PaneModalPlacement::Centre;
    bool inPane = false;         // confined to the detail pane when one is shown
};

struct ConfirmRequest {
    QString title;
    QString message;
    QString confirmLabel = QStringLiteral("Подтвердить");
    QString cancelLabel = QStringLiteral("Отмена");
    bool destructive = false;
};

// One entry of a pop-up menu: an item with a value, or a divider.
struct MenuEntry {
    enum class Kind { Item, Divider };
    static constexpr double kItemHeight = 48;
    static constexpr double kDividerHeight = 16;

    Kind kind = Kind::Item;
    QVariant value;
    QString label;
    int icon = 0;              // Lucide code point, 0 for none
    bool destructive = false;
    bool enabled = true;
    double height = kItemHeight;
    // Desktop action menus only: runs after the menu has closed with this entry chosen.
    std::function<void()> onSelected;
    // A leading entry drawn by its own QML (`source`, made with `properties`, `width` px wide):
    // the item's `picked(value)` closes the menu, then `onPicked` receives the value. Its
    // `objectName` is `key`.
    QString source;
    QVariantMap properties;
    double width = 0;
    QString key;
    std::function<void(const QVariant &value)> onPicked;

    static MenuEntry item(QVariant value, QString label, int icon = 0, bool destructive = false);
    static MenuEntry divider();
    QVariantMap toVariantMap() const;
};

struct DesktopActionMenuItem {
    int icon = 0;                     // Lucide code point
    QString label;
    std::function<void()> onSelected; // runs after the menu has closed with this entry
    bool destructive = false;
};

// Android and iOS show context menus as bottom sheets; every other platform as pop-up menus.
constexpr bool isSoftKeyboardPlatform()
{
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
    return true;
#else
    return false;
#endif
}

// Height of one desktop action entry, and the menu's padding above and below its entries.
inline constexpr double kDesktopActionItemHeight = 38;
inline constexpr double kDesktopActionMenuPadding = 16;
inline constexpr double kDesktopActionMenuGap = 8;

// Estimated height: 38 per item + the leading entries' own heights + 16.
double desktopActionMenuHeight(qsizetype itemCount, const QList<MenuEntry> &leadingItems);
// Where the menu is anchored: `position`, or, with `above`, moved up by the height + 8 so the
// menu ends 8 px above the point.
QPointF desktopActionMenuAnchor(QPointF position, qsizetype itemCount,
                                const QList<MenuEntry> &leadingItems, bool above);

} // namespace quillora
