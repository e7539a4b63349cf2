/*
 * Shows a file dialog built from inline QML and turns its accepted or rejected signal into a
 * coroutine's result. chooseFiles makes the dialog, gives it a FileDialogAnswer child that owns
 * the completer, opens it and waits on the matching future. Whichever slot runs completes that
 * future and lets the coroutine go on to dispose of the dialog.
 */
#include "features/attachments/presentation/quick_file_dialog.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QWindow>

#include <memory>
#include <stdexcept>

namespace quillora {

namespace {

const char kFileDialogQml[] = R"(import QtQuick
import QtQuick.Dialogs
FileDialog {
    fileMode: FileDialog.OpenFiles
}
)";

} // namespace

namespace detail {

FileDialogAnswer::FileDialogAnswer(QObject *dialog, Completer<QList<QUrl>> chosen)
    : m_dialog(dialog), m_chosen(std::move(chosen))
{
}

void FileDialogAnswer::accept()
{
    // Stays empty when the dialog is already gone, which gives the same answer as a rejection.
    QList<QUrl> files;
    if (m_dialog)
        files = m_dialog->property("selectedFiles").value<QList<QUrl>>();
    m_chosen.complete(files);
}

void FileDialogAnswer::reject()
{
    m_chosen.complete({});
}

} // namespace detail

QuickFileDialog::QuickFileDialog(QQmlEngine &engine, std::function<QWindow *()> window)
    : m_engine(engine), m_window(std::move(window))
{
}

QCoro::Task<QList<QUrl>> QuickFileDialog::chooseFiles(QString title, QStringList nameFilters)
{
    if (m_dialog)
        co_return QList<QUrl>();
    QQmlComponent component(&m_engine);
    component.setData(kFileDialogQml, QUrl(QStringLiteral("qrc:/Quillora/QuickFileDialog.qml")));
    QWindow *window = m_window ? m_window() : nullptr;
    std::unique_ptr<QObject> dialog(component.createWithInitialProperties(
        {{QStringLiteral("title"), title},
         {QStringLiteral("nameFilters"), nameFilters},
         {QStringLiteral("parentWindow"), QVariant::fromValue(window)}}));
    if (!dialog)
        throw std::runtime_error("the file dialog could not be made: "
                                 + component.errorString().toStdString());
    Completer<QList<QUrl>> chosen;
    // Taken before the completer is moved into the receiver below.
    auto answer = chosen.future();
    auto *receiver = new detail::FileDialogAnswer(dialog.get(), std::move(chosen));
    receiver->setParent(dialog.get());
    // Connections by name are checked only at run time, so a missing signal throws here instead of
    // leaving a request that is never answered.
    if (!QObject::connect(dialog.get(), SIGNAL(accepted()), receiver, SLOT(accept()))
        || !QObject::connect(dialog.get(), SIGNAL(rejected()), receiver, SLOT(reject())))
        throw std::runtime_error("the file dialog has no answer signals");
    // Set only once the connections hold: on a throw above, the unique_ptr frees the dialog and
    // m_dialog stays null.
    m_dialog = dialog.get();
    QMetaObject::invokeMethod(dialog.get(), "open");
    QList<QUrl> files;
    // Held back so that a failed wait also reaches deleteLater; unwinding from here would let the
    // unique_ptr delete the dialog at once.
    std::exception_ptr failure;
    try {
        files = co_await answer;
    } catch (...) {
        failure = std::current_exception();
    }
    // The dialog goes with its answer; the guard of `m_dialog` clears itself then, even when
    // this object went meanwhile.
    dialog.release()->deleteLater();
    if (failure)
        std::rethrow_exception(failure);
    co_return files;
}

} // namespace quillora

#include "moc_quick_file_dialog.cpp"
