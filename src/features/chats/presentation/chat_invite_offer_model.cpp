/*
 * Translates the invite inbox's phase into the texts, labels, glyph and home list of the offer,
 * and sends presses back as inbox calls. Only the home rows are stored here; everything else is
 * worked out from the inbox when read, so each inbox change must end in changed for bindings to
 * refresh. The press handlers ask for the phase again, since it may have moved on since the
 * buttons were drawn.
 */
#include "features/chats/presentation/chat_invite_offer_model.h"

#include "core/async/spawn.h"
#include "core/util/initials.h"
#include "core/util/trim_unicode.h"
#include "features/chats/data/chat_invite_inbox.h"
#include "core/util/identity_color.h"

namespace quillora {

// A name of "  acme " gives the label "acme" and the initial "A"; a blank one gives the general
// label and "?". The colour comes from the id, so renaming a workspace does not change it.
ChatInviteHomeRow chatInviteHomeRow(const QString &workspaceId, const QString &name)
{
    const QString trimmed = trimUnicode(name);
    ChatInviteHomeRow row;
    row.id = workspaceId;
    row.label = trimmed.isEmpty() ? QStringLiteral("Рабочее пространство") : trimmed;
    row.initial = trimmed.isEmpty() ? QStringLiteral("?") : firstGraphemes(trimmed, 1).toUpper();
    row.color = QColor::fromRgba(identityColor(workspaceId));
    return row;
}

QHash<int, QByteArray> ChatInviteHomesModel::roleNames() const
{
    return {{IdRole, "homeId"}, {LabelRole, "label"}, {InitialRole, "initial"}, {ColorRole, "tint"}};
}

QVariant ChatInviteHomesModel::valueOf(const ChatInviteHomeRow &row, int role) const
{
    switch (role) {
    case IdRole: return row.id;
    case LabelRole: return row.label;
    case InitialRole: return row.initial;
    case ColorRole: return row.color;
    }
    return {};
}

ChatInviteOfferModel::ChatInviteOfferModel(ChatInviteInbox *inbox, QObject *parent)
    : QObject(parent), m_inbox(inbox)
{
    // A null inbox is allowed: the model then stays idle, with empty texts and no homes.
    if (inbox)
        connect(inbox, &ChatInviteInbox::changed, this, &ChatInviteOfferModel::follow);
    follow();
}

void ChatInviteOfferModel::follow()
{
    std::vector<ChatInviteHomeRow> rows;
    // In the other phases the list stays empty, so leaving the choice also clears the homes shown
    // before.
    if (m_inbox && m_inbox->phase() == ChatInvitePhase::chooseHome) {
        for (const ChatInviteHome &home : m_inbox->homes())
            rows.push_back(chatInviteHomeRow(home.id, home.name));
    }
    m_homes.show(std::move(rows));
    // Emitted after the homes are replaced, so a handler that reacts to the new phase finds its
    // rows in place.
    emit changed();
}

QString ChatInviteOfferModel::failureText(const std::optional<QString> &error)
{
    // A text of spaces alone counts as missing; any other is returned untrimmed.
    if (!error || trimUnicode(*error).isEmpty())
        return QStringLiteral("Попробуйте ещё раз.");
    return *error;
}

bool ChatInviteOfferModel::isShown() const
{
    return m_inbox && m_inbox->isShown();
}

QString ChatInviteOfferModel::phase() const
{
    // While the inbox is not shown this says "idle" whatever its own phase, which empties the
    // title, texts and labels. The getters below compare these names as text, so a renamed phase
    // would fall through to their last return without a compile error.
    return isShown() ? toName(m_inbox->phase()) : QStringLiteral("idle");
}

int ChatInviteOfferModel::badgeIcon() const
{
    const QString p = phase();
    if (p == u"createWorkspace")
        return kWorkspaceGlyph;
    if (p == u"invalid")
        return kBrokenLinkGlyph;
    if (p == u"failed")
        return kAlertGlyph;
    if (p == u"accepting" || p == u"idle")
        return 0;
    // Left for needsSignIn, ready and chooseHome, and also for a phase name not listed above.
    return kPeopleGlyph;
}

bool ChatInviteOfferModel::badgeMuted() const
{
    const QString p = phase();
    return p == u"invalid" || p == u"failed";
}

QString ChatInviteOfferModel::title() const
{
    const QString p = phase();
    if (p == u"needsSignIn" || p == u"ready")
        return QStringLiteral("Приглашение в группу");
    if (p == u"chooseHome")
        return QStringLiteral("Куда добавить группу?");
    if (p == u"createWorkspace")
        return QStringLiteral("Сначала своё пространство");
    if (p == u"invalid")
        return QStringLiteral("Ссылка не работает");
    if (p == u"failed")
        return QStringLiteral("Не получилось");
    // Accepting has no title, only the progress line from text().
    return QString();
}

QString ChatInviteOfferModel::text() const
{
    const QString p = phase();
    if (p == u"needsSignIn")
        return QStringLiteral("Войдите или зарегистрируйтесь — и сразу окажетесь в группе.");
    if (p == u"ready")
        return QStringLiteral("Вас пригласили в группу. Она появится среди ваших чатов.");
    if (p == u"accepting")
        return QStringLiteral("Входим в группу…");
    if (p == u"chooseHome")
        return QStringLiteral("Она появится среди чатов выбранного пространства. Коллеги оттуда "
                              "её не увидят.");
    if (p == u"createWorkspace")
        return QStringLiteral("Группа живёт в вашем рабочем пространстве, а его у вас пока нет. "
                              "Создайте его — и мы вернёмся к приглашению.");
    if (p == u"invalid")
        return QStringLiteral("Возможно, её отозвали, срок истёк или по ней уже вошли столько "
                              "человек, сколько было можно. Попросите новую.");
    // The inbox needs no null check here: phase() can say "failed" only when isShown() has found
    // one.
    if (p == u"failed")
        return failureText(m_inbox->error());
    return QString();
}

QString ChatInviteOfferModel::mainLabel() const
{
    const QString p = phase();
    if (p == u"needsSignIn")
        return QStringLiteral("Войти");
    if (p == u"ready")
        return QStringLiteral("Вступить");
    if (p == u"createWorkspace")
        return QStringLiteral("Создать пространство");
    if (p == u"invalid")
        return QStringLiteral("Закрыть");
    if (p == u"failed")
        return QStringLiteral("Повторить");
    return QString();
}

// The keys cover the same five phases as mainLabel and pressMain; a phase added to one of them has
// to be added to the others, or its button lacks a label, a key or an effect.
QString ChatInviteOfferModel::mainKey() const
{
    const QString p = phase();
    if (p == u"needsSignIn")
        return QStringLiteral("sign-in-for-chat-invite");
    if (p == u"ready")
        return QStringLiteral("join-chat-invite");
    if (p == u"createWorkspace")
        return QStringLiteral("create-workspace-for-chat-invite");
    if (p == u"invalid")
        return QStringLiteral("dismiss-chat-invite");
    if (p == u"failed")
        return QStringLiteral("retry-chat-invite");
    return QString();
}

// An empty label means there is no dismiss button, and pressDismiss relies on the same answer to
// decide whether it may act.
QString ChatInviteOfferModel::dismissLabel() const
{
    const QString p = phase();
    if (p == u"needsSignIn" || p == u"createWorkspace" || p == u"ready")
        return QStringLiteral("Не сейчас");
    if (p == u"chooseHome")
        return QStringLiteral("Отмена");
    if (p == u"failed")
        return QStringLiteral("Закрыть");
    return QString();
}

void ChatInviteOfferModel::pressMain()
{
    if (!m_inbox || !isShown())
        return;
    switch (m_inbox->phase()) {
    case ChatInvitePhase::needsSignIn:
    case ChatInvitePhase::createWorkspace:
        // Both phases send the user off to do something else first, so the invitation steps aside
        // instead of being dismissed.
        m_inbox->standAside();
        break;
    case ChatInvitePhase::ready:
        // The call returns at once; progress and outcome come back as inbox changes through
        // follow().
        spawn(m_inbox->join(), "chat invite join");
        break;
    case ChatInvitePhase::invalid:
        m_inbox->dismiss();
        break;
    case ChatInvitePhase::failed:
        spawn(m_inbox->retry(), "chat invite retry");
        break;
    // Choosing a home is answered by picking a row in chooseHome(), and a running acceptance has
    // nothing to confirm.
    default:
        break;
    }
}

void ChatInviteOfferModel::pressDismiss()
{
    if (!m_inbox || !isShown())
        return;
    // The phase's own way out: the main "Закрыть" of an invalid link, the dismiss button of the
    // others; nothing while the acceptance runs.
    if (m_inbox->phase() == ChatInvitePhase::invalid || !dismissLabel().isEmpty())
        m_inbox->dismiss();
}

void ChatInviteOfferModel::chooseHome(const QString &workspaceId)
{
    // A late tap on a home, after the phase has moved on, is dropped here and cannot start a
    // second acceptance.
    if (m_inbox && isShown() && m_inbox->phase() == ChatInvitePhase::chooseHome)
        spawn(m_inbox->chooseHome(workspaceId), "chat invite home");
}

} // namespace quillora

#include "moc_chat_invite_offer_model.cpp"
