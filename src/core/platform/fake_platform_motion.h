#pragma once
// A reduce-motion setting set by hand, for tests; `setAnimationsDisabled` announces a switch.

#include "core/platform/platform_motion.h"

namespace quillora {

class FakePlatformMotion final : public PlatformMotion {
    Q_OBJECT
public:
    explicit FakePlatformMotion(bool disabled = false, QObject *parent = nullptr)
        : PlatformMotion(parent), m_disabled(disabled)
    {
    }

    bool animationsDisabled() const override { return m_disabled; }

    void setAnimationsDisabled(bool disabled)
    {
        if (disabled == m_disabled)
            return;
        m_disabled = disabled;
        emit changed(disabled);
    }

private:
    bool m_disabled;
};

} // namespace quillora
