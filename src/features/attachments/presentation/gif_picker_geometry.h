#pragma once
// Where the GIF picker goes: the desktop popover's place beside its anchor, the touch sheet's
// height, and the country told to the GIF store from the platform's preferred locales.

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillora {

struct GifPickerGeometry {
    static constexpr double kPanelWidth = 460;
    static constexpr double kPanelHeight = 420;
    static constexpr double kMargin = 12;

    // The popover's top-left corner: its right edge on the anchor's right edge, its bottom 12 px
    // above the anchor's top, and at least 12 px from the window's left, right and top edges
    // (the left edge wins in a window too narrow for both).
    static QPointF popoverPosition(QSizeF window, QRectF anchor);

    // The keyboard's height when one shows, else 0.42 × the window height within 280…380.
    static double sheetHeight(double windowHeight, double keyboardHeight);

    // The country of the first preferred locale ("ru-RU", "en_US"), retired codes mapped to
    // their successors; none without a locale or a country.
    static std::optional<QString> countryOf(const QStringList &preferredLocales);
};

} // namespace quillora
