#pragma once
// What the recording mark of a running call reads: whether the call's gazebo is being recorded,
// and since when. The recording controller answers it; screens take it as a pointer that may be
// null while no controller exists.

#include "core/time/instant.h"

#include <QObject>

#include <optional>

namespace quillora {

class GazeboRecordingSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool recordingActive() const = 0;
    // The active recording's start (UTC); none without one, or while it is not known.
    virtual std::optional<Instant> recordingStartedAt() const = 0;

signals:
    // Either value changed.
    void changed();
};

} // namespace quillora
