#pragma once
// Keeps the mentions of a text being written in step with the text: which ranges of the field
// are mentions of whom, moving or dropping them as the text is edited; finds the query the
// person is typing after an "@", inserts the chosen person, and gives the mentions that go out
// with the message. One per chat's draft (the home keeps it, over the chat's text) and one per
// message being edited. Offsets are UTF-16 code units.

#include "core/util/text_editing_model.h"
#include "features/messages/domain/mention_span.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace quillora {


// One mention inside the text being written; the range reads "@" + name while intact.
struct DraftMention {
    QString userId;
    int start = 0;
    int end = 0;
    QString displayName;

    bool operator==(const DraftMention &) const = default;
};

// The open query: the offset of its "@" and what stands between the "@" and the caret.
struct MentionQuery {
    int start = 0;
    QString text;

    bool operator==(const MentionQuery &) const = default;
};

class MentionDraft : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasQuery READ hasQuery NOTIFY changed)
    Q_PROPERTY(QString queryText READ queryText NOTIFY changed)

public:
    // The longest span of text looked at behind the caret for the "@".
    static constexpr int kQueryWindow = 101;
    // A message carries at most this many mention spans.
    static constexpr int kMaxSpans = 50;

    explicit MentionDraft(TextEditingModel &controller, QList<DraftMention> mentions = {},
                          QObject *parent = nullptr);
    ~MentionDraft() override;

    TextEditingModel *controller() const { return m_controller; }
    const QList<DraftMention> &mentions() const { return m_mentions; }
    const std::optional<MentionQuery> &query() const { return m_query; }
    bool hasQuery() const { return m_query.has_value(); }
    QString queryText() const { return m_query ? m_query->text : QString(); }

    // Inserts "@" + name + " " at the open query, the caret after the blank.
    Q_INVOKABLE void pick(const QString &name, const QString &userId);
    // Closes the open query; the next change of the field opens it again when the caret still
    // stands in one.
    Q_INVOKABLE void dismissQuery();
    void clearMentions();
    void restoreMentions(const QList<DraftMention> &mentions);
    // The spans to send with the field's text trimmed at both ends (at most 50).
    QList<MentionSpan> spansForSend() const;
    static QList<DraftMention> seedFrom(const QList<MentionSpan> &spans);

    // Stops following the field; nothing is announced afterwards.
    void dispose();
    bool isDisposed() const { return m_disposed; }

    // The rules on their own (tests and the benchmark).
    static QList<DraftMention> shifted(const QList<DraftMention> &mentions, const QString &before,
                                       const QString &after);
    static std::optional<MentionQuery> queryAt(const QString &text, int selectionStart,
                                               int selectionEnd,
                                               const QList<DraftMention> &mentions);

signals:
    // The open query changed (opened, closed, moved or its text changed), a pick, a restore.
    void changed();

private:
    void onChanged();

    QPointer<TextEditingModel> m_controller;
    QString m_lastText;
    QList<DraftMention> m_mentions;
    std::optional<MentionQuery> m_query;
    bool m_applying = false;
    bool m_disposed = false;
};

} // namespace quillora
