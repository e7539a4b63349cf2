/*
 * Turns a message search hit into display strings. A snippet takes two steps: snippetRuns cuts the
 * text at its highlights, then snippetStyledText escapes and joins the pieces. The date and the
 * header are built independently.
 */
#include "features/chats/presentation/search_result_rules.h"

#include <QDateTime>

#include <algorithm>

namespace quillora {

QList<SnippetRun> snippetRuns(const MessageSnippet &snippet)
{
    const QString &text = snippet.text;
    const qsizetype length = text.size();
    QList<SnippetRun> runs;
    qsizetype p = 0;
    for (const SnippetHighlight &h : snippet.highlights) {
        // In "hello world" a highlight from 6 to 20 is clamped to 6 to 11, which gives "hello "
        // plain, "world" emphasised and no tail.
        const qsizetype start = std::clamp<qsizetype>(h.start, 0, length);
        const qsizetype end = std::clamp<qsizetype>(h.end, 0, length);
        if (end <= start)
            continue;
        if (p < start)
            runs.append({text.mid(p, start - p), false});
        runs.append({text.mid(start, end - start), true});
        p = end;
    }
    if (p < length)
        runs.append({text.mid(p), false});
    return runs;
}

QString snippetStyledText(const QList<SnippetRun> &runs, const QString &emphasis)
{
    QString out;
    for (const SnippetRun &run : runs) {
        // Escaping comes before the tags are added, or they would be escaped too. The two-string
        // arg() below fills both places in one pass, so a "%1" in the message stays as written.
        const QString text = run.text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (run.emphasised)
            out += QStringLiteral("<b><font color=\"%1\">%2</font></b>").arg(emphasis, text);
        else
            out += text;
    }
    return out;
}

QString searchShortDate(Instant time, const QTimeZone &zone)
{
    // The zone is applied before the date is taken: 22:30 UTC on 31 December 2024 gives 01.01.25
    // at UTC+3.
    const QDate date = time.toDateTime().toTimeZone(zone).date();
    return QStringLiteral("%1.%2.%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year() % 100);
}

QString searchResultHeader(const QString &title, const std::optional<QString> &subtitle)
{
    if (!subtitle || subtitle->isEmpty())
        return title;
    return title + QStringLiteral(" · ") + *subtitle;
}

} // namespace quillora
