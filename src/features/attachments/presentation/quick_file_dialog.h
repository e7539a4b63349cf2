#pragma once
// The platform file dialog of the application window: Qt Quick Dialogs' FileDialog, made in the
// window's QML engine and driven from here (the platform's own dialog where Qt has one, Qt's
// built-in one otherwise). One dialog at a time: a second request while one is open is
// answered with nothing chosen.

#include "core/async/completer.h"
#include "features/attachments/data/file_dialog_port.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QQmlEngine;
class QWindow;

namespace quillora {

namespace detail {
// Receives the answer of one dialog (its signals are reached by name: the dialog's C++ class is
// private to Qt) and completes the waiting request.
class FileDialogAnswer : public QObject {
    Q_OBJECT
public:
    explicit FileDialogAnswer(QObject *dialog, Completer<QList<QUrl>> chosen);

public slots:
    void accept();
    void reject();

private:
    QPointer<QObject> m_dialog;
    Completer<QList<QUrl>> m_chosen;
};
} // namespace detail

class QuickFileDialog final : public FileDialogPort {
public:
    // `engine` outlives this object; `window` gives the window the dialog belongs to.
    QuickFileDialog(QQmlEngine &engine, std::function<QWindow *()> window);

    QCoro::Task<QList<QUrl>> chooseFiles(QString title, QStringList nameFilters) override;

    // The dialog on screen, null when none is open.
    QObject *openDialog() const { return m_dialog; }

private:
    QQmlEngine &m_engine;
    std::function<QWindow *()> m_window;
    QPointer<QObject> m_dialog;
};

} // namespace quillora
