#pragma once
// What the screen-share picker lists: the screens and windows this desktop can share, each with
// a thumbnail of a requested size. The media client captures a source by its id: a screen by
// its QScreen name, a window by its native id (decimal).

#include "features/gazebos/presentation/call/gazebo_call_screen_rules.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

namespace quillora {

struct CaptureSource {
    QString id;
    QString name;
    CaptureSourceKind kind = CaptureSourceKind::screen;
    QByteArray thumbnail; // an encoded image (PNG); empty when none could be taken

    bool operator==(const CaptureSource &) const = default;
};

// What the picker calls a screen: screens are numbered in the order the desktop lists them,
// from 1, since their system names ("DP-1", "\\.\DISPLAY1") mean nothing to a person.
inline QString numberedScreenName(int number)
{
    return QStringLiteral("Экран %1").arg(number);
}

class CaptureSourceService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~CaptureSourceService() override = default;

    // The sources of one kind, thumbnails scaled to fit `thumbnailSize`.
    virtual QCoro::Task<QList<CaptureSource>> sources(CaptureSourceKind kind,
                                                      QSize thumbnailSize) = 0;

signals:
    // A listed source whose thumbnail changed, with the new thumbnail.
    void thumbnailChanged(const quillora::CaptureSource &source);
};

} // namespace quillora
