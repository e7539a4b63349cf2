#pragma once
// Gazebo presentation types that live in the gazebos library (so view models and tests use them
// without the QML module) and that QML creates or names.

#include "features/gazebos/presentation/gazebo_activity_watch.h"
#include "features/gazebos/presentation/gazebo_presence_geometry.h"
#include "features/gazebos/presentation/gazebo_recording_indicator_model.h"
#include "features/gazebos/presentation/gazebo_recording_ticker.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace quillora {

struct GazeboPresenceGeometryForeign {
    Q_GADGET
    QML_FOREIGN(quillora::GazeboPresenceGeometry)
    QML_NAMED_ELEMENT(GazeboPresenceGeometry)
};

struct GazeboActivityWatchForeign {
    Q_GADGET
    QML_FOREIGN(quillora::GazeboActivityWatch)
    QML_NAMED_ELEMENT(GazeboActivityWatch)
};

struct GazeboRecordingTickerForeign {
    Q_GADGET
    QML_FOREIGN(quillora::GazeboRecordingTicker)
    QML_NAMED_ELEMENT(GazeboRecordingTicker)
    QML_UNCREATABLE("made by the screen that owns the clock")
};

struct GazeboRecordingIndicatorModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::GazeboRecordingIndicatorModel)
    QML_NAMED_ELEMENT(GazeboRecordingIndicatorModel)
    QML_UNCREATABLE("made by the call screen over the recording controller")
};

} // namespace quillora
