#pragma once
// Whether the operating system's accessibility setting asks applications to turn animations
// off ("reduce motion"); `changed` announces a switch.

#include <QObject>

namespace quillora {

class PlatformMotion : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool animationsDisabled() const = 0;

signals:
    void changed(bool animationsDisabled);
};

} // namespace quillora
