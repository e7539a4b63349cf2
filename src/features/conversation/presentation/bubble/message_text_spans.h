#pragma once
// The runs of a message text: plain text, mentions (shown without their "@", heavier, in the
// link colour) and links (underlined), in UTF-16 offsets of the text. The rich text QML draws is
// built here only, from escaped runs: a link's or mention's href names the run's index, never
// an address, so a message can neither inject markup nor make the client open anything but a
// link found in its own text.

#include "features/messages/domain/link_finder.h"
#include "features/messages/domain/mention_span.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QMetaType>
#include <QUrl>

#include <optional>

namespace quillora {

struct WeightedRun;

struct MessageTextRun {
    enum class Kind { plain, mention, link };
    Kind kind = Kind::plain;
    qsizetype start = 0; // in the message text
    qsizetype end = 0;
    QString shown;   // the text drawn (a mention without its leading "@")
    QString label;   // "Упоминание: " + name, "Ссылка: " + host; empty for plain text
    QUrl uri;        // links
    std::optional<MentionSpan> mention;
    bool operator==(const MessageTextRun &) const = default;
};

class MessageTextSpans {
public:
    // Mentions must ascend without overlapping (as the message domain gives them).
    static MessageTextSpans build(const QString &text, const QList<MentionSpan> &mentions);

    const QList<MessageTextRun> &runs() const { return m_runs; }
    // The message text the runs were built from.
    const QString &text() const { return m_text; }
    // The text as drawn (mentions without "@").
    QString shownText() const;
    // The mentions' runs in offsets of `shownText`, for measuring them heavier.
    QList<WeightedRun> weightedRuns() const;
    // Escaped rich text: runs of links and mentions are anchors "run:<index>"; line breaks and
    // spaces are kept.
    QString richText(const QString &linkColor) const;
    // The same runs, every colour transparent, in one paragraph of fixed 21 px lines (the
    // body's 14 px at line height 1.5): a copy that selects like the drawn text and paints
    // only the selection.
    QString selectableRichText() const;
    // "Ссылка: host, Упоминание: name" for the bubble's accessible description.
    QString accessibleDescription() const;
    bool hasActiveRuns() const;

    // The run an anchor names ("run:3"), or none.
    const MessageTextRun *runOfAnchor(const QString &anchor) const;

private:
    QList<MessageTextRun> m_runs;
    QString m_text;
};

} // namespace quillora

Q_DECLARE_METATYPE(quillora::MessageTextSpans)
