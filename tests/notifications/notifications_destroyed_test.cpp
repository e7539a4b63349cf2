// The sound switch and the message sounds deleted while each of their waits is pending (a
// preference read or write, the opening of a player), then the wait ends: the coroutine must
// end without touching what was deleted (the sanitizers of the test build catch any use of it).

#include "event_loop.h"
#include "fake_app_lifecycle.h"
#include "fake_clock.h"
#include "features/notifications/data/message_sounds.h"
#include "in_memory_preferences.h"
#include "scripted_players.h"
#include "gated_preferences.h"
#include "wait_gate.h"

#include <gtest/gtest.h>

using namespace quillora;
using namespace std::chrono_literals;

TEST(NotificationsDestroyed, EachWaitEndsWithoutTouchingWhatWasDeleted)
{
    struct Case {
        const char *what;
        std::function<void(SoundSettings &settings)> start;
    };
    const Case settingsCases[] = {
        {"reading the switch", [](SoundSettings &s) { s.requestEnabled(true); }},
        {"storing the switch", [](SoundSettings &s) { s.requestEnabled(false); }},
    };
    InMemoryPreferences preferences;
    test::WaitGate gate;
    test::GatedPreferences gated(preferences, gate);
    SharedPreferencesSoundStore store(gated);
    for (const Case &c : settingsCases) {
        SCOPED_TRACE(c.what);
        gate.close();
        // The constructor reads the signed-in user's choice at once.
        auto settings = std::make_unique<SoundSettings>([] { return QStringLiteral("u1"); }, store);
        c.start(*settings);
        ASSERT_TRUE(test::runUntil([&] { return gate.heldCount() > 0; }));
        settings.reset();
        gate.openAll();
        for (int round = 0; round < 4; ++round)
            test::drain();
    }

    // A sound whose player is still opening when the sounds end.
    FakeClock clock;
    FakeAppLifecycle lifecycle;
    AppInFront inFront{lifecycle};
    InMemoryPreferences plain;
    SharedPreferencesSoundStore plainStore(plain);
    SoundSettings settings([] { return QStringLiteral("u1"); }, plainStore);
    test::ScriptedPlayers players;
    AudioSoundOutput output(players.opener());
    auto sounds = std::make_unique<MessageSounds>(inFront, output, settings, clock);
    test::drain();
    players.holdOpenings();
    sounds->received(QStringLiteral("m1"));
    ASSERT_TRUE(test::runUntil([&] { return players.heldOpenings() == 1; }));
    sounds.reset();
    players.releaseOpenings();
    for (int round = 0; round < 4; ++round)
        test::drain();
    EXPECT_FALSE(players.log().contains(QStringLiteral("resume received")))
        << "nothing plays for sounds that are gone";
    test::waitFor(output.dispose());
}
