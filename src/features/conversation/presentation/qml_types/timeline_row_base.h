#pragma once
// The values of one row of the transcript (TimelineRow.qml is drawn over this item,
// `TimelineRowBase` in QML): the row's text-like roles and its bubble's presentation. They are
// C++ properties because a property declared in QML keeps each string, colour or map written
// to it as a script object: the transcript recycles its rows, and every recycled row would
// otherwise leave its dozen strings and its bubble's whole map as garbage, whose collections
// land in the middle of a scroll as frames several times the usual length. The flags and counts
// stay in QML, where they cost nothing to write. The properties are final: a property that a
// QML type could redeclare is not read by the QML compiler's C++, and each binding reading one
// (a part's `row.messageId`, the avatar's `initials`) would run in the script engine instead.
//
// The presentation is kept as the model gave it, and shown on objects that stay the row's from
// message to message (`presentationView`, made when first read): the bubble reads those, so
// the map is never converted into script objects. The row's own accessible name and
// description are taken out of it here, so reading them converts nothing.

#include "features/conversation/presentation/bubble/row_presentation.h"

#include <QColor>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace quillora {

class TimelineRowBase : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(TimelineRowBase)
    Q_PROPERTY(QString kind MEMBER m_kind NOTIFY kindChanged FINAL)
    Q_PROPERTY(QString rowKey MEMBER m_rowKey NOTIFY rowKeyChanged FINAL)
    Q_PROPERTY(QString messageId MEMBER m_messageId NOTIFY messageIdChanged FINAL)
    Q_PROPERTY(QString text MEMBER m_text NOTIFY textChanged FINAL)
    Q_PROPERTY(QString timeText MEMBER m_timeText NOTIFY timeTextChanged FINAL)
    Q_PROPERTY(QString senderId MEMBER m_senderId NOTIFY senderIdChanged FINAL)
    Q_PROPERTY(QString senderLabel MEMBER m_senderLabel NOTIFY senderLabelChanged FINAL)
    Q_PROPERTY(QString authorName MEMBER m_authorName NOTIFY authorNameChanged FINAL)
    Q_PROPERTY(QColor senderColor MEMBER m_senderColor NOTIFY senderColorChanged FINAL)
    Q_PROPERTY(QString initials MEMBER m_initials NOTIFY initialsChanged FINAL)
    Q_PROPERTY(QString avatarUrl MEMBER m_avatarUrl NOTIFY avatarUrlChanged FINAL)
    Q_PROPERTY(QString delivery MEMBER m_delivery NOTIFY deliveryChanged FINAL)
    Q_PROPERTY(QString receipt MEMBER m_receipt NOTIFY receiptChanged FINAL)
    Q_PROPERTY(QString quotesId MEMBER m_quotesId NOTIFY quotesIdChanged FINAL)
    Q_PROPERTY(QStringList albumIds MEMBER m_albumIds NOTIFY albumIdsChanged FINAL)
    Q_PROPERTY(QString threadId MEMBER m_threadId NOTIFY threadIdChanged FINAL)
    Q_PROPERTY(QString threadTitle MEMBER m_threadTitle NOTIFY threadTitleChanged FINAL)
    Q_PROPERTY(QString topState MEMBER m_topState NOTIFY topStateChanged FINAL)
    Q_PROPERTY(QString failureReason MEMBER m_failureReason NOTIFY failureReasonChanged FINAL)
    // The bubble's map (presentMessageBubble), a notice's card map, or nothing.
    Q_PROPERTY(QVariant presentation READ presentation WRITE setPresentation
                   NOTIFY presentationChanged FINAL)
    // Taken out of the presentation: whether there is one, what a screen reader says of the
    // message, and the runs it lists; whether a notice is a recording's summary card and
    // whether that card opens the recording.
    Q_PROPERTY(bool presented READ presented NOTIFY presentationChanged FINAL)
    Q_PROPERTY(QString presentedName READ presentedName NOTIFY presentationChanged FINAL)
    Q_PROPERTY(QString presentedDescription READ presentedDescription
                   NOTIFY presentationChanged FINAL)
    Q_PROPERTY(bool recordingSummary READ recordingSummary NOTIFY presentationChanged FINAL)
    Q_PROPERTY(bool summaryAvailable READ summaryAvailable NOTIFY presentationChanged FINAL)
    // The presentation's values on the row's own objects: `style`, `header`, `meta` and
    // `values` are its parts, the rest as in the map.
    Q_PROPERTY(quillora::RowPresentation *presentationView READ presentationView CONSTANT FINAL)
    // The surface of the row's bubble, set by the bubble when it is made: where the keyboard
    // opens the message's menu and draws its focus ring. Null for rows without a bubble.
    Q_PROPERTY(QQuickItem *bubbleSurface READ bubbleSurface WRITE setBubbleSurface
                   NOTIFY bubbleSurfaceChanged FINAL)

