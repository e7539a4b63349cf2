#pragma once
// What screens reach of GIF search: the root's GIF store and the picker that opens over the
// window. The scope tells the store the device's country when it starts, when it is given
// another store and whenever the platform's locales change (QEvent::LocaleChange): the first
// preferred locale's country, retired codes mapped to their successors, or none.
//
// showGifPicker opens the picker and completes with the chosen GIF, or none when it was closed
// without a pick. On a desktop it is a 460 × 420 popover above its anchor that follows the
// anchor after every frame; on a touch platform a bottom sheet in the keyboard's place.

#include "features/attachments/domain/gif_item.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class QQuickItem;

namespace quillora {

class GifStore;
class Overlays;

// The rectangle of the picker's anchor (the GIF button) in window coordinates, none when it is
// not laid out.
using GifAnchorGetter = std::function<std::optional<QRectF>()>;

// The picker's anchor as its QML sees it: where the popover goes in a window of a given size,
// from the anchor as it is now, else as it was when the picker opened.
class GifPickerAnchor : public QObject {
    Q_OBJECT
public:
    explicit GifPickerAnchor(GifAnchorGetter anchor, QObject *parent = nullptr);
    // The rectangle read at opening (the empty one at the origin when there was none).
    QRectF openedAt() const { return m_openedAt; }
    Q_INVOKABLE QPointF place(double windowWidth, double windowHeight) const;

private:
    GifAnchorGetter m_anchor;
    QRectF m_openedAt;
};

struct GifPickerOptions {
    bool touch = false;
    double windowHeight = 0;
    double keyboardHeight = 0;
    double topInset = 0;
};

QString gifPickerSource();
QString gifSheetSource();

// The chosen GIF, or none. The panel inside works on `store`, which outlives it.
QCoro::Task<std::optional<GifItem>> showGifPicker(Overlays &overlays, GifAnchorGetter anchor,
                                                  GifStore &store, GifPickerOptions options = {});

class GifScope : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("features/attachments/data/gif_store.h")
    Q_PROPERTY(quillora::GifStore *store READ store NOTIFY storeChanged)

public:
    using PreferredLocales = std::function<QStringList()>;

    // `preferredLocales` gives the platform's preferred locales, first the preferred one
    // (QLocale::system().uiLanguages() when not given). `overlays` shows the picker; it may be
    // set later, with the window.
    explicit GifScope(GifStore *store, PreferredLocales preferredLocales = {},
                      QObject *parent = nullptr);
    ~GifScope() override;

    GifStore *store() const;
    void setStore(GifStore *store);
    void setOverlays(Overlays *overlays) { m_overlays = overlays; }
    Overlays *overlays() const { return m_overlays; }

    // Opens the picker above `anchor` and completes with the chosen GIF; none when it closed
    // without a pick, or when there is no store or no window to show it in.
    QCoro::Task<std::optional<GifItem>> pick(GifAnchorGetter anchor);

    // Opens the picker above `anchor` (an item of the window); `picked` carries the chosen GIF.
    Q_INVOKABLE void openPicker(QQuickItem *anchor);
    // The country told to the store now.
    std::optional<QString> country() const;

signals:
    void storeChanged();
    // The chosen GIF (GifPanelViewModel::encodePick), after the picker closed with it.
    void picked(const QString &gif);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tellCountry();

    QPointer<GifStore> m_store;
    PreferredLocales m_preferredLocales;
    Overlays *m_overlays = nullptr;
};

} // namespace quillora
