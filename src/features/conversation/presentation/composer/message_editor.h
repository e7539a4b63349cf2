#pragma once
// One edit of an own message: the message as last known, a text of its own (so the chat's
// unsent draft stays untouched) and a mention draft seeded with the message's mentions, and the
// text of the last failed save. The conversation makes one when an edit starts and ends it when
// the edit ends.

#include "core/util/text_editing_model.h"
#include "features/conversation/presentation/composer/mention_draft.h"
#include "features/messages/domain/message.h"

#include <QObject>
#include <QString>

#include <optional>

namespace quillora {

class MessageEditor : public QObject {
    Q_OBJECT
public:
    explicit MessageEditor(Message message, QObject *parent = nullptr);
    ~MessageEditor() override;

    const Message &message() const { return m_message; }
    TextEditingModel *controller() const { return m_controller; }
    MentionDraft *mentions() const { return m_mentions; }
    const std::optional<QString> &error() const { return m_error; }
    void setError(std::optional<QString> error) { m_error = std::move(error); }

    // Takes a newer revision of the same message; the text being edited is never touched.
    bool rebaseOnto(const Message &newer);
    // The mention spans to save (at most 50, measured on the trimmed text).
    QList<MentionSpan> spans() const;
    // Ends the mention draft, then the text.
    void dispose();

private:
    Message m_message;
    TextEditingModel *m_controller = nullptr;
    MentionDraft *m_mentions = nullptr;
    std::optional<QString> m_error;
    bool m_disposed = false;
};

} // namespace quillora
