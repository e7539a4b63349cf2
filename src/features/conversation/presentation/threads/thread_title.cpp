/*
 * Derives a suggested thread title from a text, and asks the person for a title through a modal
 * sheet. Starting and renaming share one coroutine and differ in the fixed texts and the rule
 * handed to it. An answer is trimmed, checked against the rule and cut to the limit before it is
 * returned. Lengths are counted in code points, so the limit does not depend on how many UTF-16
 * units a character takes.
 */
#include "features/conversation/presentation/threads/thread_title.h"

#include "core/util/trim_unicode.h"
#include "ui/kit/overlays.h"
#include "ui/kit/text_input_rules.h"

#include <QPointer>
#include <QStringList>

namespace quillora {

namespace {

// One sheet's fixed texts; the start and rename sheets differ only here.
struct TitleSheet {
    QString heading;
    QString description;
    QString confirmLabel;
    QString keyStem;
    bool mustChange = false;
};

const TitleSheet &startSheet()
{
    static const TitleSheet sheet{
        QStringLiteral("Новая ветка"),
        QStringLiteral("Обсуждение этого сообщения — отдельно от общей переписки. Видно всем в "
                       "группе."),
        QStringLiteral("Начать ветку"), QStringLiteral("start-thread"), false};
    return sheet;
}

const TitleSheet &renameSheet()
{
    static const TitleSheet sheet{QStringLiteral("Переименовать ветку"), QString(),
                                  QStringLiteral("Сохранить"), QStringLiteral("rename-thread"),
                                  true};
    return sheet;
}

// A run of white space is only remembered, and becomes one space when another character follows
// text already written. So "  a \t b " gives "a b", with nothing left at either end.
QString collapseWhiteSpace(const QString &line)
{
    QString out;
    out.reserve(line.size());
    bool inRun = false;
    const QList<uint> codePoints = line.toUcs4();
    for (const uint c : codePoints) { // a lone surrogate reads as U+FFFD here
        if (isUnicodeWhiteSpace(char32_t(c))) {
            inRun = true;
            continue;
        }
        if (inRun && !out.isEmpty())
            out += QLatin1Char(' ');
        inRun = false;
        const char32_t cp = char32_t(c);
        out += QString::fromUcs4(&cp, 1);
    }
    return out;
}

// The first `count` code points of `text`; a surrogate pair is one code point and is never cut.
QString firstCodePoints(const QString &text, int count)
{
    // `at` counts UTF-16 units while `taken` counts code points: for an emoji stored as a pair
    // followed by "a", a count of 1 leaves `at` at 2. A lone surrogate counts as one.
    qsizetype at = 0;
    for (int taken = 0; taken < count && at < text.size(); ++taken) {
        const bool pair = text.at(at).isHighSurrogate() && at + 1 < text.size()
                          && text.at(at + 1).isLowSurrogate();
        at += pair ? 2 : 1;
    }
    return text.left(at);
}

// `initial` is the coroutine's own copy because it is read again after the sheet closes. `sheet`
// may be a reference since both sheets are function statics; `overlays` must stay alive until the
// answer arrives.
QCoro::Task<std::optional<QString>> askTitle(Overlays &overlays, bool inPane,
                                             const TitleSheet &sheet, QString initial)
{
    ModalRequest request;
    request.source = threadTitleSheetSource();
    request.placement = PaneModalPlacement::Bottom;
    request.inPane = inPane;
    request.properties = {
        {QStringLiteral("heading"), sheet.heading},
        {QStringLiteral("description"), sheet.description},
        {QStringLiteral("confirmLabel"), sheet.confirmLabel},
        {QStringLiteral("keyStem"), sheet.keyStem},
        {QStringLiteral("mustChange"), sheet.mustChange},
        {QStringLiteral("initial"), initial},
    };
    const std::optional<QVariant> answer = co_await overlays.open(std::move(request));
    // No answer, or one that cannot be read as a string, means no title was given. That differs
    // from an empty title, which the start sheet's rule lets through.
    if (!answer || !answer->canConvert<QString>())
        co_return std::nullopt;
    const QString title = trimUnicode(answer->toString());
    // The sheet never confirms what its rule refuses; a scripted answer is held to it as well.
    if (!threadTitleReady(sheet.mustChange, initial, title))
        co_return std::nullopt;
    co_return firstCodePoints(title, kThreadTitleLimit);
}

} // namespace

// Uses the first line that is not blank and ignores the rest; a text with no such line gives an
// empty string.
QString suggestedThreadTitle(const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString trimmed = trimUnicode(line);
        if (trimmed.isEmpty())
            continue;
        const QString collapsed = collapseWhiteSpace(trimmed);
        if (codePointCount(collapsed) <= kThreadTitleLimit)
            return collapsed;
        // The cut can fall just after a space, hence the second trim: with a limit of 5, "abcd
        // efg" would be cut to "abcd " and end as "abcd".
        return trimUnicode(firstCodePoints(collapsed, kThreadTitleLimit));
    }
    return QString();
}

// Without `mustChange` any text passes, even an empty one. With it, both sides are trimmed before
// comparing, so "Plan " is no change from "Plan" and is refused, as is a blank title.
bool threadTitleReady(bool mustChange, const QString &initial, const QString &text)
{
    if (!mustChange)
        return true;
    const QString title = trimUnicode(text);
    return !title.isEmpty() && title != trimUnicode(initial);
}

QCoro::Task<std::optional<QString>> askThreadTitle(Overlays &overlays, bool inPane,
                                                   QString suggested)
{
    return askTitle(overlays, inPane, startSheet(), std::move(suggested));
}

QCoro::Task<std::optional<QString>> askThreadRename(Overlays &overlays, bool inPane,
                                                    QString current)
{
    return askTitle(overlays, inPane, renameSheet(), std::move(current));
}

QUrl threadTitleSheetSource()
{
    return QUrl(QStringLiteral(
        "qrc:/Quillora/features/conversation/presentation/ThreadTitleSheet.qml"));
}

} // namespace quillora
