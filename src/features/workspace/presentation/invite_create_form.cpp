/*
 * Keeps the two texts as typed and derives everything else from them on demand. Trimming happens
 * only when a text is judged or returned, so an edit field bound to a getter does not lose spaces
 * while typing.
 */
#include "features/workspace/presentation/invite_create_form.h"

#include "core/util/trim_unicode.h"
#include "features/workspace/presentation/invite_card_view.h"

namespace quillora {

namespace {

QVariant orNull(const QString &text)
{
    const QString trimmed = trimUnicode(text);
    return trimmed.isEmpty() ? QVariant() : QVariant(trimmed);
}

} // namespace

void InviteCreateForm::setEmail(const QString &email)
{
    if (m_email == email)
        return;
    m_email = email;
    emit changed();
}

void InviteCreateForm::setLabel(const QString &label)
{
    if (m_label == label)
        return;
    m_label = label;
    emit changed();
}

QString InviteCreateForm::kindLine() const
{
    return inviteKindLine(m_email);
}

bool InviteCreateForm::canCreate() const
{
    // Blank text is accepted here and becomes null in result(), so both treat spaces alone as no
    // e-mail.
    return trimUnicode(m_email).isEmpty() || isPlausibleEmail(m_email);
}

QVariantMap InviteCreateForm::result() const
{
    return {{QStringLiteral("email"), orNull(m_email)}, {QStringLiteral("label"), orNull(m_label)}};
}

} // namespace quillora

#include "moc_invite_create_form.cpp"
