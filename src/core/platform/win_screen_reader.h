#pragma once
// The screen reader setting of Windows: SystemParametersInfo(SPI_GETSCREENREADER), read at start
// and again whenever the system broadcasts WM_SETTINGCHANGE for SPI_SETSCREENREADER (screen
// readers set it). Compiled on Windows only.

#include "core/platform/platform_screen_reader.h"

#include <QAbstractNativeEventFilter>

namespace quillora {

class WinScreenReader final : public PlatformScreenReader, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit WinScreenReader(QObject *parent = nullptr);
    ~WinScreenReader() override;

    bool screenReaderOn() const override { return m_on; }

private:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
    static bool probe();

    bool m_on = false;
};

} // namespace quillora
