#pragma once
// The four sources of files for the upload trays, made once for the application and shared by
// every chat's tray: the file picker, the clipboard, drops and the camera's photographs. The
// readers keep no state of their own; copies the client makes (pasted pictures, photographs)
// live in the private upload folder, which `staging` names (null when the platform has none).

#include "features/attachments/data/platform_attachment_picker.h"
#include "features/attachments/data/platform_camera_attachments.h"
#include "features/attachments/data/platform_clipboard_attachments.h"
#include "features/attachments/data/platform_dropped_attachments.h"

namespace quillora {

class AttachmentStagingFolder;
class FileDialogPort;

class AttachmentIntake {
public:
    // `dialogs` and `staging` outlive the intake.
    AttachmentIntake(FileDialogPort &dialogs, AttachmentStagingFolder *staging)
        : m_staging(staging), m_picker(dialogs), m_clipboard(staging), m_camera(staging)
    {
    }

    AttachmentStagingFolder *staging() const { return m_staging; }
    PlatformAttachmentPicker &picker() { return m_picker; }
    PlatformClipboardAttachments &clipboard() { return m_clipboard; }
    PlatformDroppedAttachments &dropped() { return m_dropped; }
    PlatformCameraAttachments &camera() { return m_camera; }

private:
    AttachmentStagingFolder *m_staging;
    PlatformAttachmentPicker m_picker;
    PlatformClipboardAttachments m_clipboard;
    PlatformDroppedAttachments m_dropped;
    PlatformCameraAttachments m_camera;
};

} // namespace quillora
