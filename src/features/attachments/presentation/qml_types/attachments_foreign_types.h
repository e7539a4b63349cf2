#pragma once
// The attachment screens' view models as QML sees them: made in C++ (the camera sheet by
// takePhotograph, its preview with it) and handed to their views, never created from QML.

#include "features/attachments/presentation/camera_preview.h"
#include "features/attachments/presentation/camera_sheet_view_model.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace quillora {

struct CameraSheetViewModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::CameraSheetViewModel)
    QML_NAMED_ELEMENT(CameraSheetViewModel)
    QML_UNCREATABLE("made by takePhotograph")
};

struct CameraPreviewForeign {
    Q_GADGET
    QML_FOREIGN(quillora::CameraPreview)
    QML_NAMED_ELEMENT(CameraPreview)
    QML_UNCREATABLE("made with its camera sheet")
};

} // namespace quillora
