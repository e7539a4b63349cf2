/*
 * Builds the failures that the messages client reports. Named subclasses fix their own text,
 * detail and code in their constructors, while the free functions at the end return plain
 * MessagesApiException values whose parts depend on the operation or the reply. Both routes end in
 * the one base constructor, which composes the what() text once and stores the parts separately.
 * Callers tell subclasses apart by type, and the plain values by code, status, detail or the
 * retryable flag. Nothing here throws by design or keeps state between calls; the caller throws
 * what it gets.
 */
#include "features/messages/data/messages_api_exception.h"

namespace quillora {

namespace {

// Joins message and detail into UTF-8 text, the encoding that toString() reads back. With "Сессия
// истекла" and "invalid_session (HTTP 401)" the result is "MessagesApiException: Сессия истекла
// (invalid_session (HTTP 401))".
std::string textForm(const QString &message, const std::optional<QString> &detail)
{
    // The prefix is the base name for subclasses too, so the logged text alone does not reveal the
    // concrete type.
    QString text = QStringLiteral("MessagesApiException: ") + message;
    // Tests presence, not content: a detail that is present but empty still adds " ()".
    if (detail)
        text += QStringLiteral(" (") + *detail + QLatin1Char(')');
    return text.toStdString();
}

// One text for all operations, so only the detail can say which reply was incomplete.
const QString kIncompleteReply = QStringLiteral("Сервер вернул неполный ответ");

} // namespace

// The base class is initialised before the members, so textForm reads message and detail while
// they are still whole; only then are they moved into the fields. Moving them any earlier would
// leave what() without its text.
MessagesApiException::MessagesApiException(QString message, std::optional<QString> detail,
                                           std::optional<QString> code, bool retryable,
                                           std::optional<int> status)
    : std::runtime_error(textForm(message, detail)),
      m_message(std::move(message)),
      m_detail(std::move(detail)),
      m_code(std::move(code)),
      m_retryable(retryable),
      m_status(status)
{
}

// Only the detail mentions 401: code() and status() stay empty, so a handler has to recognise this
// failure by its type.
MessagesSessionInvalidException::MessagesSessionInvalidException()
    : MessagesApiException(QStringLiteral("Сессия истекла"),
                           QStringLiteral("invalid_session (HTTP 401)"))
{
}

// The message equals the general text of the Sync operation, so the person sees the same words for
// both; the type is what sets this case apart.
MessagesRecoveryImpossibleException::MessagesRecoveryImpossibleException(const QString &excerpt)
    : MessagesApiException(QStringLiteral("Не удалось догнать пропущенное"), excerpt)
{
}

MessagesGoneException::MessagesGoneException()
    : MessagesApiException(QStringLiteral("Сообщение не найдено"), QStringLiteral("HTTP 404"),
                           QStringLiteral("message_not_found"))
{
}

// Here the code is the general "not_found" and the more specific "reply_not_found" sits in the
// detail, so matching on the code alone does not single out a missing reply target.
MessagesReplyGoneException::MessagesReplyGoneException()
    : MessagesApiException(QStringLiteral("Сообщение, на которое вы отвечаете, недоступно"),
                           QStringLiteral("reply_not_found"), QStringLiteral("not_found"))
{
}

MessagesAttachmentGoneException::MessagesAttachmentGoneException()
    : MessagesApiException(QStringLiteral("Файл больше недоступен"), QStringLiteral("HTTP 404"),
                           QStringLiteral("attachment_not_found"))
{
}

MessagesForwardSourceGoneException::MessagesForwardSourceGoneException()
    : MessagesApiException(QStringLiteral("Исходное сообщение недоступно"),
                           QStringLiteral("HTTP 404"), QStringLiteral("source_message_not_found"))
{
}

MessagesForwardModeRefusedException::MessagesForwardModeRefusedException()
    : MessagesApiException(QStringLiteral("Так переслать нельзя"), QStringLiteral("HTTP 403"),
                           QStringLiteral("forward_mode_not_allowed"))
{
}

MessagesNotForwardableException::MessagesNotForwardableException()
    : MessagesApiException(QStringLiteral("Это сообщение нельзя переслать"),
                           QStringLiteral("HTTP 409"), QStringLiteral("message_not_forwardable"))
{
}

// The revision is kept only in the field and is not added to the detail, so what() reads the same
// for every conflict. An empty value is stored as it is, and callers must check it before use.
MessagesEditConflictException::MessagesEditConflictException(std::optional<qint64> currentRevision)
    : MessagesApiException(QStringLiteral("Сообщение уже изменили"), QStringLiteral("HTTP 409"),
                           QStringLiteral("message_edit_conflict")),
      m_currentRevision(currentRevision)
{
}

MessagesEditWindowExpiredException::MessagesEditWindowExpiredException()
    : MessagesApiException(
          QStringLiteral("Прошло слишком много времени, сообщение уже не изменить"),
          QStringLiteral("HTTP 409"), QStringLiteral("message_edit_window_expired"))
{
}

MessagesEditRefusedException::MessagesEditRefusedException()
    : MessagesApiException(QStringLiteral("Это сообщение нельзя изменить"),
                           QStringLiteral("HTTP 409"), QStringLiteral("message_not_editable"))
{
}

MessagesDeleteForbiddenException::MessagesDeleteForbiddenException()
    : MessagesApiException(QStringLiteral("Это сообщение нельзя удалить"),
                           QStringLiteral("HTTP 403"), QStringLiteral("message_delete_forbidden"))
{
}

// One type covers both statuses; which of the two arrived is not kept.
MessagesReactionRefusedException::MessagesReactionRefusedException()
    : MessagesApiException(QStringLiteral("На это сообщение нельзя поставить реакцию"),
                           QStringLiteral("HTTP 409/422"), QStringLiteral("message_not_reactable"))
{
}

MessagesSearchCursorException::MessagesSearchCursorException()
    : MessagesApiException(QStringLiteral("Продолжение поиска устарело"),
                           QStringLiteral("HTTP 400"), QStringLiteral("invalid_cursor"))
{
}

// retryable() stays false although the text invites another try, since that flag is reserved for
// failures below HTTP.
MessagesSearchTooOftenException::MessagesSearchTooOftenException()
    : MessagesApiException(QStringLiteral("Слишком часто. Попробуйте через несколько секунд"),
                           QStringLiteral("HTTP 429"), QStringLiteral("rate_limited"))
{
}

// The number is kept twice: in the detail for logs, where 42 gives "sequence_ahead (available:
// 42)", and in the field, so that callers need not parse text.
MessagesReadAheadException::MessagesReadAheadException(qint64 availableSequence)
    : MessagesApiException(QStringLiteral("Отметка о прочтении опережает историю"),
                           QStringLiteral("sequence_ahead (available: %1)").arg(availableSequence)),
      m_availableSequence(availableSequence)
{
}

MessagesReadUnsupportedException::MessagesReadUnsupportedException()
    : MessagesApiException(QStringLiteral("Сервер не принимает отметки о прочтении"),
                           QStringLiteral("route not found"))
{
}

QString messagesOperationText(MessagesOperation operation)
{
    // Each enumerator has a case and there is no default, which lets compilers that check enum
    // switches point out a newly added operation without a text.
    switch (operation) {
    case MessagesOperation::History: return QStringLiteral("Не удалось загрузить сообщения");
    case MessagesOperation::Sync: return QStringLiteral("Не удалось догнать пропущенное");
    case MessagesOperation::ReceiptSummary: return QStringLiteral("Не удалось узнать, кто получил");
    case MessagesOperation::PinnedMessages:
        return QStringLiteral("Не удалось загрузить закреплённые");
    case MessagesOperation::Search: return QStringLiteral("Не удалось найти сообщения");
    // Canonical and direct variants share a text here, as they do for attachments and forwards, so
    // the message does not tell which of the two failed.
    case MessagesOperation::SendTextCanonical:
    case MessagesOperation::SendText: return QStringLiteral("Сообщение не отправлено");
    case MessagesOperation::SendGifCanonical: return QStringLiteral("GIF не отправлен");
    case MessagesOperation::SendSnippetCanonical: return QStringLiteral("Сниппет не отправлен");
    case MessagesOperation::SendAttachmentCanonical:
    case MessagesOperation::SendAttachment: return QStringLiteral("Файл не отправлен");
    case MessagesOperation::ForwardCanonical:
    case MessagesOperation::Forward: return QStringLiteral("Сообщение не переслано");
    case MessagesOperation::Edit: return QStringLiteral("Сообщение не изменено");
    case MessagesOperation::Delete: return QStringLiteral("Сообщение не удалено");
    case MessagesOperation::SetReaction: return QStringLiteral("Реакция не поставлена");
    case MessagesOperation::ClearReaction: return QStringLiteral("Реакция не снята");
    case MessagesOperation::Pin: return QStringLiteral("Не удалось закрепить сообщение");
    case MessagesOperation::Unpin: return QStringLiteral("Не удалось открепить сообщение");
    case MessagesOperation::MarkRead: return QStringLiteral("Не удалось отметить прочитанным");
    case MessagesOperation::MarkDelivered:
        return QStringLiteral("Не удалось отметить доставленным");
    case MessagesOperation::PreviewLink: return QStringLiteral("Превью ссылки недоступно");
    }
    // Reached only by a value outside the listed enumerators.
    return QStringLiteral("Не удалось выполнить запрос");
}

MessagesApiException messagesTransportFailure(MessagesOperation operation,
                                              const QString &transportMessage)
{
    // The roles are swapped compared with HTTP failures: the person reads about the connection,
    // and the operation's text moves to the detail. No status is set, as there is no HTTP reply to
    // take it from.
    return MessagesApiException(QStringLiteral("Нет соединения"),
                                messagesOperationText(operation) + QStringLiteral(": ")
                                    + transportMessage,
                                std::nullopt, true);
}

MessagesApiException messagesHttpFailure(MessagesOperation operation, int status,
                                         const QString &excerpt,
                                         const std::optional<QString> &code)
{
    // The status is filled in before the excerpt is appended, so a "%1" inside the server's text
    // stays untouched. Status 500 with excerpt "oops" gives "HTTP 500: oops". The flag is false
    // for every status, 5xx included.
    return MessagesApiException(messagesOperationText(operation),
                                QStringLiteral("HTTP %1: ").arg(status) + excerpt, code, false,
                                status);
}

MessagesApiException messagesMalformedReply(MessagesOperation operation,
                                            const QString &formatMessage)
{
    // Code and status stay empty, so only the detail's "malformed response: " prefix separates
    // this from an HTTP failure of the same operation.
    return MessagesApiException(messagesOperationText(operation),
                                QStringLiteral("malformed response: ") + formatMessage);
}

MessagesApiException messagesIncompleteReply(const QString &detail)
{
    return MessagesApiException(kIncompleteReply, detail);
}

MessagesApiException messagesReceiptSummaryForbidden()
{
    // A plain base value without code or status; the fixed detail is its only machine-readable
    // mark.
    return MessagesApiException(QStringLiteral("Это можно посмотреть только у своих сообщений"),
                                QStringLiteral("receipt_summary_forbidden"));
}

MessagesApiException messagesSnippetTooLarge(int status)
{
    // With no detail, what() ends after the message, and the code identifies the case. The status
    // comes from the caller instead of being fixed here.
    return MessagesApiException(QStringLiteral("Код слишком большой — не больше 64 КБ"),
                                std::nullopt, QStringLiteral("snippet_source_too_large"), false,
                                status);
}

} // namespace quillora
