/*
 * Gives QML one object per engine through which it opens modals, menus and toasts and asks for
 * drawing and size rules. The overlay calls turn script values into typed requests, start a
 * coroutine on the overlay host and pass the outcome to the script callback through answer;
 * without a host they do nothing. The rule methods hold no state and convert between QML's plain
 * types and the free functions that do the work.
 */
#include "ui/kit/qml_types/ui_kit.h"

#include "core/async/spawn.h"
#include "ui/kit/avatar_rules.h"
#include "ui/kit/otp_code_rules.h"
#include "ui/kit/qml_types/engine_instance.h"
#include "core/util/identity_color.h"
#include "core/util/initials.h"
#include "ui/theme/media_metrics.h"

#include <QQmlEngine>

namespace quillora {

UiKit::UiKit(QObject *parent) : QObject(parent) {}

UiKit *UiKit::forEngine(QQmlEngine &engine)
{
    return engineInstance<UiKit>(engine, "_quillora_kit");
}

UiKit *UiKit::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    // Script and C++ callers share one lookup, so both reach the same instance.
    return forEngine(*qmlEngine);
}

void UiKit::setDisableAnimations(bool on)
{
    if (m_disableAnimations == on)
        return;
    m_disableAnimations = on;
    emit disableAnimationsChanged();
}

void UiKit::setOverlays(OverlayHost *overlays)
{
    if (m_overlays == overlays)
        return;
    m_overlays = overlays;
    // Marks the host as owned by C++, so the engine's garbage collector does not delete it once
    // script drops its last reference. setPages does the same.
    if (overlays)
        QJSEngine::setObjectOwnership(overlays, QJSEngine::CppOwnership);
    emit overlaysChanged();
}

void UiKit::setPages(PageStackHost *pages)
{
    if (m_pages == pages)
        return;
    m_pages = pages;
    if (pages)
        QJSEngine::setObjectOwnership(pages, QJSEngine::CppOwnership);
    emit pagesChanged();
}

QQuickItem *UiKit::detailPaneOf(QQuickItem *item) const
{
    // The walk starts at the item itself, so a pane is its own answer, and the nearest of nested
    // panes wins. An item without the property reads as false.
    for (QQuickItem *it = item; it; it = it->parentItem()) {
        if (it->property("isDetailPane").toBool())
            return it;
    }
    return nullptr;
}

void UiKit::registerPane(QQuickItem *pane)
{
    m_activePane = pane;
    emit activePaneChanged();
}

void UiKit::unregisterPane(QQuickItem *pane)
{
    // A pane that is no longer the active one changes nothing: if B registers before A
    // unregisters, B stays active.
    if (m_activePane != pane)
        return;
    m_activePane = nullptr;
    emit activePaneChanged();
}

void UiKit::showPaneModal(QQuickItem *context, const QUrl &source,
                          const QVariantMap &properties, const QString &placement,
                          const QJSValue &onResult)
{
    if (!m_overlays)
        return;
    ModalRequest request;
    request.source = source;
    request.properties = properties;
    request.placement = placement == QLatin1String("bottom") ? PaneModalPlacement::Bottom
                                                             : PaneModalPlacement::Centre;
    QQuickItem *pane = detailPaneOf(context);
    request.inPane = pane != nullptr;
    // The content gets its pane as `_pane`, replacing any value the caller passed under that key.
    if (pane)
        request.properties.insert(QStringLiteral("_pane"), QVariant::fromValue<QObject *>(pane));
    // The lambda captures nothing on purpose. A coroutine keeps copies of its parameters, but
    // captures would live in `run`, which is gone once this method returns, while the modal is
    // still open. The kit travels as a QPointer, since it may be deleted during the wait.
    auto run = [](QPointer<UiKit> kit, OverlayHost *host, ModalRequest request,
                  QJSValue callback) -> QCoro::Task<> {
        const auto result = co_await host->open(std::move(request));
        answer(kit, callback, result);
    };
    spawn(run(this, m_overlays, std::move(request), onResult), "pane modal");
}

// An empty result reaches the callback as undefined, a present one as the engine's script value.
// The kit is tested first because the engine is found through it.
void UiKit::answer(QPointer<UiKit> kit, QJSValue callback, const std::optional<QVariant> &result)
{
    if (!kit || !callback.isCallable())
        return;
    QJSEngine *engine = qjsEngine(kit.data());
    callback.call({result && engine ? engine->toScriptValue(*result) : QJSValue()});
}

void UiKit::settleLayout(QQuickItem *item) const
{
    if (!item)
        return;
    // Children go first because an outer positioner places by their sizes: in a Row that holds a
    // Column, the Column must have its final width before the Row reads it. The types are matched
    // by class name, as Qt keeps these classes out of its public headers.
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        settleLayout(child);
    // Both place their children in their polish, which does nothing when nothing changed.
    if (item->inherits("QQuickBasePositioner") || item->inherits("QQuickLayout"))
        item->ensurePolished();
}

