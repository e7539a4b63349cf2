#pragma once
// The file dialog of a demo run that is told its answer (QUILLORA_DEMO_CHOSEN_FILES with --demo):
// the files listed there, separated as PATH separates folders, are what the person "chose".
// Qt's own file dialog, the one a desktop without a platform dialog shows, opens one file at a
// time; a scripted run of the demo picks several the way the platform's dialog would hand them
// over, and everything after the dialog (the picker's reading, the tray, the send) runs as ever.

#include "features/attachments/data/file_dialog_port.h"

#include <QStringList>

#include <memory>

namespace quillora {

class DemoFileDialog final : public FileDialogPort {
public:
    explicit DemoFileDialog(QStringList paths) : m_paths(std::move(paths)) {}

    // The dialog of a demo run whose environment names the chosen files; none otherwise.
    static std::unique_ptr<DemoFileDialog> fromEnvironment();

    QCoro::Task<QList<QUrl>> chooseFiles(QString title, QStringList nameFilters) override;

private:
    QStringList m_paths;
};

} // namespace quillora
