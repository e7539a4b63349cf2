/*
 * Keeps the values behind a round avatar and derives its fill colour and status dot from them.
 * Setters ignore an unchanged value; those for online, presence and showOffline all end in
 * updateDot, which folds the three into one dot number. dotLabel and dotColor work from that
 * number, and the colour also needs the theme that classBegin fetches.
 */
#include "ui/kit/qml_types/avatar_base.h"

#include "ui/kit/avatar_rules.h"
#include "ui/kit/qml_types/app_theme.h"

#include <QQmlEngine>

namespace quillora {

AvatarBase::AvatarBase(QQuickItem *parent) : QQuickItem(parent) {}

void AvatarBase::setSeed(const QString &seed)
{
    if (seed == m_seed)
        return;
    m_seed = seed;
    emit seedChanged();
    // A given colour hides the seed in color(), so a new seed then changes nothing visible.
    if (!m_color)
        emit colorChanged();
}

void AvatarBase::setColor(const QColor &color)
{
    // An empty optional equals no colour, so setting exactly the identity colour still pins it
    // against later seeds.
    if (m_color == color)
        return;
    m_color = color;
    emit colorChanged();
}

void AvatarBase::resetColor()
{
    if (!m_color)
        return;
    m_color.reset();
    emit colorChanged();
}

void AvatarBase::setOnline(bool online)
{
    if (online == m_online)
        return;
    m_online = online;
    emit onlineChanged();
    updateDot();
}

void AvatarBase::setPresence(const QString &presence)
{
    if (presence == m_presence)
        return;
    m_presence = presence;
    emit presenceChanged();
    updateDot();
}

void AvatarBase::setShowOffline(bool showOffline)
{
    if (showOffline == m_showOffline)
        return;
    m_showOffline = showOffline;
    emit showOfflineChanged();
    updateDot();
}

QString AvatarBase::dotLabel() const
{
    return presenceDotLabel(PresenceDot(m_dot));
}

QColor AvatarBase::dotColor() const
{
    if (!m_theme)
        return {};
    const AppColorPalette &colors = m_theme->colors();
    switch (PresenceDot(m_dot)) {
    case PresenceDot::busy:
        return colors.danger;
    case PresenceDot::online:
        return colors.success;
    case PresenceDot::away:
        return colors.warning;
    case PresenceDot::none:
    case PresenceDot::offline:
        break;
    }
    return colors.placeholderSurface;
}

void AvatarBase::classBegin()
{
    QQuickItem::classBegin();
    // The theme is known before the first binding reads the dot's colour.
    if (QQmlEngine *engine = qmlEngine(this)) {
        m_theme = AppTheme::forEngine(*engine);
        connect(m_theme, &AppTheme::changed, this, &AvatarBase::dotColorChanged);
    }
}

void AvatarBase::updateDot()
{
    const int dot = int(presenceDotOf(m_presence, m_online, m_showOffline));
    if (dot == m_dot)
        return;
    // Must be read before m_dot changes, because dotColor() works from m_dot. Going from none to
    // offline emits dotChanged alone: both give placeholderSurface.
    const QColor before = dotColor();
    m_dot = dot;
    emit dotChanged();
    if (dotColor() != before)
        emit dotColorChanged();
}

} // namespace quillora

#include "moc_avatar_base.cpp"
