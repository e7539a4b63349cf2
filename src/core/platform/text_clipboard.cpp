/*
 * Puts text on the system clipboard and reads it back, so true means the clipboard returns that
 * same text.
 */
#include "core/platform/text_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace quillora {

QCoro::Task<bool> SystemTextClipboard::setText(QString text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        co_return false;
    clipboard->setText(text, QClipboard::Clipboard);
    co_return clipboard->text(QClipboard::Clipboard) == text;
}

} // namespace quillora
