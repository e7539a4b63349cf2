/*
 * Lets C++ coroutines ask a question through an overlay and wait for the answer. request() gives
 * each question an id, keeps a completer under it in m_pending and adds a row to m_requests for
 * the view. finish() and dismiss() both end in close(), which removes the two entries and resumes
 * the waiter with a value or with nothing. The public askers pack their arguments into a map and
 * translate the raw answer back; toasts take a separate way and have no answer.
 */
#include "ui/kit/overlay_host.h"

#include <QJSValue>

#include <QPointer>

#include <vector>

namespace quillora {

namespace {

// Order and count are kept, dividers included, so an index answered by the view fits the C++ list
// as well.
QVariantList entryList(const QList<MenuEntry> &entries)
{
    QVariantList list;
    list.reserve(entries.size());
    for (const MenuEntry &entry : entries)
        list.append(entry.toVariantMap());
    return list;
}

QString placementName(PaneModalPlacement placement)
{
    switch (placement) {
    case PaneModalPlacement::Bottom:
        return QStringLiteral("bottom");
    case PaneModalPlacement::FullWindow:
        return QStringLiteral("full");
    case PaneModalPlacement::Centre:
        break;
    }
    return QStringLiteral("centre");
}

// The index a menu answered with, when it names one of `count` entries.
std::optional<qsizetype> chosenIndex(const std::optional<QVariant> &result, qsizetype count)
{
    if (!result)
        return std::nullopt;
    // toInt() also returns 0 for a value it cannot convert; only the flag tells that from a real
    // choice of the first entry.
    bool ok = false;
    const int index = result->toInt(&ok);
    if (!ok || index < 0 || index >= count)
        return std::nullopt;
    return index;
}

} // namespace

OverlayHost::OverlayHost(Clock &clock, QObject *parent)
    : QObject(parent), m_toasts(clock), m_requests()
{
}

// The completers are moved to a local container first, so a waiter that calls back into the host
// while it is being completed cannot change the container this loop walks.
OverlayHost::~OverlayHost()
{
    // Whoever still waits learns that nothing was chosen.
    auto pending = std::move(m_pending);
    for (auto &[id, completer] : pending)
        completer.complete(std::nullopt);
}

void OverlayHost::showToast(const QString &message, AppToastTone tone, ToastAction action)
{
    m_toasts.show(message, tone, std::move(action));
}

QCoro::Task<OverlayHost::Result> OverlayHost::request(QString kind, QVariantMap data)
{
    const int id = m_nextId++;
    Completer<Result> completer;
    auto future = completer.future();
    // The completer has to be stored before the row appears. If the view answered while the row
    // was being added, close() would otherwise find no entry and the waiter would never be
    // resumed.
    m_pending.emplace(id, std::move(completer));
    m_requests.append(id, kind, data);
    co_return co_await future;
}

void OverlayHost::close(int id, Result result)
{
    const auto found = m_pending.find(id);
    // An id that is already closed is ignored, so a second answer to the same overlay does no
    // harm.
    if (found == m_pending.end())
        return;
    // The completer is taken out and both entries are removed before it completes, because the
    // waiter may run on at once and open its next overlay.
    auto completer = found->second;
    m_pending.erase(found);
    m_requests.remove(id);
    completer.complete(std::move(result));
}

void OverlayHost::finish(int id, const QVariant &result)
{
    // Even an invalid QVariant passed here counts as an answer, unlike dismiss(), which hands over
    // no value at all.
    close(id, result);
}

void OverlayHost::dismiss(int id)
{
    close(id, std::nullopt);
}

void OverlayHost::dismissAll()
{
    // close() erases from m_pending, so the ids are copied before the first call. An id that a
    // resumed waiter has closed meanwhile is skipped there.
    std::vector<int> ids;
    for (const auto &[id, completer] : m_pending)
        ids.push_back(id);
    // Newest first; closing one may open another (a waiter's next step), which stays.
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)
        close(*it, std::nullopt);
}

QCoro::Task<std::optional<QVariant>> OverlayHost::open(ModalRequest request)
{
    QVariantMap data{{QStringLiteral("source"), request.source},
                     {QStringLiteral("properties"), request.properties},
                     {QStringLiteral("placement"), placementName(request.placement)},
                     {QStringLiteral("inPane"), request.inPane}};
    // The parameter `request` hides the method of the same name, hence the explicit this.
    co_return co_await this->request(QStringLiteral("modal"), std::move(data));
}

