/*
 * Turns a message's callbacks into menu rows and shows them, as the kit's desktop menu when
 * options.desktopPosition is set and otherwise as a full-window page around the anchor. On the
 * desktop each item carries its own callback. The page gets rows without callbacks and answers
 * with a row index or an emoji, which showMessageMenu maps back to a callback once the page has
 * closed. Both forms describe the strip through stripProperties and react only to an emoji among
 * the offered choices.
 */
#include "features/conversation/presentation/actions/message_menu.h"

#include "ui/kit/overlays.h"

#include <QUrl>

#include <algorithm>

namespace quillora {

namespace {

QString stripSource()
{
    return QStringLiteral("qrc:/Quillora/features/conversation/presentation/ReactionStrip.qml");
}

QString pageSource()
{
    return QStringLiteral("qrc:/Quillora/features/conversation/presentation/MessageMenuPage.qml");
}

// A chosen reaction that is not among the choices gets index -1 from indexOf, the same as no
// choice, so the strip starts unscrolled; its text is still passed on as `chosen`.
QVariantMap stripProperties(const MessageMenuOptions &options, double width)
{
    const int chosen = options.chosenReaction
                           ? int(options.reactionChoices.indexOf(*options.chosenReaction))
                           : -1;
    return {{QStringLiteral("choices"), options.reactionChoices},
            {QStringLiteral("chosen"), options.chosenReaction.value_or(QString())},
            {QStringLiteral("listWidth"), width},
            {QStringLiteral("initialOffset"),
             reactionStripOffset(int(options.reactionChoices.size()), chosen, width)}};
}

// Needs options.desktopPosition to be set, as it is dereferenced without a check; showMessageMenu
// calls this only then. The parameters are values so that the coroutine frame keeps them while the
// menu is open.
QCoro::Task<> showDesktop(Overlays &overlays, QList<MessageMenuAction> actions,
                          MessageMenuOptions options, bool strip)
{
    QList<DesktopActionMenuItem> items;
    items.reserve(actions.size());
    for (const MessageMenuAction &action : actions)
        items.append({action.icon, action.label, action.onTap, action.danger});
    QList<MenuEntry> leading;
    if (strip) {
        MenuEntry reactions;
        reactions.enabled = false;
        reactions.height = kDesktopStripHeight;
        reactions.width = kDesktopStripWidth;
        reactions.key = QString::fromLatin1(kDesktopReactionsKey);
        reactions.source = stripSource();
        reactions.properties = stripProperties(options, kDesktopStripWidth);
        // Only an offered emoji reacts, whatever the drawn strip reports.
        reactions.onPicked = [onReact = options.onReact,
                              choices = options.reactionChoices](const QVariant &emoji) {
            if (onReact && choices.contains(emoji.toString()))
                onReact(emoji.toString());
        };
        leading << reactions << MenuEntry::divider();
    }
    co_await overlays.showDesktopActionMenu(std::move(items), *options.desktopPosition, false,
                                            std::move(leading));
}

// The callbacks stay behind. A row's index here is the one showMessageMenu later looks up in
// card.rows, so the order must stay the same.
QVariantList rowsForQml(const MessageMenuCard &card)
{
    QVariantList rows;
    for (const MessageMenuAction &row : card.rows)
        rows.append(QVariantMap{{QStringLiteral("icon"), row.icon},
                                {QStringLiteral("label"), row.label},
                                {QStringLiteral("danger"), row.danger}});
    return rows;
}

} // namespace

QList<MessageMenuAction> messageMenuActions(const MessageMenuCallbacks &c)
{
    QList<MessageMenuAction> rows;
    // Skips a row whose callback is empty and copies the callback into the row, so the rows do not
    // depend on the life of `c`.
    const auto add = [&rows](const std::function<void()> &tap, int icon, QString label,
                             bool danger = false) {
        if (tap)
            rows.append({icon, std::move(label), tap, danger});
    };
    add(c.onReply, 0xE22A, QStringLiteral("Ответить"));
    add(c.onThread, 0xE40D,
        c.threaded ? QStringLiteral("Открыть ветку") : QStringLiteral("Обсудить в ветке"));
    add(c.onCopy, 0xE09E, QStringLiteral("Скопировать"));
    add(c.onPin, c.pinned ? 0xE2B6 : 0xE259,
        c.pinned ? QStringLiteral("Открепить") : QStringLiteral("Закрепить"));
    add(c.onForward, 0xE229, QStringLiteral("Переслать"));
    add(c.onSelect, 0xE3FB, QStringLiteral("Выбрать"));
    add(c.onEdit, 0xE1F9, QStringLiteral("Изменить"));
    add(c.onShowReceipts, 0xE38E, QStringLiteral("Кто прочитал"));
    add(c.onDelete, 0xE18E, QStringLiteral("Удалить"), true);
    return rows;
}

// With onThread alone this is false, although messageMenuActions would still return one row.
bool messageMenuAvailable(bool actionable, const MessageMenuCallbacks &c, bool isEditing,
                          bool canReact)
{
    if (!actionable)
        return false;
    return c.onReply || c.onForward || c.onDelete || (c.onEdit && !isEditing) || c.onShowReceipts
        || canReact || c.onPin || c.onSelect || c.onCopy;
}

bool messageMenuShowsStrip(const MessageMenuOptions &options)
{
    return options.onReact && !options.reactionChoices.isEmpty();
}

// Two passes move the danger rows to the end and keep the order inside each group: reply, delete,
// copy becomes reply, copy, delete with dividerAfter 2.
MessageMenuCard messageMenuCard(const QList<MessageMenuAction> &rows)
{
    MessageMenuCard card;
    for (const MessageMenuAction &row : rows)
        if (!row.danger)
            card.rows.append(row);
    const int normal = int(card.rows.size());
    for (const MessageMenuAction &row : rows)
        if (row.danger)
            card.rows.append(row);
    if (normal > 0 && normal < card.rows.size())
        card.dividerAfter = normal;
    return card;
}

double reactionStripOffset(int count, int chosenIndex, double width)
{
    const double content = kReactionCell * count;
    if (chosenIndex < 0 || chosenIndex >= count || content <= width)
        return 0;
    // Twelve cells of 36 make 432; at width 320, cell 6 starts at 216 and centring takes off (320
    // - 36) / 2 = 142, which gives 74. Cell 11 would give 254 and is held to 112, the end of the
    // content; cell 1 would be negative and is held to 0. The return above for content that fits
    // keeps the upper bound above 0, as std::clamp needs.
    return std::clamp(kReactionCell * chosenIndex - (width - kReactionCell) / 2, 0.0,
                      content - width);
}

QCoro::Task<> showMessageMenu(Overlays &overlays, QList<MessageMenuAction> actions,
                              MessageMenuOptions options)
{
    const bool strip = messageMenuShowsStrip(options);
    if (!strip) {
        // Neither the choices nor the react action go any further.
        options.reactionChoices.clear();
        options.onReact = nullptr;
    }
    if (actions.isEmpty() && !strip)
        co_return;
    if (options.desktopPosition) {
        co_await showDesktop(overlays, std::move(actions), std::move(options), strip);
        co_return;
    }
    const std::optional<QRectF> anchor = options.anchorOf ? options.anchorOf() : std::nullopt;
    if (!anchor)
        co_return;
    // Stays in the coroutine frame across the wait below, so the page's row index is looked up in
    // the list it was drawn from and not in `actions`, whose order can differ.
    const MessageMenuCard card = messageMenuCard(actions);
    ModalRequest request;
    request.source = QUrl(pageSource());
    request.placement = PaneModalPlacement::FullWindow;
    request.properties = {
        {QStringLiteral("rows"), rowsForQml(card)},
        {QStringLiteral("dividerAfter"), card.dividerAfter.value_or(-1)},
        {QStringLiteral("strip"), strip ? QVariant(stripProperties(options, 320)) : QVariant()},
        {QStringLiteral("anchor"), *anchor},
        {QStringLiteral("alignEnd"), options.alignEnd},
        {QStringLiteral("subjectInset"), options.subjectInset},
        {QStringLiteral("subject"), options.subject},
    };
    const std::optional<QVariant> closed = co_await overlays.open(std::move(request));
    if (!closed)
        co_return;
    // The page has gone before its row runs or its emoji reacts.
    const QVariantMap answer = closed->toMap();
    if (answer.contains(QStringLiteral("row"))) {
        const int row = answer.value(QStringLiteral("row")).toInt();
        // The index comes back from QML, so its range is checked before use.
        if (row >= 0 && row < card.rows.size() && card.rows[row].onTap)
            card.rows[row].onTap();
    } else if (answer.contains(QStringLiteral("emoji")) && options.onReact) {
        const QString emoji = answer.value(QStringLiteral("emoji")).toString();
        if (options.reactionChoices.contains(emoji))
            options.onReact(emoji);
    }
}

} // namespace quillora
