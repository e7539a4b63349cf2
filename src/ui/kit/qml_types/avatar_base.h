#pragma once
// The values of the kit's round avatar (Avatar.qml is drawn over this item, `AvatarBase` in QML).
// They are C++ properties because a property declared in QML keeps a string or a colour as a
// script object: a list that recycles its rows and hands each avatar the next person's id,
// initials and colour would otherwise leave garbage for the script engine on every row, and its
// collections land in the middle of a scroll as frames several times the usual length.
//
// For the same reason the status dot's colour is decided here (`dotColor`, from the theme's
// colours, following the theme): the theme's palette is a type the QML compiler of Qt 6.4 does
// not know, so a binding that picks among `Theme.colors` runs in script and makes a script
// object each time a recycled avatar shows a new presence; a binding to this item's colour is
// compiled.

#include "core/util/identity_color.h"

#include <QColor>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace quillora {

class AppTheme;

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
    Q_PROPERTY(bool online READ online WRITE setOnline NOTIFY onlineChanged)
    // A PresenceStatus name or "".
    Q_PROPERTY(QString presence READ presence WRITE setPresence NOTIFY presenceChanged)
    Q_PROPERTY(bool showOffline READ showOffline WRITE setShowOffline NOTIFY showOfflineChanged)
    // The status dot as a number (PresenceDot: 0 none, 1 busy, 2 online, 3 away, 4 offline) and
    // what a screen reader says for it ("" for none).
    Q_PROPERTY(int dot READ dot NOTIFY dotChanged)
    Q_PROPERTY(QString dotLabel READ dotLabel NOTIFY dotChanged)
    Q_PROPERTY(qreal statusSize MEMBER m_statusSize NOTIFY statusSizeChanged)
    Q_PROPERTY(qreal statusOpacity MEMBER m_statusOpacity NOTIFY statusOpacityChanged)
    // The ring around the status dot: the colour of what the avatar stands on.
    Q_PROPERTY(QColor surface MEMBER m_surface NOTIFY surfaceChanged)
    Q_PROPERTY(QString pictureUrl MEMBER m_pictureUrl NOTIFY pictureUrlChanged)
    // The fill of the status dot: the theme's danger, success, warning or placeholderSurface
    // (the colours of `presenceMark`).
    Q_PROPERTY(QColor dotColor READ dotColor NOTIFY dotColorChanged)

public:
    explicit AvatarBase(QQuickItem *parent = nullptr);

    QString seed() const { return m_seed; }
    void setSeed(const QString &seed);
    QColor color() const { return m_color ? *m_color : QColor::fromRgba(identityColor(m_seed)); }
    void setColor(const QColor &color);
    void resetColor();
    bool online() const { return m_online; }
    void setOnline(bool online);
    QString presence() const { return m_presence; }
    void setPresence(const QString &presence);
    bool showOffline() const { return m_showOffline; }
    void setShowOffline(bool showOffline);
    int dot() const { return m_dot; }
    QString dotLabel() const;
    QColor dotColor() const;

signals:
    void seedChanged();
    void initialsChanged();
    void colorChanged();
    void sizeChanged();
    void onlineChanged();
    void presenceChanged();
    void showOfflineChanged();
    void dotChanged();
    void statusSizeChanged();
    void statusOpacityChanged();
    void surfaceChanged();
    void pictureUrlChanged();
    void dotColorChanged();

protected:
    void classBegin() override;

private:
    void updateDot();

    QString m_seed;
    QString m_initials;
    std::optional<QColor> m_color; // given by the avatar's user

    qreal m_size = 38;
    bool m_online = false;
    QString m_presence;
    bool m_showOffline = false;
    int m_dot = 0;
    qreal m_statusSize = 10;
    qreal m_statusOpacity = 1;
    QColor m_surface;
    QString m_pictureUrl;
    QPointer<AppTheme> m_theme;
};

} // namespace quillora
