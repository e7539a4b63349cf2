#pragma once
// The QML singleton `Kit`: the window's overlay service (`Kit.overlays`, `Kit.toasts`) and page
// stack (`Kit.pages`), the detail pane lookup and pane modals, the platform rules of the kit
// (and whether the platform asks for animations off), the media size rules and the rules the
// avatars and the code field draw by.
// One instance per QML engine; the composition root (or a test) installs the overlay host and
// the page stack.

#include "ui/kit/overlay_host.h"
#include "ui/kit/page_stack_host.h"

#include <QColor>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QSizeF>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace quillora {

class UiKit : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Kit)
    QML_SINGLETON
    Q_PROPERTY(quillora::OverlayHost *overlays READ overlays NOTIFY overlaysChanged)
    Q_PROPERTY(quillora::ToastHost *toasts READ toasts NOTIFY overlaysChanged)
    Q_PROPERTY(quillora::PageStackHost *pages READ pages NOTIFY pagesChanged)
    Q_PROPERTY(QQuickItem *activePane READ activePane NOTIFY activePaneChanged)
    Q_PROPERTY(bool desktop READ isDesktop CONSTANT)
    Q_PROPERTY(double navBarActionExtent READ navBarActionExtent CONSTANT)
    // The platform's accessibility setting that turns animations off (reduce motion).
    Q_PROPERTY(bool disableAnimations READ disableAnimations NOTIFY disableAnimationsChanged)
public:
    // Toast tones, as QML passes them: Kit.Neutral, Kit.Success, Kit.Caution, Kit.Failure.
    enum Tone { Neutral, Success, Caution, Failure };
    Q_ENUM(Tone)

    // No default constructor: QML must make the engine's instance through create().
    explicit UiKit(QObject *parent);

    static UiKit *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);
    static UiKit *forEngine(QQmlEngine &engine);

    void setOverlays(OverlayHost *overlays);
    OverlayHost *overlays() const { return m_overlays; }
    ToastHost *toasts() const { return m_overlays ? m_overlays->toasts() : nullptr; }
    void setPages(PageStackHost *pages);
    PageStackHost *pages() const { return m_pages; }

    bool disableAnimations() const { return m_disableAnimations; }
    void setDisableAnimations(bool on);

    // Linux, macOS and Windows: pop-up menus, 40 px nav-bar action squares.
    bool isDesktop() const { return !isSoftKeyboardPlatform(); }
    double navBarActionExtent() const { return isDesktop() ? 40 : 48; }

    // DetailPane.of: the detail pane that holds `item`, or null.
    Q_INVOKABLE QQuickItem *detailPaneOf(QQuickItem *item) const;
    // The pane a modal requested by a view model goes to (the one DetailPane on screen).
    QQuickItem *activePane() const { return m_activePane; }
    Q_INVOKABLE void registerPane(QQuickItem *pane);
    Q_INVOKABLE void unregisterPane(QQuickItem *pane);

    // showPaneModal: inside a detail pane the content covers only the pane; elsewhere the same
    // content opens window-wide. `onResult` receives the value it closed with (undefined when
    // dismissed). `placement`: "centre" or "bottom".
    Q_INVOKABLE void showPaneModal(QQuickItem *context, const QUrl &source,
                                   const QVariantMap &properties, const QString &placement,
                                   const QJSValue &onResult = QJSValue());
    // A toast from QML (no handler): Kit.showToast("Сохранено", Kit.Success).
    Q_INVOKABLE void showToast(const QString &message, int tone = Neutral,
                               const QString &actionLabel = QString());

    // showContextMenu from QML: `entries` are {value, label, icon, destructive, enabled} or
    // {divider: true}; `onChosen(value)` gets the chosen value (undefined when dismissed).
    Q_INVOKABLE void showContextMenu(double x, double y, const QVariantList &entries,
                                     const QJSValue &onChosen = QJSValue());
    // showDesktopActionMenu from QML: `items` are {label, icon, destructive};
    // `onChosen(index)` runs after the menu closed with that item.
    Q_INVOKABLE void showDesktopActionMenu(double x, double y, const QVariantList &items,
                                           bool above = false,
                                           const QJSValue &onChosen = QJSValue());

    Q_INVOKABLE double mediaMaxWidthOn(double windowWidth) const;
    Q_INVOKABLE double mediaMaxHeightOn(double windowWidth) const;
    // Width or height below 1 (or missing) counts as unknown.
    Q_INVOKABLE QSizeF mediaSize(int width, int height, double fallbackAspect, double maxWidth,
                                 double maxHeight) const;

    // Avatars: identityColor of a person's or chat's id, the initials of a name, the status
    // dot (`presence` a PresenceStatus name or ""; a PresenceDot number, 0 for none, and its
    // label: plain values, so an avatar recycled in a scrolled list makes no script object) and
    // the image source of a stored picture (empty for none).
    Q_INVOKABLE QColor identityColor(const QString &seed) const;
    Q_INVOKABLE QString initialsOf(const QString &name) const;
    Q_INVOKABLE int presenceDot(const QString &presence, bool online, bool showOffline) const;
    Q_INVOKABLE QString presenceDotLabel(int dot) const;
    Q_INVOKABLE QUrl avatarSource(const QString &avatarUrl) const;

    // Lays out now, innermost first, every positioner (Column, Row, Grid, Flow) and layout at or
    // under `item` whose children changed since it last placed them. They otherwise wait for
    // the next frame's polish, so a list delegate made with content measured by them reports a
    // stale height to its list, which then builds rows for far more than its viewport.
    Q_INVOKABLE void settleLayout(QQuickItem *item) const;

    // The one-time-code field: its active cell (-1 without focus) and the shake's offset.
    Q_INVOKABLE int otpActiveCell(int typedCharacters, bool focused) const;
    Q_INVOKABLE double otpShakeOffset(double progress) const;

signals:
    void overlaysChanged();
    void pagesChanged();
    void disableAnimationsChanged();
    void activePaneChanged();

private:
    static void answer(QPointer<UiKit> kit, QJSValue callback, const std::optional<QVariant> &result);

    QPointer<OverlayHost> m_overlays;
    QPointer<PageStackHost> m_pages;
    QPointer<QQuickItem> m_activePane;
    bool m_disableAnimations = false;
};

} // namespace quillora
