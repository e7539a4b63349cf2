/*
 * Passes file requests on to the dialog set at that moment; the throw surfaces when the returned
 * task is awaited.
 */
#include "app/root/window_file_dialogs.h"

#include <stdexcept>

namespace quillora {

QCoro::Task<QList<QUrl>> WindowFileDialogs::chooseFiles(QString title, QStringList nameFilters)
{
    if (!m_dialogs)
        throw std::runtime_error("no window to show the file dialog over");
    QList<QUrl> chosen = co_await m_dialogs->chooseFiles(std::move(title), std::move(nameFilters));
    co_return chosen;
}

} // namespace quillora
