#pragma once
// Asking for a thread's title: the title proposed for a new thread from its message's text, the
// sheet's ready rule, and the two sheets ("Новая ветка", "Переименовать ветку") shown through the
// kit's pane modal at the bottom (inside the detail pane when the conversation is in one).

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>

namespace quillora {

class Overlays;

// A thread title holds at most this many code points.
inline constexpr int kThreadTitleLimit = 80;

// The first line with text, its inner white space runs made one blank, cut to 80 code points
// (never inside a character) without trailing blanks; "" when no line has text.
QString suggestedThreadTitle(const QString &text);

// Whether the sheet may confirm `text`: a new thread always may (an empty title is no title);
// a rename only with a non-blank title that differs from the current one beyond its ends.
bool threadTitleReady(bool mustChange, const QString &initial, const QString &text);

// The start sheet prefilled with `suggested`; the trimmed title (possibly empty) when confirmed,
// none when dismissed.
QCoro::Task<std::optional<QString>> askThreadTitle(Overlays &overlays, bool inPane,
                                                   QString suggested);
// The rename sheet prefilled with `current`; the trimmed new title, none when dismissed.
QCoro::Task<std::optional<QString>> askThreadRename(Overlays &overlays, bool inPane,
                                                    QString current);

QUrl threadTitleSheetSource();

} // namespace quillora