QCoro::Task<bool> OverlayHost::confirm(ConfirmRequest request)
{
    QVariantMap data{{QStringLiteral("title"), request.title},
                     {QStringLiteral("message"), request.message},
                     {QStringLiteral("confirmLabel"), request.confirmLabel},
                     {QStringLiteral("cancelLabel"), request.cancelLabel},
                     {QStringLiteral("destructive"), request.destructive}};
    const Result result = co_await this->request(QStringLiteral("confirm"), std::move(data));
    // Dismissing the dialog counts as a refusal, as does an answer that does not convert to true.
    co_return result.has_value() && result->toBool();
}

QCoro::Task<std::optional<QVariant>> OverlayHost::showContextMenu(QPointF position,
                                                                  QList<MenuEntry> entries)
{
    QVariantMap data{{QStringLiteral("x"), position.x()},
                     {QStringLiteral("y"), position.y()},
                     {QStringLiteral("entries"), entryList(entries)}};
    const Result result = co_await request(QStringLiteral("contextMenu"), std::move(data));
    const auto index = chosenIndex(result, entries.size());
    // The list was taken by value and lives in the coroutine, so the index still fits it after the
    // wait. A dismissed menu, an index out of range and an entry that is not an item, such as a
    // divider, all give none.
    if (!index || entries[*index].kind != MenuEntry::Kind::Item)
        co_return std::nullopt;
    auto chosen = entries[*index].value;
    co_return chosen;
}

QCoro::Task<> OverlayHost::showDesktopActionMenu(QList<DesktopActionMenuItem> items,
                                                 QPointF position, bool above,
                                                 QList<MenuEntry> leadingItems)
{
    // With nothing to list, no row is added and the caller continues at once.
    if (items.isEmpty() && leadingItems.isEmpty())
        co_return;
    const QPointF anchor = desktopActionMenuAnchor(position, items.size(), leadingItems, above);
    // Leading entries come first and the actions follow, in one numbering that the lookup at the
    // end relies on.
    QVariantList entries = entryList(leadingItems);
    for (const DesktopActionMenuItem &item : items) {
        entries.append(QVariantMap{{QStringLiteral("divider"), false},
                                   {QStringLiteral("label"), item.label},
                                   {QStringLiteral("icon"), item.icon},
                                   {QStringLiteral("destructive"), item.destructive},
                                   {QStringLiteral("enabled"), true},
                                   {QStringLiteral("height"), kDesktopActionItemHeight}});
    }
    QVariantMap data{{QStringLiteral("x"), anchor.x()},
                     {QStringLiteral("y"), anchor.y()},
                     {QStringLiteral("entries"), entries}};
    const Result result = co_await request(QStringLiteral("actionMenu"), std::move(data));
    // A drawn entry answers {index, value}: the menu has closed before its value is taken.
    // From QML the answer is a script object; it is read as a map all the same.
    QVariant answer = result ? *result : QVariant();
    if (answer.metaType() == QMetaType::fromType<QJSValue>())
        answer = answer.value<QJSValue>().toVariant();
    if (answer.typeId() == QMetaType::QVariantMap) {
        const QVariantMap picked = answer.toMap();
        // This index is checked against the leading items only, as actions have no onPicked. A map
        // without a usable index calls nothing, and the method ends here either way.
        const auto at = chosenIndex(picked.value(QStringLiteral("index")), leadingItems.size());
        if (at && leadingItems[*at].onPicked)
            leadingItems[*at].onPicked(picked.value(QStringLiteral("value")));
        co_return;
    }
    // A plain number counts through both lists. With two leading entries and three actions, 1 is
    // the second leading entry, 3 is items[1], and 5 is rejected.
    const auto index = chosenIndex(result, leadingItems.size() + items.size());
    if (!index)
        co_return;
    // The menu has closed (its row is gone) before the handler runs.
    const std::function<void()> handler = *index < leadingItems.size()
                                              ? leadingItems[*index].onSelected
                                              : items[*index - leadingItems.size()].onSelected;
    // An entry may come without a handler, and calling an empty std::function would throw.
    if (handler)
        handler();
}

} // namespace quillora

#include "moc_overlay_host.cpp"