namespace {
QList<MenuEntry> entriesFrom(const QVariantList &list)
{
    QList<MenuEntry> entries;
    for (const QVariant &value : list) {
        const QVariantMap map = value.toMap();
        if (map.value(QStringLiteral("divider")).toBool()) {
            entries.append(MenuEntry::divider());
            continue;
        }
        MenuEntry entry = MenuEntry::item(map.value(QStringLiteral("value")),
                                          map.value(QStringLiteral("label")).toString(),
                                          map.value(QStringLiteral("icon")).toInt(),
                                          map.value(QStringLiteral("destructive")).toBool());
        // The default has to be given here, since a missing key would otherwise read as false and
        // disable the entry.
        entry.enabled = map.value(QStringLiteral("enabled"), true).toBool();
        entries.append(entry);
    }
    return entries;
}
} // namespace

void UiKit::showContextMenu(double x, double y, const QVariantList &entries,
                            const QJSValue &onChosen)
{
    if (!m_overlays)
        return;
    auto run = [](QPointer<UiKit> kit, OverlayHost *host, QPointF at, QList<MenuEntry> entries,
                  QJSValue callback) -> QCoro::Task<> {
        const auto result = co_await host->showContextMenu(at, std::move(entries));
        answer(kit, callback, result);
    };
    spawn(run(this, m_overlays, {x, y}, entriesFrom(entries), onChosen), "context menu");
}

void UiKit::showDesktopActionMenu(double x, double y, const QVariantList &items, bool above,
                                  const QJSValue &onChosen)
{
    if (!m_overlays)
        return;
    QList<DesktopActionMenuItem> actions;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QVariantMap map = items[i].toMap();
        // Each item's action carries its own copy of the callback and its position in `items`, so
        // the third one answers 2. The weak pointer lets an action that runs after the kit is gone
        // do nothing.
        QPointer<UiKit> kit(this);
        QJSValue callback = onChosen;
        actions.append({map.value(QStringLiteral("icon")).toInt(),
                        map.value(QStringLiteral("label")).toString(),
                        [kit, callback, i] { answer(kit, callback, QVariant(int(i))); },
                        map.value(QStringLiteral("destructive")).toBool()});
    }
    spawn(m_overlays->showDesktopActionMenu(std::move(actions), {x, y}, above), "action menu");
}

void UiKit::showToast(const QString &message, int tone, const QString &actionLabel)
{
    if (m_overlays)
        m_overlays->toasts()->showText(message, tone, actionLabel);
}

double UiKit::mediaMaxWidthOn(double windowWidth) const
{
    return messageMediaMaxWidthOn(windowWidth);
}

double UiKit::mediaMaxHeightOn(double windowWidth) const
{
    return messageMediaMaxHeightOn(windowWidth);
}

QSizeF UiKit::mediaSize(int width, int height, double fallbackAspect, double maxWidth,
                        double maxHeight) const
{
    const auto known = [](int v) { return v >= 1 ? std::optional<int>(v) : std::nullopt; };
    return messageMediaSize(known(width), known(height), fallbackAspect, maxWidth, maxHeight);
}

QColor UiKit::identityColor(const QString &seed) const
{
    // The qualified name picks the free function; unqualified, it would find this method instead.
    // The same holds for the namesakes below. fromRgba keeps the alpha, which QColor's constructor
    // from a QRgb ignores.
    return QColor::fromRgba(quillora::identityColor(seed));
}

QString UiKit::initialsOf(const QString &name) const
{
    return quillora::initialsOf(name);
}

int UiKit::presenceDot(const QString &presence, bool online, bool showOffline) const
{
    return int(quillora::presenceDotOf(presence, online, showOffline));
}

QString UiKit::presenceDotLabel(int dot) const
{
    // Script can pass any number, so the range is tested before the cast. This relies on none
    // being the lowest PresenceDot and offline the highest; a value added after offline would get
    // an empty label.
    if (dot < int(PresenceDot::none) || dot > int(PresenceDot::offline))
        return {};
    return quillora::presenceDotLabel(PresenceDot(dot));
}

QUrl UiKit::avatarSource(const QString &avatarUrl) const
{
    return avatarImageSource(avatarUrl);
}

int UiKit::otpActiveCell(int typedCharacters, bool focused) const
{
    return quillora::otpActiveCell(typedCharacters, focused);
}

double UiKit::otpShakeOffset(double progress) const
{
    return quillora::otpShakeOffset(progress);
}

} // namespace quillora

#include "moc_ui_kit.cpp"
