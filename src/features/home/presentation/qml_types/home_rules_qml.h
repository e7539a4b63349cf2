/*
 * Forwards the home screen's layout constants and section rules to QML and keeps no state of its
 * own. Sections arrive as names and are parsed before a rule is applied; a name that matches none
 * gets a fallback result instead of an error. Section entries and badges go back as variant maps,
 * which QML reads by key.
 */
#pragma once
// The QML singleton `HomeRules`: the section table and the rules the rail, the bottom bar and
// the resizable sidebar draw by, for views that hold no model of their own.

#include "features/home/presentation/home_layout_rules.h"
#include "features/home/presentation/home_sections.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace quillora {

class HomeRules : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(HomeRules)
    QML_SINGLETON
    Q_PROPERTY(double railWidth READ railWidth CONSTANT)
    Q_PROPERTY(double sidebarMinimum READ sidebarMinimum CONSTANT)
    Q_PROPERTY(double resizeHandleWidth READ resizeHandleWidth CONSTANT)
    Q_PROPERTY(QVariantMap settingsEntry READ settingsEntryMap CONSTANT)
public:
    // The QML engine makes the singleton through this constructor, so it must stay callable
    // without arguments.
    explicit HomeRules(QObject *parent = nullptr) : QObject(parent) {}

    double railWidth() const { return homelayout::kRailWidth; }
    double sidebarMinimum() const { return homelayout::kSidebarMinimum; }
    double resizeHandleWidth() const { return homelayout::kResizeHandleWidth; }

    // Each entry: {section, glyph, label}.
    Q_INVOKABLE QVariantList railEntries(bool showBots) const
    {
        // The qualifier is needed: inside the class the plain name finds this method, which hides
        // the free function.
        return toList(quillora::railEntries(showBots));
    }
    Q_INVOKABLE QVariantList bottomBarEntries() const
    {
        return toList(quillora::bottomBarEntries());
    }
    Q_INVOKABLE int bottomBarIndexOf(const QString &section) const
    {
        // A text that names no RailItem gives -1, so callers must expect an index outside the bar.
        const std::optional<RailItem> item = fromName<RailItem>(section);
        return item ? quillora::bottomBarIndexOf(*item) : -1;
    }
    Q_INVOKABLE double pillAlignment(int count, int index) const
    {
        return slidingSelectionAlignment(count, index);
    }
    // {count, highlighted} of a rail button.
    Q_INVOKABLE QVariantMap railBadge(const QString &section, int chatsUnread, int chatsMentions,
                                      int threadsUnread, int threadsMentions) const
    {
        const std::optional<RailItem> item = fromName<RailItem>(section);
        // The four counts fill the argument by position, so their order matters. An unknown
        // section gets a default RailBadge.
        const RailBadge badge = item ? railBadgeFor(*item, {chatsUnread, chatsMentions,
                                                            threadsUnread, threadsMentions})
                                     : RailBadge{};
        return {{QStringLiteral("count"), badge.count},
                {QStringLiteral("highlighted"), badge.highlighted}};
    }
    // The width a drag of `dx` from `width` reports, within minimum … maximum.
    Q_INVOKABLE double sidebarDragWidth(double width, double dx, double minimum,
                                        double maximum) const
    {
        // Without the qualifier this would call itself without end, as both take the same four
        // numbers.
        return quillora::sidebarDragWidth(width, dx, minimum, maximum);
    }

private:
    static QVariantMap toMap(const SectionEntry &entry)
    {
        // The section is passed as its name, the form in which QML sends sections back to the
        // methods above.
        return {{QStringLiteral("section"), toName(entry.section)},
                {QStringLiteral("glyph"), entry.glyph},
                {QStringLiteral("label"), entry.label}};
    }
    static QVariantList toList(const QList<SectionEntry> &entries)
    {
        QVariantList list;
        for (const SectionEntry &entry : entries)
            list << toMap(entry);
        return list;
    }
    // Private, yet usable as a property reader because moc's generated code belongs to the class.
    QVariantMap settingsEntryMap() const { return toMap(settingsEntry()); }
};

} // namespace quillora
