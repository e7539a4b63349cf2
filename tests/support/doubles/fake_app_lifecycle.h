#pragma once
// A lifecycle driven by hand, for tests: `setState` announces a new state like the platform.

#include "core/platform/app_lifecycle.h"

namespace quillora {

class FakeAppLifecycle final : public AppLifecycle {
    Q_OBJECT
public:
    explicit FakeAppLifecycle(std::optional<AppLifecycleState> initial = std::nullopt,
                              QObject *parent = nullptr)
        : AppLifecycle(parent)
    {
        if (initial)
            setCurrent(*initial);
    }

    void setState(AppLifecycleState state) { setCurrent(state); }
};

} // namespace quillora
