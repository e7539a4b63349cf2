#pragma once
// What the device presence asks of the platform: how long the person has left this computer
// alone, and when the system goes to sleep and wakes up again.

#include "core/time/instant.h"
#include "core/util/enum_names.h"

#include <QCoroTask>
#include <QObject>

#include <optional>

namespace quillora {

enum class DesktopPowerEvent { suspend, resume };
QUILLORA_ENUM_NAMES(DesktopPowerEvent,
                    {DesktopPowerEvent::suspend, "suspend"},
                    {DesktopPowerEvent::resume, "resume"});

class SystemIdleSource {
public:
    virtual ~SystemIdleSource() = default;

    // The time since the last user input of this session; none when the system cannot tell
    // (no host answer, no display server, a platform without the service).
    virtual QCoro::Task<std::optional<Duration>> idleTime() = 0;
};

// Announces suspend and resume of the system on `events`, synchronously (direct connections).
// Events that arrive while nobody listens are lost.
class DesktopPowerSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void events(quillora::DesktopPowerEvent event);
};

} // namespace quillora
