// The gazebo store disposed and deleted while each kind of its requests is on its way, then the
// answer arrives: the awaiting coroutine must end without touching the store (the sanitizers
// of the test build catch any use of it).

#include "core/async/spawn.h"
#include "destroy_in_flight.h"
#include "gazebo_store_fixture.h"

using namespace quillora;
using namespace quillora::test;

namespace {

class GazeboStoreDestroyed : public GazeboStoreFixture {};

} // namespace

TEST_F(GazeboStoreDestroyed, EachRequestEndsWithoutTouchingTheStore)
{
    const QString id = seed(QStringLiteral("Беседка"), 1);
    const InFlightCase cases[] = {
        {"the list", "/v1/gazebos", 0, [&] { spawn(store->load()); }},
        {"the feed", "/v1/gazebos/sync", 0, [&] { spawn(store->load()); }},
        {"the presence", "/v1/gazebos/presence", 0, [&] { spawn(store->load()); }},
        {"a new gazebo", "/v1/gazebos", 0,
         [&] { spawn(store->create(Json{{"title", "Новая"}, {"position", 2}})); }},
        {"a change", "/v1/gazebos/" + id, 0,
         [&] { spawn(store->update(id, Json{{"title", "Другая"}, {"commandId", "c2"}})); }},
        {"a deletion", "/v1/gazebos/" + id, 0,
         [&] { spawn(store->deleteGazebo(id, QStringLiteral("c3"))); }},
        {"the recordings", "/v1/gazebos/" + id + "/recording-sessions", 0,
         [&] { spawn(store->recordingSessions(id, std::nullopt)); }},
        {"a recording's summary", "/v1/gazebos/" + id + "/recording-sessions/s1/summary", 0,
         [&] { spawn(store->recordingSummary(id, QStringLiteral("s1"))); }},
    };
    for (const InFlightCase &c : cases) {
        SCOPED_TRACE(c.what);
        makeStore();
        store->useCache(cache);
        destroyWhileHeld(
            server, c,
            [&] {
                store->dispose();
                store.reset();
            },
            [&] { return http.inFlightCount() == 0; });
        settle();
    }
}
