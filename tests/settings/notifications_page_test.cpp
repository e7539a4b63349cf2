// The notifications page's switch over the sound settings and the preferences: what it shows,
// what is stored, and the caution when a value could not be stored.

#include "event_loop.h"
#include "fake_overlays.h"
#include "features/notifications/data/sound_settings.h"
#include "features/settings/presentation/notifications_page_view_model.h"
#include "in_memory_preferences.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quillora::test {
namespace {

// Drives a switch view model over sound settings that write to preferences held in memory. A
// toggle shows at once, while its write reaches the preferences after the event loop has run, so
// the tests call drain() before they look at stored values or toasts. They also drain once before
// the first toggle, so that work begun while the fixture was built does not mix with theirs.
const QString kKey = QStringLiteral("sounds.inApp.u1");

class NotificationsPage : public ::testing::Test {
protected:
    InMemoryPreferences preferences;
    SharedPreferencesSoundStore store{preferences};
    QString userId = QStringLiteral("u1");
    // Reads userId through the callback when it is asked, so a test can clear the user after
    // construction. It is declared after store and before page, which holds a pointer to it.
    SoundSettings sounds{[this] { return userId; }, store};
    FakeOverlays overlays;
    NotificationsPageViewModel page{&sounds, overlays};

    int writes() const
    {
        return int(preferences.operations().count(QStringLiteral("set ") + kKey));
    }
};

TEST_F(NotificationsPage, TwoQuickTogglesStoreTheLastAndTheSameValueStoresNothing)
{
    drain();
    EXPECT_TRUE(page.available());
    EXPECT_TRUE(page.enabled());
    QSignalSpy changed(&page, &NotificationsPageViewModel::changed);
    page.toggle(false);
    page.toggle(true);
    EXPECT_TRUE(page.enabled());
    EXPECT_EQ(changed.count(), 2);
    drain();
    EXPECT_EQ(std::get<bool>(preferences.values().at(kKey)), true);

    // Empties the log so that writes() counts just the repeated value; the earlier toggles have
    // left entries of their own.
    preferences.clearOperations();
    page.toggle(true);
    drain();
    EXPECT_EQ(writes(), 0);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(overlays.toasts().isEmpty());
}

TEST_F(NotificationsPage, WithoutAUserTheSwitchFlipsButNothingIsStored)
{
    drain();
    userId.clear();
    page.toggle(false);
    drain();
    EXPECT_FALSE(page.enabled());
    EXPECT_EQ(writes(), 0);
    EXPECT_TRUE(preferences.values().empty());
}

TEST_F(NotificationsPage, AValueThatCouldNotBeStoredHoldsAndIsSaidOnce)
{
    drain();
    // Armed after the first drain, so that the failure meets the toggle's write.
    preferences.failures().failNext(QStringLiteral("disk full"));
    page.toggle(false);
    drain();
    EXPECT_FALSE(page.enabled());
    ASSERT_EQ(overlays.toasts().size(), 1);
    EXPECT_EQ(overlays.lastToast()->message, QStringLiteral("Не удалось сохранить настройку звука"));
    EXPECT_EQ(overlays.lastToast()->tone, AppToastTone::Caution);

    // The next change is stored again, without a word.
    page.toggle(true);
    drain();
    EXPECT_EQ(overlays.toasts().size(), 1);
    EXPECT_EQ(std::get<bool>(preferences.values().at(kKey)), true);
}

TEST_F(NotificationsPage, WithoutSoundSettingsTheSwitchShowsOnAndIsDisabled)
{
    NotificationsPageViewModel bare(nullptr, overlays);
    EXPECT_FALSE(bare.available());
    EXPECT_TRUE(bare.enabled());
    bare.toggle(false);
    EXPECT_TRUE(bare.enabled());
}

} // namespace
} // namespace quillora::test
