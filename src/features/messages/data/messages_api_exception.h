#pragma once
// Failures of the messages REST client: one base type with a Russian text for the person, a
// technical detail for logs, the server's error code, a retryable flag and, for HTTP failures,
// the status; and the subclasses that callers handle on their own. Every subclass derives
// directly from MessagesApiException and carries fixed values.

#include <QString>

#include <optional>
#include <stdexcept>

namespace quillora {

class MessagesApiException : public std::runtime_error {
public:
    explicit MessagesApiException(QString message, std::optional<QString> detail = std::nullopt,
                                  std::optional<QString> code = std::nullopt,
                                  bool retryable = false, std::optional<int> status = std::nullopt);

    // The text shown to the person, unchanged.
    const QString &message() const { return m_message; }
    const std::optional<QString> &detail() const { return m_detail; }
    const std::optional<QString> &code() const { return m_code; }
    // True only for failures below HTTP (no connection, time-out).
    bool retryable() const { return m_retryable; }
    const std::optional<int> &status() const { return m_status; }

    // "MessagesApiException: <message>", then " (<detail>)" when there is a detail; the same
    // text as what().
    QString toString() const { return QString::fromUtf8(what()); }

private:
    QString m_message;
    std::optional<QString> m_detail;
    std::optional<QString> m_code;
    bool m_retryable;
    std::optional<int> m_status;
};

// HTTP 401: the session must be confirmed again before anything else.
class MessagesSessionInvalidException : public MessagesApiException {
public:
    MessagesSessionInvalidException();
};

// The sync endpoint refused the cursor (HTTP 400); the detail is the reply excerpt.
class MessagesRecoveryImpossibleException : public MessagesApiException {
public:
    explicit MessagesRecoveryImpossibleException(const QString &excerpt);
};

// The message or its chat is gone.
class MessagesGoneException : public MessagesApiException {
public:
    MessagesGoneException();
};

class MessagesReplyGoneException : public MessagesApiException {
public:
    MessagesReplyGoneException();
};

// The uploaded file behind an attachment send is gone; a moved send must be staged again.
class MessagesAttachmentGoneException : public MessagesApiException {
public:
    MessagesAttachmentGoneException();
};

class MessagesForwardSourceGoneException : public MessagesApiException {
public:
    MessagesForwardSourceGoneException();
};

class MessagesForwardModeRefusedException : public MessagesApiException {
public:
    MessagesForwardModeRefusedException();
};

class MessagesNotForwardableException : public MessagesApiException {
public:
    MessagesNotForwardableException();
};

class MessagesEditConflictException : public MessagesApiException {
public:
    explicit MessagesEditConflictException(std::optional<qint64> currentRevision);
    // The message's revision on the server, when the reply said.
    const std::optional<qint64> &currentRevision() const { return m_currentRevision; }

private:
    std::optional<qint64> m_currentRevision;
};

class MessagesEditWindowExpiredException : public MessagesApiException {
public:
    MessagesEditWindowExpiredException();
};

class MessagesEditRefusedException : public MessagesApiException {
public:
    MessagesEditRefusedException();
};

class MessagesDeleteForbiddenException : public MessagesApiException {
public:
    MessagesDeleteForbiddenException();
};

class MessagesReactionRefusedException : public MessagesApiException {
public:
    MessagesReactionRefusedException();
};

// The search cursor is no longer valid; the search must start again.
class MessagesSearchCursorException : public MessagesApiException {
public:
    MessagesSearchCursorException();
};

class MessagesSearchTooOftenException : public MessagesApiException {
public:
    MessagesSearchTooOftenException();
};

// A read or delivered marker beyond the newest sequence the server holds for the chat.
class MessagesReadAheadException : public MessagesApiException {
public:
    explicit MessagesReadAheadException(qint64 availableSequence);
    qint64 availableSequence() const { return m_availableSequence; }

private:
    qint64 m_availableSequence;
};

// The server has no route for read or delivered markers.
class MessagesReadUnsupportedException : public MessagesApiException {
public:
    MessagesReadUnsupportedException();
};

// The operations of the client, each with its own Russian text: the message of its HTTP and
// malformed-reply failures and the prefix of its transport-failure detail.
enum class MessagesOperation {
    History,
    Sync,
    ReceiptSummary,
    PinnedMessages,
    Search,
    SendTextCanonical,
    SendText,
    SendGifCanonical,
    SendSnippetCanonical,
    SendAttachmentCanonical,
    SendAttachment,
    ForwardCanonical,
    Forward,
    Edit,
    Delete,
    SetReaction,
    ClearReaction,
    Pin,
    Unpin,
    MarkRead,
    MarkDelivered,
    PreviewLink,
};

QString messagesOperationText(MessagesOperation operation);

// "Нет соединения": the request did not complete. Retryable.
MessagesApiException messagesTransportFailure(MessagesOperation operation,
                                              const QString &transportMessage);
// Any status that no rule of the operation claims.
MessagesApiException messagesHttpFailure(MessagesOperation operation, int status,
                                         const QString &excerpt,
                                         const std::optional<QString> &code);
// A 200 or 201 reply that is not one JSON object.
MessagesApiException messagesMalformedReply(MessagesOperation operation,
                                            const QString &formatMessage);
// "Сервер вернул неполный ответ" with the operation's fixed detail or the reader's complaint.
MessagesApiException messagesIncompleteReply(const QString &detail);
// The receipt summary of someone else's message.
MessagesApiException messagesReceiptSummaryForbidden();
// A code snippet over the server's size limit.
MessagesApiException messagesSnippetTooLarge(int status);

} // namespace quillora
