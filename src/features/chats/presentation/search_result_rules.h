#pragma once
// A message search hit as its row draws it: the header "<chat> · <author>", the short local
// date, and the snippet split into plain and emphasised runs.

#include "core/time/instant.h"
#include "features/messages/domain/message_snippet.h"

#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace quillora {

struct SnippetRun {
    QString text;
    bool emphasised = false;

    bool operator==(const SnippetRun &) const = default;
};

// The runs of a snippet, highlights taken in the order given. A highlight reversed or beyond
// the text is clamped to the text and skipped when that leaves it empty; one that starts
// before the previous one ended is drawn from its own start.
QList<SnippetRun> snippetRuns(const MessageSnippet &snippet);

// The runs as styled text: each run's text escaped (no markup of the message survives), the
// emphasised ones in <b> and the colour `emphasis` (a "#rrggbb" name).
QString snippetStyledText(const QList<SnippetRun> &runs, const QString &emphasis);

// "dd.MM.y" of the local date, the year modulo 100 unpadded (2005 gives "5").
QString searchShortDate(Instant time, const QTimeZone &zone = QTimeZone::systemTimeZone());

// "<title> · <subtitle>", or the title alone without a subtitle.
QString searchResultHeader(const QString &title, const std::optional<QString> &subtitle);

} // namespace quillora
