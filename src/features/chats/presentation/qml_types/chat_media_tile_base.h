#pragma once
// The values of one tile of the media grid (ChatMediaTile.qml is drawn over this item,
// `ChatMediaTileBase` in QML): the entry its row hands it. They are C++ properties because a
// property declared in QML keeps each string as a script object: the grid recycles its rows,
// each of which hands its tiles the ids, names, addresses and durations of the entries of its
// new place, and those strings would otherwise be garbage whose collections land in the middle
// of a scroll as frames several times the usual length. For the same reason the tile asks its
// pane for its picture from here (`paneModel`, the pane's model), whenever it shows an entry:
// a call from script would pass each new id as a script string.

#include "features/chats/presentation/chat_attachment_pane_view_model.h"

#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quillora {

class ChatMediaTileBase : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(ChatMediaTileBase)
    Q_PROPERTY(QString attachmentId READ attachmentId WRITE setAttachmentId NOTIFY attachmentIdChanged)
    Q_PROPERTY(QString fileName MEMBER m_fileName NOTIFY fileNameChanged)
    // The picture's address for the picture provider, "" until it may be fetched.
    Q_PROPERTY(QString thumbnail MEMBER m_thumbnail NOTIFY thumbnailChanged)
    // A video's readable duration, else "".
    Q_PROPERTY(QString duration MEMBER m_duration NOTIFY durationChanged)
    Q_PROPERTY(bool video MEMBER m_video NOTIFY videoChanged)
    // The entry's place in the pane's entries.
    Q_PROPERTY(int entryIndex MEMBER m_entryIndex NOTIFY entryIndexChanged)
    // The pane's model: it fetches the pictures and opens the viewer.
    Q_PROPERTY(quillora::ChatAttachmentPaneViewModel *paneModel READ paneModel WRITE setPaneModel NOTIFY paneModelChanged)

public:
    explicit ChatMediaTileBase(QQuickItem *parent = nullptr) : QQuickItem(parent) {}

    QString attachmentId() const { return m_attachmentId; }
    void setAttachmentId(const QString &attachmentId)
    {
        if (attachmentId == m_attachmentId)
            return;
        m_attachmentId = attachmentId;
        emit attachmentIdChanged();
        askPicture();
    }
    ChatAttachmentPaneViewModel *paneModel() const { return m_paneModel; }
    void setPaneModel(ChatAttachmentPaneViewModel *paneModel)
    {
        if (paneModel == m_paneModel)
            return;
        m_paneModel = paneModel;
        emit paneModelChanged();
        askPicture();
    }
    // Opens the entry in the viewer or the player.
    Q_INVOKABLE void activate()
    {
        if (m_paneModel)
            m_paneModel->open(m_attachmentId);
    }

signals:
    void attachmentIdChanged();
    void fileNameChanged();
    void thumbnailChanged();
    void durationChanged();
    void videoChanged();
    void entryIndexChanged();
    void paneModelChanged();

protected:
    void componentComplete() override
    {
        QQuickItem::componentComplete();
        askPicture();
    }

private:
    // The pane fetches each picture once; a tile asks whenever it shows an entry.
    void askPicture()
    {
        if (isComponentComplete() && m_paneModel && !m_attachmentId.isEmpty())
            m_paneModel->tileShown(m_attachmentId);
    }

    QString m_attachmentId;
    QString m_fileName;
    QString m_thumbnail;
    QString m_duration;
    bool m_video = false;
    int m_entryIndex = -1;
    QPointer<ChatAttachmentPaneViewModel> m_paneModel;
};

} // namespace quillora
