#pragma once
// A screen reader switched by hand, for tests; `setOn` announces a switch like the platform.

#include "core/platform/platform_screen_reader.h"

namespace quillora {

class FakePlatformScreenReader final : public PlatformScreenReader {
    Q_OBJECT
public:
    explicit FakePlatformScreenReader(bool on = false, QObject *parent = nullptr)
        : PlatformScreenReader(parent), m_on(on)
    {
    }

    bool screenReaderOn() const override { return m_on; }

    void setOn(bool on)
    {
        if (on == m_on)
            return;
        m_on = on;
        emit changed(on);
    }

private:
    bool m_on;
};

} // namespace quillora
