/*
 * Checks how light or dark is decided: from a window colour, from a registry value, and live from
 * the application palette, with the fake's change signal tested last. The first test calls static
 * functions and leaves nothing behind. The palette test changes state shared by the whole process,
 * so it has to restore the original palette before it ends.
 */
#include "core/platform/qt_platform_brightness.h"
#include "fake_platform_brightness.h"

#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

using namespace quillora;

TEST(QtPlatformBrightness, Rules)
{
    // The rows for grey 128 and 127 pin the threshold: 128 is still light, 127 is already dark.
    const struct {
        QColor window;
        Brightness expected;
    } colours[] = {
        {QColor(255, 255, 255), Brightness::Light}, {QColor(239, 239, 239), Brightness::Light},
        {QColor(128, 128, 128), Brightness::Light}, {QColor(127, 127, 127), Brightness::Dark},
        {QColor(53, 53, 53), Brightness::Dark},     {QColor(0, 0, 0), Brightness::Dark},
    };
    for (const auto &c : colours) {
        SCOPED_TRACE(c.window.name().toStdString());
        EXPECT_EQ(QtPlatformBrightness::fromWindowColor(c.window), c.expected);
    }

    // The text "0" counts like the number 0, while an empty or non-numeric value gives nullopt,
    // not a default brightness.
    const struct {
        QVariant registry;
        std::optional<Brightness> expected;
    } values[] = {
        {QVariant(0), Brightness::Dark},
        {QVariant(1), Brightness::Light},
        {QVariant(QStringLiteral("0")), Brightness::Dark},
        {QVariant(), std::nullopt},
        {QVariant(QStringLiteral("unknown")), std::nullopt},
    };
    for (const auto &c : values) {
        SCOPED_TRACE(c.registry.toString().toStdString());
        EXPECT_EQ(QtPlatformBrightness::fromAppsUseLightTheme(c.registry), c.expected);
    }
}

TEST(QtPlatformBrightness, FollowsTheApplicationPalette)
{
    const QPalette original = QGuiApplication::palette();
    QtPlatformBrightness brightness;
    // The expected signals depend on a light start; from a dark one the first palette change would
    // announce nothing.
    ASSERT_EQ(brightness.brightness(), Brightness::Light);
    QStringList seen;
    QObject::connect(&brightness, &PlatformBrightness::changed,
                     [&](Brightness value) { seen.append(toName(value)); });

    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    QGuiApplication::setPalette(dark);
    dark.setColor(QPalette::WindowText, Qt::white); // another change, still dark
    QGuiApplication::setPalette(dark);
    EXPECT_EQ(brightness.brightness(), Brightness::Dark);
    QGuiApplication::setPalette(original);

    // Three palettes were set but two signals are expected, because the second left the window
    // colour at 30.
    EXPECT_EQ(seen, (QStringList{"dark", "light"}));
    EXPECT_EQ(brightness.brightness(), Brightness::Light);
}

TEST(FakePlatformBrightness, AnnouncesSwitches)
{
    FakePlatformBrightness brightness(Brightness::Dark);
    int changes = 0;
    QObject::connect(&brightness, &PlatformBrightness::changed, [&] { ++changes; });
    // The fake is dark already, so this call must stay silent and the switch to light gives the
    // single change.
    brightness.setBrightness(Brightness::Dark);
    brightness.setBrightness(Brightness::Light);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(brightness.brightness(), Brightness::Light);
}
