#pragma once
// A recycled transcript row's bubble presentation as objects that outlive its messages: the
// top-level values of the map (presentMessageBubble) on this object, its style, header,
// metadata and body values on four parts (row_presentation_parts.h). QML that reads a map value
// converts the whole map into new script objects every time; these objects stay the same from
// message to message, so a row that takes another message leaves no garbage for them, and a
// value the new message shares with the old one notifies nothing. Their keys are properties of
// their types, declared once: making one costs a few small objects, not a meta-object per row.

#include "features/conversation/presentation/bubble/row_presentation_parts.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace quillora {

class RowPresentation : public QObject {
    Q_OBJECT
    Q_PROPERTY(quillora::RowPresentationStyle *style READ style CONSTANT FINAL)
    Q_PROPERTY(quillora::RowPresentationHeader *header READ header CONSTANT FINAL)
    Q_PROPERTY(quillora::RowPresentationMeta *meta READ meta CONSTANT FINAL)
    Q_PROPERTY(quillora::RowPresentationValues *values READ values CONSTANT FINAL)
    Q_PROPERTY(bool isMedia MEMBER m_isMedia NOTIFY isMediaChanged FINAL)
    Q_PROPERTY(qreal mediaWidth MEMBER m_mediaWidth NOTIFY mediaWidthChanged FINAL)
    Q_PROPERTY(bool hasSecondary MEMBER m_hasSecondary NOTIFY hasSecondaryChanged FINAL)
    Q_PROPERTY(QString metaColor MEMBER m_metaColor NOTIFY metaColorChanged FINAL)
    Q_PROPERTY(qreal deliverySlotWidth MEMBER m_deliverySlotWidth NOTIFY deliverySlotWidthChanged FINAL)
    Q_PROPERTY(bool ownsReactions MEMBER m_ownsReactions NOTIFY ownsReactionsChanged FINAL)
    // The reaction chips (a list of maps); an empty list without any.
    Q_PROPERTY(QVariantList reactions MEMBER m_reactions NOTIFY reactionsChanged FINAL)
    Q_PROPERTY(int reactionCount READ reactionCount NOTIFY reactionsChanged FINAL)
    // The thread chip's map; undefined for a message that starts no thread.
    Q_PROPERTY(QVariant thread MEMBER m_thread NOTIFY threadChanged FINAL)
    Q_PROPERTY(bool threaded READ threaded NOTIFY threadChanged FINAL)
    // What picks the components: the body's kind ("" without a bubble), the chrome, the
    // placement of the metadata.
    Q_PROPERTY(QString body MEMBER m_body NOTIFY bodyChanged FINAL)
    Q_PROPERTY(QString chrome MEMBER m_chrome NOTIFY chromeChanged FINAL)
    Q_PROPERTY(QString placement MEMBER m_placement NOTIFY placementChanged FINAL)

public:
    explicit RowPresentation(QObject *parent = nullptr);

    // Shows `presentation`: the parts' values first, then the data of the top level, and last
    // what picks the components (body, chrome, placement), so a component made for the new
    // message reads the new message's values; a map without a body clears those first.
    void show(const QVariantMap &presentation);

    RowPresentationStyle *style() const { return m_style; }
    RowPresentationHeader *header() const { return m_header; }
    RowPresentationMeta *meta() const { return m_meta; }
    RowPresentationValues *values() const { return m_values; }
    bool threaded() const { return m_thread.isValid(); }
    int reactionCount() const { return int(m_reactions.size()); }
    const QVariantList &reactionMaps() const { return m_reactions; }

signals:
    void isMediaChanged();
    void mediaWidthChanged();
    void hasSecondaryChanged();
    void metaColorChanged();
    void deliverySlotWidthChanged();
    void ownsReactionsChanged();
    void reactionsChanged();
    void threadChanged();
    void bodyChanged();
    void chromeChanged();
    void placementChanged();

private:
    RowPresentationStyle *m_style;
    RowPresentationHeader *m_header;
    RowPresentationMeta *m_meta;
    RowPresentationValues *m_values;
    bool m_isMedia = false;
    qreal m_mediaWidth = 0;
    bool m_hasSecondary = false;
    QString m_metaColor;
    qreal m_deliverySlotWidth = 0;
    bool m_ownsReactions = false;
    QVariantList m_reactions;
    QVariant m_thread;
    QString m_body;
    QString m_chrome;
    QString m_placement;
};

} // namespace quillora
