/*
 * Cuts a message text into ordered runs and derives from them the drawn text, the rich text, the
 * accessible labels and the anchor lookup. The runs are filled once while building, and the other
 * methods only read them. A run's index ties the rich text to the lookup, so an anchor has meaning
 * only for the spans that produced it. Run offsets count in the message text, while measuring
 * needs offsets in the shown text, which is shorter by each dropped "@".
 */
#include "features/conversation/presentation/bubble/message_text_spans.h"

#include "features/conversation/presentation/bubble/text_measurer.h"

namespace quillora {

namespace {

// Splits the stretch from `from` up to `to` into plain and link runs. Links are searched in the
// cut-out part, so `from` is added to their offsets: a link at 4 to 20 in a stretch starting at 10
// becomes 14 to 30. An empty stretch adds no run.
void appendLinked(QList<MessageTextRun> &runs, const QString &text, qsizetype from, qsizetype to)
{
    if (to <= from)
        return;
    const QString part = text.mid(from, to - from);
    qsizetype at = 0;
    for (const LinkSpan &link : findLinks(part)) {
        if (link.start > at)
            runs.append({MessageTextRun::Kind::plain, from + at, from + link.start,
                         part.mid(at, link.start - at), {}, {}, {}});
        QString host = link.uri.host();
        runs.append({MessageTextRun::Kind::link, from + link.start, from + link.end,
                     part.mid(link.start, link.end - link.start),
                     QStringLiteral("Ссылка: ") + host, link.uri, {}});
        at = link.end;
    }
    if (at < part.size())
        runs.append({MessageTextRun::Kind::plain, from + at, to, part.mid(at), {}, {}, {}});
}

QString escapedRun(const QString &text)
{
    // Escaping comes first; the other way round, the inserted "<br/>" would itself be escaped and
    // show as text.
    QString out = text.toHtmlEscaped();
    out.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    return out;
}

} // namespace

MessageTextSpans MessageTextSpans::build(const QString &text, const QList<MentionSpan> &mentions)
{
    MessageTextSpans spans;
    spans.m_text = text;
    qsizetype at = 0;
    for (const MentionSpan &mention : mentions) {
        // A mention that starts before the last one ended, passes the end of the text or is empty
        // is skipped. `at` stays put, so its characters still appear as part of the next stretch.
        if (mention.start < at || mention.end > text.size() || mention.end <= mention.start)
            continue;
        appendLinked(spans.m_runs, text, at, mention.start);
        QString covered = text.mid(mention.start, mention.end - mention.start);
        // Only the shown text loses the "@"; the run's start and end still cover it.
        if (covered.startsWith(QLatin1Char('@')))
            covered.remove(0, 1);
        spans.m_runs.append({MessageTextRun::Kind::mention, mention.start, mention.end, covered,
                             QStringLiteral("Упоминание: ") + mention.displayName, {}, mention});
        at = mention.end;
    }
    appendLinked(spans.m_runs, text, at, text.size());
    return spans;
}

QString MessageTextSpans::shownText() const
{
    QString out;
    for (const MessageTextRun &run : m_runs)
        out += run.shown;
    return out;
}

QList<WeightedRun> MessageTextSpans::weightedRuns() const
{
    QList<WeightedRun> out;
    // Offsets are counted anew over the shown text: in "Hi @Ann" the mention run is 3 to 7, but
    // its weighted run is 3 to 6.
    qsizetype at = 0;
    for (const MessageTextRun &run : m_runs) {
        if (run.kind == MessageTextRun::Kind::mention)
            out.append({at, at + run.shown.size(), 600});
        at += run.shown.size();
    }
    return out;
}

QString MessageTextSpans::richText(const QString &linkColor) const
{
    QString out = QStringLiteral("<span style=\"white-space:pre-wrap\">");
    for (qsizetype i = 0; i < m_runs.size(); ++i) {
        const MessageTextRun &run = m_runs[i];
        switch (run.kind) {
        case MessageTextRun::Kind::plain:
            out += escapedRun(run.shown);
            break;
        case MessageTextRun::Kind::mention:
            // The index goes in first, then colour and text together in one call. With separate
            // calls, a "%3" inside the message text could be taken for a place marker.
            out += QStringLiteral("<a href=\"run:%1\" style=\"color:%2;text-decoration:none;"
                                  "font-weight:600\">%3</a>")
                       .arg(i)
                       .arg(linkColor, escapedRun(run.shown));
            break;
        case MessageTextRun::Kind::link:
            out += QStringLiteral("<a href=\"run:%1\" style=\"color:%2;"
                                  "text-decoration:underline\">%3</a>")
                       .arg(i)
                       .arg(linkColor, escapedRun(run.shown));
            break;
        }
    }
    out += QStringLiteral("</span>");
    return out;
}

QString MessageTextSpans::selectableRichText() const
{
    // The colour is given twice because each anchor carries its own, which the one of the
    // enclosing block does not override.
    return QStringLiteral("<div style=\"line-height:21px;-qt-line-height-type:fixed;"
                          "color:transparent\">")
        + richText(QStringLiteral("transparent")) + QStringLiteral("</div>");
}

QString MessageTextSpans::accessibleDescription() const
{
    QStringList labels;
    for (const MessageTextRun &run : m_runs)
        if (!run.label.isEmpty())
            labels << run.label;
    return labels.join(QStringLiteral(", "));
}

bool MessageTextSpans::hasActiveRuns() const
{
    for (const MessageTextRun &run : m_runs)
        if (run.kind != MessageTextRun::Kind::plain)
            return true;
    return false;
}

const MessageTextRun *MessageTextSpans::runOfAnchor(const QString &anchor) const
{
    // "run:3" gives the fourth run; another prefix, a non-number or an index outside the list
    // gives null. The pointer leads into `m_runs`, so it must not outlive these spans.
    if (!anchor.startsWith(QLatin1String("run:")))
        return nullptr;
    bool ok = false;
    const int index = anchor.mid(4).toInt(&ok);
    if (!ok || index < 0 || index >= m_runs.size())
        return nullptr;
    return &m_runs[index];
}

} // namespace quillora
