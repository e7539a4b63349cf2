/*
 * Chooses the text a chat row shows for its last message. previewOf splits on the sender: a
 * person's text is checked only for the deletion notice and the GIF fallback, while a text without
 * a sender goes to systemNoticePreview. That function tries two fixed texts, then a table of
 * patterns in order, and fills the captured names into a Russian template. When nothing fits,
 * previewOf falls back to the original text.
 */
#include "features/chats/domain/chat_preview.h"

#include <QRegularExpression>

#include <vector>

namespace quillora {

namespace {

// "." of the notice patterns: any character but a line break, as in ECMAScript.
#define QUILLORA_ANY "[^\\n\\r\\x{2028}\\x{2029}]"

struct NoticeRule {
    QRegularExpression pattern;
    QString result; // with \1 and \2 for the captured names
};

// Anchoring both ends keeps a notice with extra text before or after it from being rewritten in
// part.
QRegularExpression wholeText(const char *body)
{
    // \z, not $: "$" would also match before a final line feed.
    return QRegularExpression(QStringLiteral("^") + QString::fromUtf8(body)
                              + QStringLiteral("\\z"));
}

// Built once on first use and shared by later calls. Each template must hold \1 at its start, and
// \2 only when its pattern has a second group, because systemNoticePreview relies on both.
const std::vector<NoticeRule> &noticeRules()
{
    static const std::vector<NoticeRule> rules = {
        {wholeText("(" QUILLORA_ANY "+) changed (" QUILLORA_ANY "+)'s role to admin"),
         QStringLiteral("\\1 назначил(а) \\2 администратором")},
        {wholeText("(" QUILLORA_ANY "+) changed (" QUILLORA_ANY "+)'s role to member"),
         QStringLiteral("\\1 снял(а) с \\2 права администратора")},
        {wholeText("(" QUILLORA_ANY "+) made (" QUILLORA_ANY "+) the group owner"),
         QStringLiteral("\\1 передал(а) владение группой: \\2")},
        {wholeText("(" QUILLORA_ANY "+) added (" QUILLORA_ANY "+) to the group"),
         QStringLiteral("\\1 добавил(а) \\2")},
        {wholeText("(" QUILLORA_ANY "+) removed (" QUILLORA_ANY "+) from the group"),
         QStringLiteral("\\1 исключил(а) \\2")},
        {wholeText("(" QUILLORA_ANY "+) joined the group"),
         QStringLiteral("\\1 присоединился(ась) к группе")},
        {wholeText("(" QUILLORA_ANY "+) left the group"), QStringLiteral("\\1 вышел(ла) из группы")},
        {wholeText("(" QUILLORA_ANY "+) renamed the group"),
         QStringLiteral("\\1 переименовал(а) группу")},
        {wholeText("(" QUILLORA_ANY "+) changed the group description"),
         QStringLiteral("\\1 изменил(а) описание группы")},
        {wholeText("(" QUILLORA_ANY "+) changed the group avatar"),
         QStringLiteral("\\1 изменил(а) фото группы")},
        {wholeText("(" QUILLORA_ANY "+) pinned a message"),
         QStringLiteral("\\1 закрепил(а) сообщение")},
        {wholeText("(" QUILLORA_ANY "+) unpinned a message"),
         QStringLiteral("\\1 открепил(а) сообщение")},
    };
    return rules;
}

const QRegularExpression &gifFallback()
{
    // Anchored only at the start, so any text may follow "Powered by ".
    static const QRegularExpression pattern(
        QStringLiteral("^GIF:" QUILLORA_ANY "*Powered by "),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

#undef QUILLORA_ANY

const QString kMessageDeleted = QStringLiteral("Message deleted");
const QString kMessageDeletedRu = QStringLiteral("Сообщение удалено");

} // namespace

std::optional<QString> systemNoticePreview(const QString &text)
{
    if (text == u"Chat created")
        return QStringLiteral("Группа создана");
    if (text == kMessageDeleted)
        return kMessageDeletedRu;
    // The first matching rule wins. "Anna added Boris to the group" captures "Anna" and "Boris"
    // and gives "Anna добавил(а) Boris".
    for (const NoticeRule &rule : noticeRules()) {
        const QRegularExpressionMatch match = rule.pattern.match(text);
        if (!match.hasMatch())
            continue;
        QString result = rule.result;
        // The captures go in last, so a name holding "\2" is never read as a placeholder.
        const qsizetype second = result.indexOf(u"\\2");
        // Templates with one name have no \2 and skip this step.
        if (second >= 0)
            result.replace(second, 2, match.captured(2));
        // The template starts with \1, so the first hit is the real placeholder even if the second
        // name, already inserted, contains "\1".
        result.replace(result.indexOf(u"\\1"), 2, match.captured(1));
        return result;
    }
    return std::nullopt;
}

std::optional<QString> previewOf(const ChatListItem &chat)
{
    if (!chat.lastMessage)
        return std::nullopt;
    const ChatLastMessage &last = *chat.lastMessage;
    if (!last.senderId.isEmpty()) {
        // An exact comparison: a longer message that merely contains these words is shown
        // unchanged.
        if (last.preview == kMessageDeleted)
            return kMessageDeletedRu;
        if (gifFallback().match(last.preview).hasMatch())
            return QStringLiteral("GIF");
        return last.preview;
    }
    return systemNoticePreview(last.preview).value_or(last.preview);
}

} // namespace quillora
