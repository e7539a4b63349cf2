#pragma once
// The platform's file dialog as the picker uses it: one dialog for opening several files,
// optionally offering only some extensions. The product implementation drives the toolkit's
// dialog over the application window (presentation/quick_file_dialog.h); tests script one.

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace quillora {

class FileDialogPort {
public:
    virtual ~FileDialogPort() = default;

    // The chosen files in the dialog's order; empty when the person cancelled. `nameFilters` are
    // the dialog's filters ("Фото и видео (*.png *.jpg)"); empty offers every file. Raises when
    // no dialog can be shown.
    virtual QCoro::Task<QList<QUrl>> chooseFiles(QString title, QStringList nameFilters) = 0;
};

} // namespace quillora
