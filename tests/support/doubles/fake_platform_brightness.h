#pragma once
// A brightness set by hand, for tests; `setBrightness` announces a switch like the platform.

#include "core/platform/platform_brightness.h"

namespace quillora {

class FakePlatformBrightness final : public PlatformBrightness {
    Q_OBJECT
public:
    explicit FakePlatformBrightness(Brightness initial = Brightness::Light, QObject *parent = nullptr)
        : PlatformBrightness(parent), m_brightness(initial)
    {
    }

    Brightness brightness() const override { return m_brightness; }

    void setBrightness(Brightness brightness)
    {
        if (brightness == m_brightness)
            return;
        m_brightness = brightness;
        emit changed(brightness);
    }

private:
    Brightness m_brightness;
};

} // namespace quillora
