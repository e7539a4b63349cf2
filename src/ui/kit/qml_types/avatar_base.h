#pragma once
// The values of the kit's round avatar (Avatar.qml is drawn over this item, `AvatarBase` in QML).
// They are C++ properties because a property declared in QML keeps a string or a colour as a
// script object: a list that recycles its rows and hands each avatar the next person's id,
// initials and colour would otherwise leave garbage for the script engine on every row, and its
// collections land in the middle of a scroll as frames several times the usual length.

#include "core/util/identity_color.h"

#include <QColor>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace quillora {

class AvatarBase : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(AvatarBase)
    // The person's, chat's or workspace's id: it picks the identity colour.
    Q_PROPERTY(QString seed READ seed WRITE setSeed NOTIFY seedChanged)
    Q_PROPERTY(QString initials MEMBER m_initials NOTIFY initialsChanged)
    // The seed's identity colour unless one is given (reset: the identity colour again). Decided
    // here rather than by a binding calling the kit, so a new seed makes no script value.
    Q_PROPERTY(QColor color READ color WRITE setColor RESET resetColor NOTIFY colorChanged)
    Q_PROPERTY(qreal size MEMBER m_size NOTIFY sizeChanged)
    Q_PROPERTY(bool online MEMBER m_online NOTIFY onlineChanged)
    // A PresenceStatus name or "".
    Q_PROPERTY(QString presence MEMBER m_presence NOTIFY presenceChanged)
    Q_PROPERTY(bool showOffline MEMBER m_showOffline NOTIFY showOfflineChanged)
    Q_PROPERTY(qreal statusSize MEMBER m_statusSize NOTIFY statusSizeChanged)
    Q_PROPERTY(qreal statusOpacity MEMBER m_statusOpacity NOTIFY statusOpacityChanged)
    // The ring around the status dot: the colour of what the avatar stands on.
    Q_PROPERTY(QColor surface MEMBER m_surface NOTIFY surfaceChanged)
    Q_PROPERTY(QString pictureUrl MEMBER m_pictureUrl NOTIFY pictureUrlChanged)

public:
    explicit AvatarBase(QQuickItem *parent = nullptr) : QQuickItem(parent) {}

    QString seed() const { return m_seed; }
    void setSeed(const QString &seed)
    {
        if (seed == m_seed)
            return;
        m_seed = seed;
        emit seedChanged();
        if (!m_color)
            emit colorChanged();
    }
    QColor color() const { return m_color ? *m_color : QColor::fromRgba(identityColor(m_seed)); }
    void setColor(const QColor &color)
    {
        if (m_color == color)
            return;
        m_color = color;
        emit colorChanged();
    }
    void resetColor()
    {
        if (!m_color)
            return;
        m_color.reset();
        emit colorChanged();
    }

signals:
    void seedChanged();
    void initialsChanged();
    void colorChanged();
    void sizeChanged();
    void onlineChanged();
    void presenceChanged();
    void showOfflineChanged();
    void statusSizeChanged();
    void statusOpacityChanged();
    void surfaceChanged();
    void pictureUrlChanged();

private:
    QString m_seed;
    QString m_initials;
    std::optional<QColor> m_color; // given by the avatar's user

    qreal m_size = 38;
    bool m_online = false;
    QString m_presence;
    bool m_showOffline = false;
    qreal m_statusSize = 10;
    qreal m_statusOpacity = 1;
    QColor m_surface;
    QString m_pictureUrl;
};

} // namespace quillora
