#pragma once
// The values of one tile of the media grid (ChatMediaTile.qml is drawn over this item,
// `ChatMediaTileBase` in QML): the entry its row hands it. They are C++ properties because a
// property declared in QML keeps each string as a script object: the grid recycles its rows,
// each of which hands its tiles the ids, names, addresses and durations of the entries of its
// new place, and those strings would otherwise be garbage whose collections land in the middle
// of a scroll as frames several times the usual length.

#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quillora {

class ChatMediaTileBase : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(ChatMediaTileBase)
    Q_PROPERTY(QString attachmentId MEMBER m_attachmentId NOTIFY attachmentIdChanged)
    Q_PROPERTY(QString fileName MEMBER m_fileName NOTIFY fileNameChanged)
    // The picture's address for the picture provider, "" until it may be fetched.
    Q_PROPERTY(QString thumbnail MEMBER m_thumbnail NOTIFY thumbnailChanged)
    // A video's readable duration, else "".
    Q_PROPERTY(QString duration MEMBER m_duration NOTIFY durationChanged)
    Q_PROPERTY(bool video MEMBER m_video NOTIFY videoChanged)
    // The entry's place in the pane's entries.
    Q_PROPERTY(int entryIndex MEMBER m_entryIndex NOTIFY entryIndexChanged)

public:
    explicit ChatMediaTileBase(QQuickItem *parent = nullptr) : QQuickItem(parent) {}

signals:
    void attachmentIdChanged();
    void fileNameChanged();
    void thumbnailChanged();
    void durationChanged();
    void videoChanged();
    void entryIndexChanged();

private:
    QString m_attachmentId;
    QString m_fileName;
    QString m_thumbnail;
    QString m_duration;
    bool m_video = false;
    int m_entryIndex = -1;
};

} // namespace quillora
