/*
 * Turns the state of a GIF store into what the panel displays, and passes the user's actions back
 * to the store. Actions such as start(), search() and scrolled() only make requests; results
 * arrive through the store's changed signal, which runs storeChangedItems() to refresh m_items and
 * m_rows together. The texts and the body name are computed from the store and m_items on each
 * read, so the changed signal must follow every refresh.
 */
#include "features/attachments/presentation/gif_panel_view_model.h"

#include "core/json/json.h"
#include "features/attachments/data/gif_store.h"

namespace quillora {

GifPanelViewModel::GifPanelViewModel(QObject *parent) : QObject(parent)
{
}

GifPanelViewModel::~GifPanelViewModel()
{
    // Cut here because QObject's own destructor drops connections only after m_rows and m_items,
    // which the slot uses, are already destroyed.
    QObject::disconnect(m_connection);
}

GifStore *GifPanelViewModel::store() const
{
    return m_store;
}

void GifPanelViewModel::setStore(GifStore *store)
{
    if (store == m_store)
        return;
    // The old store is let go first; otherwise its later changes would still refresh this panel,
    // now from the new store.
    QObject::disconnect(m_connection);
    m_store = store;
    if (store)
        m_connection = connect(store, &GifStore::changed, this, &GifPanelViewModel::storeChangedItems);
    // The signal only reports later changes, so what the new store already holds is pulled once by
    // hand. With a null store this empties the grid.
    storeChangedItems();
    emit storeChanged();
}

void GifPanelViewModel::storeChangedItems()
{
    // This copy feeds the rows too, so a tile's index and the index given to pick() mean the same
    // GIF.
    m_items = m_store ? m_store->items() : QList<GifItem>();
    m_rows.setItems(m_items);
    emit changed();
}

void GifPanelViewModel::setGridWidth(double width)
{
    if (width == m_rows.width())
        return;
    m_rows.setWidth(width);
    emit gridWidthChanged();
}

QString GifPanelViewModel::body() const
{
    if (!m_store)
        return QStringLiteral("loading");
    // The order of these tests decides the result: a failure takes over the body only when there
    // are no GIFs, so one that comes with GIFs present leaves the grid up. Likewise a grid stays
    // during further loading, and "empty" needs a ready store without items.
    if (m_store->failure() && m_items.isEmpty())
        return QStringLiteral("failure");
    if (!m_items.isEmpty())
        return QStringLiteral("grid");
    if (m_store->phase() != GifPhase::ready)
        return QStringLiteral("loading");
    return QStringLiteral("empty");
}

QString GifPanelViewModel::failureText(GifFailure failure)
{
    switch (failure) {
    case GifFailure::query: return QStringLiteral("Такой запрос не подходит");
    case GifFailure::rateLimited: return QStringLiteral("Слишком часто. Подождите немного");
    case GifFailure::offline: return QStringLiteral("Нет соединения");
    case GifFailure::session: return QStringLiteral("Сессия устарела. Обновляем");
    case GifFailure::providerSlow: return QStringLiteral("KLIPY отвечает слишком долго");
    case GifFailure::providerConfused: return QStringLiteral("KLIPY ответил непонятным");
    case GifFailure::provider:
    case GifFailure::staleCursor: return QStringLiteral("KLIPY сейчас не отвечает");
    }
    return QStringLiteral("KLIPY сейчас не отвечает");
}

bool GifPanelViewModel::isRetryable(GifFailure failure)
{
    return failure != GifFailure::query;
}

QString GifPanelViewModel::failureText() const
{
    return m_store && m_store->failure() ? failureText(*m_store->failure()) : QString();
}

bool GifPanelViewModel::canRetry() const
{
    return m_store && m_store->failure() && isRetryable(*m_store->failure());
}

QString GifPanelViewModel::emptyText() const
{
    return m_store && m_store->isSearching() ? QStringLiteral("Ничего не нашлось")
                                             : QStringLiteral("Пока пусто");
}

QString GifPanelViewModel::creditLabel() const
{
    return m_items.isEmpty() ? QString() : m_items.first().label;
}

QString GifPanelViewModel::query() const
{
    return m_store ? m_store->query() : QString();
}

void GifPanelViewModel::start()
{
    if (m_store)
        m_store->requestOpen();
}

void GifPanelViewModel::search(const QString &text)
{
    if (m_store)
        m_store->searchFor(text);
}

void GifPanelViewModel::retry()
{
    if (m_store)
        m_store->requestRetry();
}

void GifPanelViewModel::scrolled(double contentY, double contentHeight, double viewHeight)
{
    const double maxOffset = contentHeight - viewHeight;
    if (!m_store || maxOffset <= 0)
        return;
    // With content 2000 high and a view of 600 the largest offset is 1400, so requests start at
    // contentY 1080. Nothing here remembers an earlier request: each scroll within that distance
    // calls requestMore() again.
    if (maxOffset - contentY <= kLoadMoreDistance)
        m_store->requestMore();
}

bool GifPanelViewModel::pick(int index)
{
    // A rejected index leaves m_picked unset, so a valid tap can still follow. Once set, the flag
    // is not reset by this class.
    if (m_picked || index < 0 || index >= m_items.size())
        return false;
    // Set before the pick goes out, so a second tap arriving meanwhile finds it.
    m_picked = true;
    emit pickedChanged();
    emit pickedGif(encodePick(m_items[index]));
    return true;
}

QString GifPanelViewModel::encodePick(const GifItem &item)
{
    return QString::fromStdString(item.toJson().dump());
}

std::optional<GifItem> GifPanelViewModel::decodePick(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    // The last argument turns parse exceptions off, so malformed text comes back as a discarded
    // value and ends as nullopt, as does valid JSON that is not an object.
    const Json json = Json::parse(value.toString().toStdString(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    return GifItem::fromJson(json);
}

} // namespace quillora

#include "moc_gif_panel_view_model.cpp"
