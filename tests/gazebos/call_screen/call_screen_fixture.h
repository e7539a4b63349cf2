#pragma once
// The call screen over the real call controller with its scripted neighbours (see
// call_controller_fixture.h), the scripted overlays, an unserved picture-in-picture channel and
// a lifecycle driven by hand.

#include "../call/call_controller_fixture.h"
#include "fake_app_lifecycle.h"
#include "fake_overlays.h"
#include "features/gazebos/presentation/call/gazebo_call_participants_model.h"
#include "features/gazebos/presentation/call/gazebo_call_screen_model.h"

namespace quillora::test {

struct CallScreenFixture : CallFixture {
    FakeOverlays overlays;
    LoopbackMessenger pipMessenger;
    FakeAppLifecycle lifecycle;
    int closes = 0;
    std::optional<GazeboPreparedCallIdentity> identity;
    std::unique_ptr<GazeboCallScreenModel> screen;

    ~CallScreenFixture()
    {
        screen.reset();
        drainEventLoop();
    }

    GazeboCallScreenModel &open(bool embedded, GazeboCallScreenModel::Options options = {})
    {
        options.embedded = embedded;
        options.onClose = [this] { ++closes; };
        options.preparedIdentity = [this] { return identity; };
        screen = std::make_unique<GazeboCallScreenModel>(*call, overlays, pipMessenger,
                                                         &lifecycle, clock, std::move(options));
        return *screen;
    }

    void selectGazebo(const QString &id)
    {
        test::waitFor(call->select(gazebo(id), {row(QStringLiteral("u1"), QStringLiteral("Анна"))}));
        settle();
    }
};

} // namespace quillora::test
