/*
 * Checks how the sound switch is kept for each user in the preferences: its default, the stored
 * choice, a change of user, and storage that fails or holds a wrong type. The tests assign
 * `userId`, which the settings read through a callback, then call reload and look at the in-memory
 * preferences. HeldReads goes between the store and those preferences to keep a read pending while
 * the switch is set.
 */
#include "core/async/completer.h"
#include "in_memory_preferences.h"
#include "event_loop.h"
#include "features/notifications/data/sound_settings.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quillora;

namespace {

// Preferences whose reads wait until the test lets them go.
class HeldReads final : public Preferences {
public:
    explicit HeldReads(Preferences &inner) : m_inner(inner) {}
    QCoro::Task<std::optional<PreferenceValue>> value(QString key) override
    {
        // The coroutine waits on its own completer while the list keeps a copy; completing the
        // copy must wake this one, so the two share one state.
        Completer<> gate;
        m_gates.push_back(gate);
        co_await gate.future();
        // The inner value is fetched only after the release, so the read sees what is stored then
        // and not what was stored when it was asked for.
        co_return co_await m_inner.value(key);
    }
    QCoro::Task<> setValue(QString key, PreferenceValue value) override
    {
        return m_inner.setValue(std::move(key), std::move(value));
    }
    QCoro::Task<> remove(QString key) override { return m_inner.remove(std::move(key)); }
    QCoro::Task<QStringList> keys() override { return m_inner.keys(); }

    void release()
    {
        // The list is emptied before any gate completes, because a resumed reader may ask for
        // another value and add a gate during the loop. That new read stays held.
        auto gates = std::move(m_gates);
        m_gates.clear();
        for (Completer<> &gate : gates)
            gate.complete();
    }

private:
    Preferences &m_inner;
    std::vector<Completer<>> m_gates;
};

class SoundSettingsTest : public ::testing::Test {
protected:
    InMemoryPreferences preferences;
    SharedPreferencesSoundStore store{preferences};
    QString userId = QStringLiteral("u1");

    std::unique_ptr<SoundSettings> makeSettings(SharedPreferencesSoundStore &from)
    {
        // The callback looks at the member when it is called, so assigning `userId` is enough to
        // change the user for a later reload.
        auto settings = std::make_unique<SoundSettings>([this] { return userId; }, from);
        // Lets the read that the constructor starts come to its end, unless a HeldReads keeps it
        // waiting.
        test::drain();
        return settings;
    }
    std::unique_ptr<SoundSettings> makeSettings() { return makeSettings(store); }
};

} // namespace

TEST_F(SoundSettingsTest, EachUserHasTheirOwnSwitchOnByDefault)
{
    EXPECT_EQ(SharedPreferencesSoundStore::keyFor(QStringLiteral("u1")),
              QStringLiteral("sounds.inApp.u1"));
    auto settings = makeSettings();
    EXPECT_TRUE(settings->enabled());
    test::waitFor(settings->setEnabled(false));
    EXPECT_EQ(preferences.values().at(QStringLiteral("sounds.inApp.u1")), PreferenceValue(false));

    // After a restart the stored choice holds.
    auto restarted = makeSettings();
    EXPECT_FALSE(restarted->enabled());

    // Another user shows the default first, then their own choice.
    QSignalSpy changed(restarted.get(), &SoundSettings::changed);
    userId = QStringLiteral("u2");
    test::waitFor(restarted->reload());
    EXPECT_TRUE(restarted->enabled());
    EXPECT_EQ(changed.count(), 1);

    // The switch shows true for u2, so u3's default changes nothing and only the stored false
    // emits: the count goes from 1 to 2.
    preferences.seed(QStringLiteral("sounds.inApp.u3"), false);
    userId = QStringLiteral("u3");
    test::waitFor(restarted->reload());
    EXPECT_FALSE(restarted->enabled());
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(SoundSettingsTest, ReloadDoesNothingWithoutAUserOrForTheSameUser)
{
    userId.clear();
    auto settings = makeSettings();
    EXPECT_TRUE(preferences.operations().isEmpty());
    test::waitFor(settings->setEnabled(false)); // nobody to store it for
    EXPECT_TRUE(preferences.values().empty());

    userId = QStringLiteral("u1");
    test::waitFor(settings->reload());
    test::waitFor(settings->reload());
    // Two reloads make one read: the first finds a new user, the second finds the same one.
    EXPECT_EQ(preferences.operations(), QStringList{"get sounds.inApp.u1"});
}

TEST_F(SoundSettingsTest, AChangeDropsARead)
{
    // The stored value differs from the default, so a late read that was still applied would turn
    // the switch off and be noticed.
    preferences.seed(QStringLiteral("sounds.inApp.u1"), false);
    HeldReads held(preferences);
    SharedPreferencesSoundStore heldStore(held);
    auto settings = makeSettings(heldStore);
    EXPECT_TRUE(settings->enabled()); // the read waits
    test::waitFor(settings->setEnabled(true)); // the same value: neither shown nor stored
    held.release();
    test::drain();
    EXPECT_TRUE(settings->enabled());
    EXPECT_EQ(preferences.values().at(QStringLiteral("sounds.inApp.u1")), PreferenceValue(false));
}

TEST_F(SoundSettingsTest, FailingPreferencesKeepTheSwitchUsable)
{
    preferences.seed(QStringLiteral("sounds.inApp.u1"), false);
    // Armed before the settings are made, since the operation that has to fail is the
    // constructor's read.
    preferences.failures().failNext(QStringLiteral("disk gone"));
    auto settings = makeSettings();
    EXPECT_TRUE(settings->enabled()); // unreadable: the default

    preferences.failures().failNext(QStringLiteral("disk gone"));
    test::waitFor(settings->setEnabled(false));
    EXPECT_FALSE(settings->enabled()); // not saved, still shown

    // A stored value of the wrong type reads as no choice.
    preferences.seed(QStringLiteral("sounds.inApp.u2"), QStringLiteral("off"));
    userId = QStringLiteral("u2");
    test::waitFor(settings->reload());
    EXPECT_TRUE(settings->enabled());
}
