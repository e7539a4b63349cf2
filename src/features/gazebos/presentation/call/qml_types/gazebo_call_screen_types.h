/*
 * Registers C++ classes defined elsewhere as QML types, one small gadget for each, so QML files
 * can use them as property types. The gadgets hold no data or code; the type registration
 * generated from the macros is their whole effect. Each type is uncreatable, so QML receives its
 * objects from C++ and cannot declare one itself.
 */
#pragma once
// The call screens' view models, named in QML (made by the App scope and the screen model).

#include "features/gazebos/call/gazebo_video_track.h"
#include "features/gazebos/presentation/call/gazebo_audio_devices_model.h"
#include "features/gazebos/presentation/call/gazebo_call_participants_model.h"
#include "features/gazebos/presentation/call/gazebo_call_screen_model.h"
#include "features/gazebos/presentation/call/gazebo_mini_call_overlay_model.h"
#include "features/gazebos/presentation/call/gazebo_screen_share_picker_model.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace quillora {

// QML_FOREIGN points the registration at the real class, which keeps that class's own header free
// of QML macros. The QML_UNCREATABLE text is the error shown when QML tries to instantiate the
// type.
struct GazeboCallScreenModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::GazeboCallScreenModel)
    QML_NAMED_ELEMENT(GazeboCallScreenModel)
    QML_UNCREATABLE("made by App.newCallScreen")
};

struct GazeboCallParticipantsModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::GazeboCallParticipantsModel)
    QML_NAMED_ELEMENT(GazeboCallParticipantsModel)
    QML_UNCREATABLE("the participants of a GazeboCallScreenModel")
};

struct GazeboAudioDevicesModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::GazeboAudioDevicesModel)
    QML_NAMED_ELEMENT(GazeboAudioDevicesModel)
    QML_UNCREATABLE("made by the call screen's devices button")
};

struct GazeboScreenSharePickerModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::GazeboScreenSharePickerModel)
    QML_NAMED_ELEMENT(GazeboScreenSharePickerModel)
    QML_UNCREATABLE("made by the call screen's screen-share flow")
};

struct GazeboMiniCallOverlayModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::GazeboMiniCallOverlayModel)
    QML_NAMED_ELEMENT(GazeboMiniCallOverlayModel)
    QML_UNCREATABLE("made by App.newMiniCall")
};

// GazeboMediaView's `track` property has this type, so QML must know it to pass a track on.
struct GazeboVideoTrackForeign {
    Q_GADGET
    QML_FOREIGN(quillora::GazeboVideoTrack)
    QML_NAMED_ELEMENT(GazeboVideoTrack)
    QML_UNCREATABLE("a track of the call's media room")
};

} // namespace quillora
