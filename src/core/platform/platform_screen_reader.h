#pragma once
// Whether the operating system says a screen reader is in use (the accessible-navigation
// setting): then toasts with an action stay until closed. `changed` announces a switch. A
// platform that does not tell counts as off.
//
//     std::unique_ptr<PlatformScreenReader> reader = createPlatformScreenReader();
//     connect(reader.get(), &PlatformScreenReader::changed, ...);

#include <QObject>

#include <memory>

namespace quillora {

class PlatformScreenReader : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool screenReaderOn() const = 0;

signals:
    void changed(bool on);
};

// The product implementation of this platform: on Windows SPI_GETSCREENREADER, elsewhere the
// accessibility bus launcher on the session bus.
std::unique_ptr<PlatformScreenReader> createPlatformScreenReader(QObject *parent = nullptr);

} // namespace quillora
