/*
 * Runs GIF picking from anchor to result: it works out where the picker goes, opens it as a modal
 * through Overlays and decodes the value it closes with into a GifItem. showGifPicker does that
 * work for both GifScope entry points: pick returns the result to its awaiting caller, while
 * openPicker sends it out as the picked signal. GifScope also keeps the store's country current,
 * from its constructor, from setStore and from an event filter on the application. Neither entry
 * point opens anything until both a store and overlays are set.
 */
#include "features/attachments/presentation/gif_scope.h"

#include "core/async/spawn.h"
#include "features/attachments/data/gif_store.h"
#include "features/attachments/presentation/gif_panel_view_model.h"
#include "features/attachments/presentation/gif_picker_geometry.h"
#include "ui/kit/overlays.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLocale>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <memory>

namespace quillora {

namespace {

constexpr int kPopoverFadeMs = 120;
// The sheet's content leaves this much of the window above it.
constexpr double kSheetTopClearance = 24;
constexpr double kSheetMinimumContent = 180;

} // namespace

GifPickerAnchor::GifPickerAnchor(GifAnchorGetter anchor, QObject *parent)
    : QObject(parent), m_anchor(std::move(anchor))
{
    // Reads the anchor once at construction, so that place has a rectangle to fall back on if the
    // button later disappears.
    if (m_anchor) {
        if (const std::optional<QRectF> rect = m_anchor())
            m_openedAt = *rect;
    }
}

QPointF GifPickerAnchor::place(double windowWidth, double windowHeight) const
{
    // Asks the getter again on each call, so the popover follows a button that moves. With no
    // getter, or none returned, the rectangle from opening is used.
    std::optional<QRectF> now = m_anchor ? m_anchor() : std::nullopt;
    return GifPickerGeometry::popoverPosition(QSizeF(windowWidth, windowHeight), now.value_or(m_openedAt));
}

QString gifPickerSource()
{
    return QStringLiteral("qrc:/Quillora/features/attachments/presentation/GifPicker.qml");
}

QString gifSheetSource()
{
    return QStringLiteral("qrc:/Quillora/features/attachments/presentation/GifSheet.qml");
}

QCoro::Task<std::optional<GifItem>> showGifPicker(Overlays &overlays, GifAnchorGetter anchor,
                                                  GifStore &store, GifPickerOptions options)
{
    ModalRequest request;
    // Lives while the picker is open: the popover asks it for its place after every frame.
    auto anchorObject = std::make_unique<GifPickerAnchor>(std::move(anchor));
    if (options.touch) {
        // The field's focus goes, and with it the keyboard; the sheet takes the keyboard's place.
        if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            if (QObject *focused = app->focusObject()) {
                if (auto *item = qobject_cast<QQuickItem *>(focused))
                    item->setFocus(false);
            }
        }
        const double sheet = GifPickerGeometry::sheetHeight(options.windowHeight, options.keyboardHeight);
        // A window of 800 with a keyboard of 300 and a top inset of 40 leaves 800 - 300 - 40 - 24
        // = 436, so the content gets the smaller of the sheet height and 436. In a window of 480
        // the same sum gives 116, and the minimum of 180 takes its place.
        const double room = std::max(kSheetMinimumContent, options.windowHeight - options.keyboardHeight
                                                               - options.topInset - kSheetTopClearance);
        request.source = QUrl(gifSheetSource());
        request.placement = PaneModalPlacement::Bottom;
        request.properties = {{QStringLiteral("store"), QVariant::fromValue<QObject *>(&store)},
                              {QStringLiteral("contentHeight"), std::min(sheet, room)},
                              {QStringLiteral("keyboardInset"), options.keyboardHeight}};
    } else {
        request.source = QUrl(gifPickerSource());
        request.placement = PaneModalPlacement::FullWindow;
        request.properties = {{QStringLiteral("store"), QVariant::fromValue<QObject *>(&store)},
                              {QStringLiteral("anchor"), QVariant::fromValue<QObject *>(anchorObject.get())},
                              {QStringLiteral("_fadeMs"), kPopoverFadeMs}};
    }
    // anchorObject stays in this coroutine's frame across the wait, which keeps the raw pointer in
    // the properties valid until open completes.
    const std::optional<QVariant> closed = co_await overlays.open(std::move(request));
    if (!closed)
        co_return std::nullopt;
    co_return GifPanelViewModel::decodePick(*closed);
}

GifScope::GifScope(GifStore *store, PreferredLocales preferredLocales, QObject *parent)
    : QObject(parent), m_store(store), m_preferredLocales(std::move(preferredLocales))
{
    // Calling an empty std::function throws, so the default must be in place before tellCountry
    // asks for the locales.
    if (!m_preferredLocales)
        m_preferredLocales = [] { return QLocale::system().uiLanguages(); };
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
    tellCountry();
}

GifScope::~GifScope()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

GifStore *GifScope::store() const
{
    return m_store;
}

void GifScope::setStore(GifStore *store)
{
    if (store == m_store)
        return;
    m_store = store;
    // The store is told its country before the signal, so listeners to storeChanged meet a store
    // that already has it.
    tellCountry();
    emit storeChanged();
}

std::optional<QString> GifScope::country() const
{
    return GifPickerGeometry::countryOf(m_preferredLocales());
}

void GifScope::tellCountry()
{
    if (m_store)
        m_store->useAppLocale(country());
}

bool GifScope::eventFilter(QObject *watched, QEvent *event)
{
    // The application hears the change once; windows and items hear it again after it.
    if (event->type() == QEvent::LocaleChange && watched == QCoreApplication::instance())
        tellCountry();
    // The base class returns false, so the event is only observed here and still reaches its
    // target.
    return QObject::eventFilter(watched, event);
}

QCoro::Task<std::optional<GifItem>> GifScope::pick(GifAnchorGetter anchor)
{
    if (!m_store || !m_overlays)
        co_return std::nullopt;
    co_return co_await showGifPicker(*m_overlays, std::move(anchor), *m_store);
}

void GifScope::openPicker(QQuickItem *anchor)
{
    if (!m_store || !m_overlays)
        return;
    // The picker can outlive the button, so the getter holds it weakly and gives none once it is
    // gone or hidden.
    QPointer<QQuickItem> button(anchor);
    GifAnchorGetter getter = [button]() -> std::optional<QRectF> {
        if (!button || !button->window() || !button->isVisible())
            return std::nullopt;
        return button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
    };
    QPointer self(this);
    // The lambda captures nothing on purpose: a coroutine copies its parameters into its frame,
    // while captures would stay in the closure, which dies when openPicker returns.
    auto run = [](QPointer<GifScope> self, Overlays *overlays, GifAnchorGetter getter,
                  QPointer<GifStore> store) -> QCoro::Task<> {
        const std::optional<GifItem> gif = co_await showGifPicker(*overlays, std::move(getter), *store);
        // The scope may have been destroyed while the picker was open, hence the check before
        // emitting.
        if (self && gif)
            emit self->picked(GifPanelViewModel::encodePick(*gif));
    };
    spawn(run(self, m_overlays, std::move(getter), m_store), "gif picker");
}

} // namespace quillora

#include "moc_gif_scope.cpp"
