/*
 * Chooses the text and the actions of the failed-send sheet and packs them for its QML. of() sets
 * everything but the title, which keeps its default, and toVariantMap() gives the values the names
 * the sheet receives, so renaming a key means changing the QML as well.
 */
#include "features/conversation/presentation/actions/failure_sheet.h"

namespace quillora {

FailureSheet FailureSheet::of(bool retry, bool discard, bool attachment,
                              const std::optional<QString> &reason)
{
    FailureSheet sheet;
    sheet.retry = retry;
    sheet.discard = discard;
    if (!retry) {
        // An empty reason counts as none. The attachment flag plays no part here, only when a
        // retry is possible.
        const QString why = reason && !reason->isEmpty()
                                ? *reason
                                : QStringLiteral("Сервер не принял это сообщение");
        // The reason is followed by a full stop, so "Чат закрыт" begins the text as "Чат закрыт.
        // Отправить его ещё раз".
        sheet.explanation =
            why + QStringLiteral(". Отправить его ещё раз не получится — можно только убрать.");
    } else if (attachment) {
        sheet.explanation = QStringLiteral("Не удалось загрузить или отправить вложение. "
                                           "Проверьте соединение и попробуйте ещё раз.");
    } else {
        sheet.explanation = QStringLiteral(
            "Не удалось отправить сообщение. Проверьте соединение и попробуйте ещё раз.");
    }
    return sheet;
}

QVariantMap FailureSheet::toVariantMap() const
{
    return {{QStringLiteral("title"), title},
            {QStringLiteral("explanation"), explanation},
            {QStringLiteral("retry"), retry},
            {QStringLiteral("discard"), discard}};
}

QUrl FailureSheet::source()
{
    return QUrl(QStringLiteral("qrc:/Quillora/features/conversation/presentation/FailureSheet.qml"));
}

} // namespace quillora
