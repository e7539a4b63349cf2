/*
 * Maps the inbox's phase to the offer's texts and buttons in a free function, and turns button
 * presses back into calls on the inbox. The model holds only a guarded pointer and passes the
 * inbox's change signal on as its own, so each property read computes the content anew. Presses
 * are checked against that same fresh content before they act.
 */
#include "features/workspace/presentation/invite_offer_model.h"

#include "core/async/spawn.h"
#include "features/workspace/presentation/workspace_glyphs.h"
#include "ui/kit/lucide_glyphs.h"

namespace quillora {

InviteOfferContent inviteOfferContent(InviteInboxPhase phase, bool shown,
                                      const std::optional<InvitePreview> &preview,
                                      const std::optional<QString> &error)
{
    InviteOfferContent content;
    // An idle or hidden inbox gives default content, whose `visible` is false, whatever preview or
    // error came along.
    if (phase == InviteInboxPhase::idle || !shown)
        return content;
    content.visible = true;
    switch (phase) {
    case InviteInboxPhase::idle:
        break;
    case InviteInboxPhase::previewing:
        // `mainEnabled` keeps its default of true here, which is why pressMain() has to test for
        // the spinner as well.
        content.view = QStringLiteral("spinner");
        return content;
    case InviteInboxPhase::invalid:
    case InviteInboxPhase::failed: {
        const bool invalid = phase == InviteInboxPhase::invalid;
        content.view = QStringLiteral("problem");
        content.badgeMuted = true;
        content.badgeIcon = invalid ? glyph::kLinkOff : glyph::kCircleAlert;
        content.title = invalid ? QStringLiteral("Ссылка не работает")
                                : QStringLiteral("Не получилось");
        // `error` is shown only for the failed phase; an invalid link has its own fixed
        // explanation.
        content.text = invalid
                           ? QStringLiteral("Возможно, её отозвали, срок истёк или по ней уже вошли "
                                            "столько человек, сколько было можно. Попросите новую.")
                           : error.value_or(QStringLiteral("Попробуйте ещё раз."));
        // `secondLabel` stays empty, so no second button appears, yet pressSecond() still
        // dismisses in this view.
        content.mainLabel = QStringLiteral("Закрыть");
        content.mainKey = QStringLiteral("dismiss-invite-offer");
        return content;
    }
    case InviteInboxPhase::needsSignIn:
    case InviteInboxPhase::ready:
    case InviteInboxPhase::joining:
        break;
    }
    const bool signIn = phase == InviteInboxPhase::needsSignIn;
    const bool joining = phase == InviteInboxPhase::joining;
    content.view = QStringLiteral("invitation");
    content.badgeIcon = glyph::kTicket;
    content.caption = QStringLiteral("Приглашение");
    // A missing preview and a preview with an empty name both fall back to the general title.
    content.title = preview && !preview->name.isEmpty() ? preview->name
                                                        : QStringLiteral("Рабочее пространство");
    content.text = signIn ? QStringLiteral("Войдите или зарегистрируйтесь, и мы вернёмся к этому "
                                           "приглашению.")
                          : QStringLiteral("Вы присоединитесь как участник. Чаты и коллеги этого "
                                           "пространства станут видны после входа в него.");
    content.mainLabel = signIn ? QStringLiteral("Войти") : QStringLiteral("Присоединиться");
    content.mainKey = signIn ? QStringLiteral("sign-in-for-invite") : QStringLiteral("accept-invite");
    content.mainEnabled = !joining;
    content.mainBusy = joining;
    content.secondLabel = signIn ? QStringLiteral("Не сейчас") : QStringLiteral("Отмена");
    content.secondEnabled = !joining;
    return content;
}

InviteOfferModel::InviteOfferModel(InviteInbox &inbox, QObject *parent)
    : QObject(parent), m_inbox(&inbox)
{
    connect(&inbox, &InviteInbox::changed, this, &InviteOfferModel::changed);
}

InviteOfferContent InviteOfferModel::content() const
{
    // The QPointer turns null once the inbox is destroyed; the empty content then reads as not
    // visible.
    if (!m_inbox)
        return {};
    return inviteOfferContent(m_inbox->phase(), m_inbox->isShown(), m_inbox->preview(),
                              m_inbox->error());
}

void InviteOfferModel::pressMain()
{
    // Taken at the moment of the press, so a click on an outdated screen is judged by the current
    // phase.
    const InviteOfferContent now = content();
    if (!m_inbox || !now.visible || !now.mainEnabled || now.view == u"spinner")
        return;
    // Past this test the view is "invitation". Joining was stopped above by its disabled main
    // button, so after the sign-in case only the ready phase reaches join(), and a second press
    // cannot start another join.
    if (now.view == u"problem")
        m_inbox->dismiss();
    else if (m_inbox->phase() == InviteInboxPhase::needsSignIn)
        m_inbox->standAside();
    else
        spawn(m_inbox->join(), "join a workspace");
}

void InviteOfferModel::pressSecond()
{
    if (!m_inbox || !content().visible || m_inbox->phase() == InviteInboxPhase::joining)
        return;
    m_inbox->dismiss();
}

} // namespace quillora

#include "moc_invite_offer_model.cpp"
