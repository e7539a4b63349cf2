/*
 * Gives four C++ models names in the QML type system through foreign gadgets, so the registration
 * stays apart from the models' own declarations. Each name can be used in QML, for example as the
 * type of a property, but trying to create an instance there fails with the quoted text. Instances
 * can therefore only come from C++.
 */
#pragma once
// The view models of the recording screens, named in QML (made by their openers).

#include "features/gazebos/recordings/group_gazebo_recordings_model.h"
#include "features/gazebos/recordings/recording_history_model.h"
#include "features/gazebos/recordings/recording_player_model.h"
#include "features/gazebos/recordings/recording_summary_model.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace quillora {

// The gadget only carries the registration: QML_FOREIGN makes the name stand for the model, not
// for this struct.
struct RecordingHistoryModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::RecordingHistoryModel)
    QML_NAMED_ELEMENT(RecordingHistoryModel)
    QML_UNCREATABLE("made by the recording history's opener")
};

struct RecordingPlayerModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::RecordingPlayerModel)
    QML_NAMED_ELEMENT(RecordingPlayerModel)
    QML_UNCREATABLE("the player of a RecordingHistoryModel")
};

struct RecordingSummaryModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::RecordingSummaryModel)
    QML_NAMED_ELEMENT(RecordingSummaryModel)
    QML_UNCREATABLE("the summary of a RecordingHistoryModel")
};

struct GroupGazeboRecordingsModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::GroupGazeboRecordingsModel)
    QML_NAMED_ELEMENT(GroupGazeboRecordingsModel)
    QML_UNCREATABLE("made by App.newGroupGazeboRecordings")
};

} // namespace quillora