public:
    explicit TimelineRowBase(QQuickItem *parent = nullptr) : QQuickItem(parent) {}

    QVariant presentation() const { return m_presentation; }
    void setPresentation(const QVariant &presentation)
    {
        // A recycled row is handed its new message's map even when it equals the old one; the
        // bubble is drawn anew only when it differs.
        if (presentation == m_presentation)
            return;
        m_presentation = presentation;
        const QVariantMap map = presentation.toMap();
        m_presented = !map.isEmpty();
        m_presentedName = map.value(QStringLiteral("accessibleName")).toString();
        m_presentedDescription = map.value(QStringLiteral("accessibleDescription")).toString();
        m_recordingSummary = map.value(QStringLiteral("recordingSummary")).toBool();
        m_summaryAvailable = map.value(QStringLiteral("available")).toBool();
        if (m_view)
            m_view->show(map);
        emit presentationChanged();
    }
    bool presented() const { return m_presented; }
    QString presentedName() const { return m_presentedName; }
    QString presentedDescription() const { return m_presentedDescription; }
    bool recordingSummary() const { return m_recordingSummary; }
    bool summaryAvailable() const { return m_summaryAvailable; }
    QQuickItem *bubbleSurface() const { return m_bubbleSurface; }
    void setBubbleSurface(QQuickItem *surface)
    {
        if (m_bubbleSurface == surface)
            return;
        m_bubbleSurface = surface;
        emit bubbleSurfaceChanged();
    }
    RowPresentation *presentationView()
    {
        if (!m_view) {
            m_view = new RowPresentation(this);
            m_view->show(m_presentation.toMap());
        }
        return m_view;
    }

signals:
    void kindChanged();
    void rowKeyChanged();
    void messageIdChanged();
    void textChanged();
    void timeTextChanged();
    void senderIdChanged();
    void senderLabelChanged();
    void authorNameChanged();
    void senderColorChanged();
    void initialsChanged();
    void avatarUrlChanged();
    void deliveryChanged();
    void receiptChanged();
    void quotesIdChanged();
    void albumIdsChanged();
    void threadIdChanged();
    void threadTitleChanged();
    void topStateChanged();
    void failureReasonChanged();
    void presentationChanged();
    void bubbleSurfaceChanged();

private:
    QString m_kind;
    QString m_rowKey;
    QString m_messageId;
    QString m_text;
    QString m_timeText;
    QString m_senderId;
    QString m_senderLabel;
    QString m_authorName;
    QColor m_senderColor;
    QString m_initials;
    QString m_avatarUrl;
    QString m_delivery;
    QString m_receipt;
    QString m_quotesId;
    QStringList m_albumIds;
    QString m_threadId;
    QString m_threadTitle;
    QString m_topState;
    QString m_failureReason;
    QVariant m_presentation;
    bool m_presented = false;
    QString m_presentedName;
    QString m_presentedDescription;
    bool m_recordingSummary = false;
    bool m_summaryAvailable = false;
    RowPresentation *m_view = nullptr;
    QPointer<QQuickItem> m_bubbleSurface;
};

} // namespace quillora
