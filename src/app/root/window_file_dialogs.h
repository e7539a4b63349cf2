#pragma once
// The file dialog the upload trays' picker asks for, handed over once the window exists: the root
// is made before the window's QML engine, so it forwards to the dialog the entry gives it later.
// Without one (a run without a screen) a request fails, and the tray takes nothing in.

#include "features/attachments/data/file_dialog_port.h"

namespace quillora {

class WindowFileDialogs final : public FileDialogPort {
public:
    // `dialogs` outlives its use here; null withdraws it.
    void use(FileDialogPort *dialogs) { m_dialogs = dialogs; }

    QCoro::Task<QList<QUrl>> chooseFiles(QString title, QStringList nameFilters) override;

private:
    FileDialogPort *m_dialogs = nullptr;
};

} // namespace quillora
