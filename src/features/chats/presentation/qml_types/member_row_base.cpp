/*
 * Keeps two derived values of a member row in step with their sources: the object name of its
 * guest mark and the colour of its role line. The colour is worked out at each read and stored
 * nowhere, so every source of it has to emit roleColorChanged.
 */
#include "features/chats/presentation/qml_types/member_row_base.h"

#include "ui/kit/qml_types/app_theme.h"

#include <QQmlEngine>

namespace quillora {

MemberRowBase::MemberRowBase(QQuickItem *parent) : QQuickItem(parent)
{
    // userId is a MEMBER property with no setter to extend, so its change signal renames the mark.
    connect(this, &MemberRowBase::userIdChanged, this, &MemberRowBase::nameGuestMark);
}

void MemberRowBase::setGuestMark(QQuickItem *mark)
{
    if (mark == m_guestMark)
        return;
    m_guestMark = mark;
    nameGuestMark();
    emit guestMarkChanged();
}

void MemberRowBase::nameGuestMark()
{
    if (m_guestMark)
        m_guestMark->setObjectName(QStringLiteral("member-guest-") + m_userId);
}

void MemberRowBase::setRoleAccented(bool accented)
{
    if (accented == m_roleAccented)
        return;
    m_roleAccented = accented;
    emit roleAccentedChanged();
    emit roleColorChanged();
}

QColor MemberRowBase::roleColor() const
{
    // The colour is invalid until classBegin has found the theme, and stays so without an engine.
    if (!m_theme)
        return {};
    return m_roleAccented ? m_theme->colors().accent : m_theme->colors().textMuted();
}

void MemberRowBase::classBegin()
{
    QQuickItem::classBegin();
    // The theme is known before the first binding reads the role line's colour.
    if (QQmlEngine *engine = qmlEngine(this)) {
        m_theme = AppTheme::forEngine(*engine);
        connect(m_theme, &AppTheme::changed, this, &MemberRowBase::roleColorChanged);
    }
}

} // namespace quillora

#include "moc_member_row_base.cpp"
