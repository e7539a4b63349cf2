#include "features/conversation/presentation/bubble/row_presentation_view.h"

#include <QQmlPropertyMap>

#include <initializer_list>

namespace quillora {

namespace {

// The keys presentMessageBubble (and a notice's card) may write, by map.
const std::initializer_list<const char *> kTopKeys = {
    "isMedia", "mediaWidth", "hasSecondary", "metaColor", "deliverySlotWidth",
    "ownsReactions", "reactions", "thread", "accessibleName", "accessibleDescription",
    "recordingSummary", "available", "body", "chrome", "placement"};
// What the content renderers give their bodies (`values`).
const std::initializer_list<const char *> kValuesKeys = {
    "text", "spans", "expanded", "linkCard", "attachment", "captionText", "captionSpans",
    "mediaHeight", "source", "assetId", "width", "height", "description", "credit", "title",
    "language", "gazeboTitle", "statusLine", "isError", "showAction", "busy", "hasAction",
    "actionLabel", "busyLabel", "cardKey", "actionKey", "glyph", "count", "size", "layout",
    "items", "gallery"};
// Written last: the components they pick read the rest.
const std::initializer_list<const char *> kSelectorKeys = {"body", "chrome", "placement"};
const std::initializer_list<const char *> kStyleKeys = {
    "unframed", "emphasised", "mediaOnly", "maxWidth", "insetLeft", "insetTop", "insetRight",
    "insetBottom", "fill", "topLeft", "topRight", "bottomRight", "bottomLeft", "border",
    "borderWidth", "shadow", "clips", "bottomSpacing"};
const std::initializer_list<const char *> kHeaderKeys = {"senderLabel", "forwarded", "quote",
                                                         "hasQuote", "empty"};
const std::initializer_list<const char *> kMetaKeys = {
    "time", "edited", "deleting", "mine", "reserveWidth", "reserveHeight", "opensReceipts",
    "markGlyph", "markSize", "markColor", "markTooltip", "markFailed"};

QQmlPropertyMap *mapWithKeys(QObject *owner, std::initializer_list<const char *> keys)
{
    auto *map = new QQmlPropertyMap(owner);
    for (const char *key : keys)
        map->insert(QString::fromLatin1(key), QVariant());
    return map;
}

bool isSelector(const QString &key)
{
    for (const char *selector : kSelectorKeys)
        if (key == QLatin1String(selector))
            return true;
    return false;
}

// Sets every key of `map` from `values`; keys `values` lacks become undefined. A key no list
// names is added (and stays): the top level of a card that grew a value still shows it.
// Setting a value equal to the one held notifies nothing.
void fill(QQmlPropertyMap *map, const QVariantMap &values, bool selectors)
{
    const QStringList held = map->keys();
    for (const QString &key : held) {
        if (isSelector(key) != selectors)
            continue;
        const auto found = values.constFind(key);
        map->insert(key, found == values.cend() ? QVariant() : *found);
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (!map->contains(it.key()) && isSelector(it.key()) == selectors)
            map->insert(it.key(), it.value());
}

} // namespace

RowPresentationView::RowPresentationView(QObject *owner)
    : m_top(mapWithKeys(owner, kTopKeys)),
      m_style(mapWithKeys(owner, kStyleKeys)),
      m_header(mapWithKeys(owner, kHeaderKeys)),
      m_meta(mapWithKeys(owner, kMetaKeys)),
      m_values(mapWithKeys(owner, kValuesKeys))
{
    // The nested maps are the same objects for every message.
    insertNested(m_top);
}

void RowPresentationView::insertNested(QVariantMap &map) const
{
    map.insert(QStringLiteral("style"), QVariant::fromValue<QObject *>(m_style));
    map.insert(QStringLiteral("header"), QVariant::fromValue<QObject *>(m_header));
    map.insert(QStringLiteral("meta"), QVariant::fromValue<QObject *>(m_meta));
    map.insert(QStringLiteral("values"), QVariant::fromValue<QObject *>(m_values));
}

void RowPresentationView::insertNested(QQmlPropertyMap *map) const
{
    QVariantMap nested;
    insertNested(nested);
    for (auto it = nested.cbegin(); it != nested.cend(); ++it)
        map->insert(it.key(), it.value());
}

void RowPresentationView::show(const QVariantMap &presentation)
{
    // The nested maps stay where they are: `fill` would clear a key the map lacks.
    QVariantMap rest = presentation;
    insertNested(rest);
    // A map that draws no bubble (a notice's card, none) drops the components first, before
    // the values they read go.
    const bool bubble = presentation.contains(QStringLiteral("body"));
    if (!bubble)
        fill(m_top, rest, true);
    fill(m_style, presentation.value(QStringLiteral("style")).toMap(), false);
    fill(m_header, presentation.value(QStringLiteral("header")).toMap(), false);
    fill(m_meta, presentation.value(QStringLiteral("meta")).toMap(), false);
    fill(m_values, presentation.value(QStringLiteral("values")).toMap(), false);
    fill(m_top, rest, false);
    if (bubble)
        fill(m_top, rest, true);
}

} // namespace quillora
