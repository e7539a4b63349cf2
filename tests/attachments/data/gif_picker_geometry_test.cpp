/*
 * Checks the pure calculations behind the GIF picker: where the popover goes, how tall the sheet
 * is and which country a list of locales names. Each takes plain values and returns a result, so
 * no window, store or event loop is needed.
 */
#include "features/attachments/presentation/gif_picker_geometry.h"

#include <gtest/gtest.h>

using namespace quillora;

TEST(GifPickerGeometryTest, PlacesThePopoverAboveItsAnchorInsideTheWindow)
{
    struct Case {
        const char *name;
        QSizeF window;
        QRectF anchor;
        QPointF position;
    };
    // The panel is 460 px wide and starts 432 px above the anchor's top, so the second case gives
    // 940 - 460 = 480 and 660 - 432 = 228. Results are kept 12 px inside the window: 1280 - 460 -
    // 12 = 808 is the furthest right. When the window is too narrow for both margins, the left one
    // wins.
    const Case cases[] = {
        {"near the left edge", {1280, 720}, QRectF(260, 700, 40, 40), {12, 268}},
        {"right edges lined up", {1280, 720}, QRectF(900, 660, 40, 40), {480, 228}},
        {"past the right edge", {1280, 720}, QRectF(1250, 660, 40, 40), {808, 228}},
        {"too close to the top", {1280, 720}, QRectF(900, 100, 40, 40), {480, 12}},
        {"a window narrower than the panel keeps the left margin", {300, 720},
         QRectF(200, 660, 40, 40), {12, 228}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GifPickerGeometry::popoverPosition(c.window, c.anchor), c.position);
    }
}

TEST(GifPickerGeometryTest, SizesTheSheetByTheWindowOrTheKeyboard)
{
    // Without a keyboard the height is 42 % of the window, held between 280 and 380: 800 gives
    // 336, 500 would give 210 and 1000 would give 420. A keyboard's height replaces that share.
    EXPECT_DOUBLE_EQ(GifPickerGeometry::sheetHeight(800, 0), 336);
    EXPECT_DOUBLE_EQ(GifPickerGeometry::sheetHeight(500, 0), 280);
    EXPECT_DOUBLE_EQ(GifPickerGeometry::sheetHeight(1000, 0), 380);
    EXPECT_DOUBLE_EQ(GifPickerGeometry::sheetHeight(800, 300), 300);
}

TEST(GifPickerGeometryTest, TakesTheCountryOfTheFirstPreferredLocale)
{
    struct Case {
        QStringList locales;
        std::optional<QString> country;
    };
    // The region is found after either separator and behind a script such as Latn, and a numeric
    // region is kept. Retired codes become their successors, for example BU becomes MM. A bare
    // language or an empty list gives no country.
    const Case cases[] = {
        {{"ru-RU", "en-US"}, QStringLiteral("RU")},
        {{"en_US"}, QStringLiteral("US")},
        {{"sr-Latn-RS"}, QStringLiteral("RS")},
        {{"es-419"}, QStringLiteral("419")},
        {{"de-DD"}, QStringLiteral("DE")},
        {{"my-BU"}, QStringLiteral("MM")},
        {{"fr-FX"}, QStringLiteral("FR")},
        {{"pt-TP"}, QStringLiteral("TL")},
        {{"ar-YD"}, QStringLiteral("YE")},
        {{"fr-ZR"}, QStringLiteral("CD")},
        {{"ru"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locales.join(u',').toStdString());
        EXPECT_EQ(GifPickerGeometry::countryOf(c.locales), c.country);
    }
}
