/*
 * Builds menu entries, flattens them into maps for QML, and works out where a desktop action menu
 * goes from an estimate of its height.
 */
#include "ui/kit/overlay_requests.h"

namespace quillora {

MenuEntry MenuEntry::item(QVariant value, QString label, int icon, bool destructive)
{
    MenuEntry entry;
    entry.value = std::move(value);
    entry.label = std::move(label);
    entry.icon = icon;
    entry.destructive = destructive;
    return entry;
}

MenuEntry MenuEntry::divider()
{
    MenuEntry entry;
    entry.kind = Kind::Divider;
    entry.height = kDividerHeight;
    // A divider differs from an item in more than its kind: it is lower and disabled, so it cannot
    // pass for a choice.
    entry.enabled = false;
    return entry;
}

QVariantMap MenuEntry::toVariantMap() const
{
    // The callbacks onSelected and onPicked are left out of the map, so they stay on the C++ side.
    return {{QStringLiteral("divider"), kind == Kind::Divider},
            {QStringLiteral("value"), value},
            {QStringLiteral("label"), label},
            {QStringLiteral("icon"), icon},
            {QStringLiteral("destructive"), destructive},
            {QStringLiteral("enabled"), enabled},
            {QStringLiteral("height"), height},
            {QStringLiteral("source"), source},
            {QStringLiteral("properties"), properties},
            {QStringLiteral("width"), width},
            {QStringLiteral("key"), key}};
}

double desktopActionMenuHeight(qsizetype itemCount, const QList<MenuEntry> &leadingItems)
{
    double leading = 0;
    for (const MenuEntry &entry : leadingItems)
        leading += entry.height;
    // Three items and one leading divider give 38 * 3 + 16 + 16 = 146.
    return kDesktopActionItemHeight * double(itemCount) + leading + kDesktopActionMenuPadding;
}

QPointF desktopActionMenuAnchor(QPointF position, qsizetype itemCount,
                                const QList<MenuEntry> &leadingItems, bool above)
{
    if (!above)
        return position;
    const double height = desktopActionMenuHeight(itemCount, leadingItems);
    // With that height and y = 500, the anchor is 500 - 146 - 8 = 346.
    return {position.x(), position.y() - height - kDesktopActionMenuGap};
}

} // namespace quillora
