#pragma once
// The product setting. On Windows: "Show animations in Windows" off (SPI_GETCLIENTAREAANIMATION)
// disables animations. Elsewhere Qt 6.4 offers no such setting, so animations stay on unless the
// environment variable QUILLORA_REDUCE_MOTION is 1 (for development and screenshots). Worked
// out again whenever Qt reports a theme or settings change.

#include "core/platform/platform_motion.h"

namespace quillora {

class QtPlatformMotion final : public PlatformMotion {
    Q_OBJECT
public:
    explicit QtPlatformMotion(QObject *parent = nullptr);
    ~QtPlatformMotion() override;

    bool animationsDisabled() const override { return m_disabled; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static bool probe();

    bool m_disabled = false;
};

} // namespace quillora
