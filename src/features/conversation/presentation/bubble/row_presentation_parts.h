#pragma once
// The parts of a recycled transcript row's bubble presentation (RowPresentation): the surface's
// style, the header, the metadata row and the body's values, each an object whose keys are
// properties of its type. The bindings that read them are compiled with their types known, and
// a row made for the transcript builds nothing per key.
//
// A key the message lacks reads as its type's default (an empty text, 0, false; a header with
// nothing in it is `empty`), and a nested map or list (a quote, the text's runs, an
// attachment) as undefined. Writing a value equal to the one held notifies nothing, so a value
// the next message shares with the old one wakes no binding.

#include <QMetaProperty>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

namespace quillora {

// Sets every property `object`'s own type declares from `values`, by name; with `only`, just
// the properties it accepts.
void showValues(QObject *object, const QVariantMap &values,
                const std::function<bool(const QMetaProperty &)> &only = {});

// The surface's style (`style`).
class RowPresentationStyle : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool unframed MEMBER m_unframed NOTIFY unframedChanged FINAL)
    Q_PROPERTY(bool emphasised MEMBER m_emphasised NOTIFY emphasisedChanged FINAL)
    Q_PROPERTY(bool mediaOnly MEMBER m_mediaOnly NOTIFY mediaOnlyChanged FINAL)
    Q_PROPERTY(qreal maxWidth MEMBER m_maxWidth NOTIFY maxWidthChanged FINAL)
    Q_PROPERTY(qreal insetLeft MEMBER m_insetLeft NOTIFY insetLeftChanged FINAL)
    Q_PROPERTY(qreal insetTop MEMBER m_insetTop NOTIFY insetTopChanged FINAL)
    Q_PROPERTY(qreal insetRight MEMBER m_insetRight NOTIFY insetRightChanged FINAL)
    Q_PROPERTY(qreal insetBottom MEMBER m_insetBottom NOTIFY insetBottomChanged FINAL)
    Q_PROPERTY(QString fill MEMBER m_fill NOTIFY fillChanged FINAL)
    Q_PROPERTY(qreal topLeft MEMBER m_topLeft NOTIFY topLeftChanged FINAL)
    Q_PROPERTY(qreal topRight MEMBER m_topRight NOTIFY topRightChanged FINAL)
    Q_PROPERTY(qreal bottomRight MEMBER m_bottomRight NOTIFY bottomRightChanged FINAL)
    Q_PROPERTY(qreal bottomLeft MEMBER m_bottomLeft NOTIFY bottomLeftChanged FINAL)
    Q_PROPERTY(QString border MEMBER m_border NOTIFY borderChanged FINAL)
    Q_PROPERTY(qreal borderWidth MEMBER m_borderWidth NOTIFY borderWidthChanged FINAL)
    Q_PROPERTY(QString shadow MEMBER m_shadow NOTIFY shadowChanged FINAL)
    Q_PROPERTY(bool clips MEMBER m_clips NOTIFY clipsChanged FINAL)
    Q_PROPERTY(qreal bottomSpacing MEMBER m_bottomSpacing NOTIFY bottomSpacingChanged FINAL)
public:
    explicit RowPresentationStyle(QObject *parent = nullptr) : QObject(parent) {}
    // Takes every property from `values`; one `values` lacks goes back to its default.
    void show(const QVariantMap &values) { showValues(this, values); }
signals:
    void unframedChanged();
    void emphasisedChanged();
    void mediaOnlyChanged();
    void maxWidthChanged();
    void insetLeftChanged();
    void insetTopChanged();
    void insetRightChanged();
    void insetBottomChanged();
    void fillChanged();
    void topLeftChanged();
    void topRightChanged();
    void bottomRightChanged();
    void bottomLeftChanged();
    void borderChanged();
    void borderWidthChanged();
    void shadowChanged();
    void clipsChanged();
    void bottomSpacingChanged();
private:
    bool m_unframed = false;
    bool m_emphasised = false;
    bool m_mediaOnly = false;
    qreal m_maxWidth = 0;
    qreal m_insetLeft = 0;
    qreal m_insetTop = 0;
    qreal m_insetRight = 0;
    qreal m_insetBottom = 0;
    QString m_fill;
    qreal m_topLeft = 0;
    qreal m_topRight = 0;
    qreal m_bottomRight = 0;
    qreal m_bottomLeft = 0;
    QString m_border;
    qreal m_borderWidth = 0;
    QString m_shadow;
    bool m_clips = false;
    qreal m_bottomSpacing = 0;
};

// The header (`header`).
class RowPresentationHeader : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString senderLabel MEMBER m_senderLabel NOTIFY senderLabelChanged FINAL)
    Q_PROPERTY(QString forwarded MEMBER m_forwarded NOTIFY forwardedChanged FINAL)
    Q_PROPERTY(QVariant quote MEMBER m_quote NOTIFY quoteChanged FINAL)
    Q_PROPERTY(bool hasQuote MEMBER m_hasQuote NOTIFY hasQuoteChanged FINAL)
    Q_PROPERTY(bool empty MEMBER m_empty RESET resetEmpty NOTIFY emptyChanged FINAL)
public:
    explicit RowPresentationHeader(QObject *parent = nullptr) : QObject(parent) {}
    // Takes every property from `values`; one `values` lacks goes back to its default.
    void show(const QVariantMap &values) { showValues(this, values); }
    void resetEmpty()
    {
        if (m_empty == true)
            return;
        m_empty = true;
        emit emptyChanged();
    }
signals:
    void senderLabelChanged();
    void forwardedChanged();
    void quoteChanged();
    void hasQuoteChanged();
    void emptyChanged();
private:
    QString m_senderLabel;
    QString m_forwarded;
    QVariant m_quote;
    bool m_hasQuote = false;
    bool m_empty = true;
};

// The metadata row (`meta`).
class RowPresentationMeta : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString time MEMBER m_time NOTIFY timeChanged FINAL)
    Q_PROPERTY(bool edited MEMBER m_edited NOTIFY editedChanged FINAL)
    Q_PROPERTY(bool deleting MEMBER m_deleting NOTIFY deletingChanged FINAL)
    Q_PROPERTY(bool mine MEMBER m_mine NOTIFY mineChanged FINAL)
    Q_PROPERTY(qreal reserveWidth MEMBER m_reserveWidth NOTIFY reserveWidthChanged FINAL)
    Q_PROPERTY(qreal reserveHeight MEMBER m_reserveHeight NOTIFY reserveHeightChanged FINAL)
    Q_PROPERTY(bool opensReceipts MEMBER m_opensReceipts NOTIFY opensReceiptsChanged FINAL)
    Q_PROPERTY(int markGlyph MEMBER m_markGlyph NOTIFY markGlyphChanged FINAL)
    Q_PROPERTY(int markSize MEMBER m_markSize NOTIFY markSizeChanged FINAL)
    Q_PROPERTY(QString markColor MEMBER m_markColor NOTIFY markColorChanged FINAL)
    Q_PROPERTY(QString markTooltip MEMBER m_markTooltip NOTIFY markTooltipChanged FINAL)
    Q_PROPERTY(bool markFailed MEMBER m_markFailed NOTIFY markFailedChanged FINAL)
public:
    explicit RowPresentationMeta(QObject *parent = nullptr) : QObject(parent) {}
    // Takes every property from `values`; one `values` lacks goes back to its default.
    void show(const QVariantMap &values) { showValues(this, values); }
signals:
    void timeChanged();
    void editedChanged();
    void deletingChanged();
    void mineChanged();
    void reserveWidthChanged();
    void reserveHeightChanged();
    void opensReceiptsChanged();
    void markGlyphChanged();
    void markSizeChanged();
    void markColorChanged();
    void markTooltipChanged();
    void markFailedChanged();
private:
    QString m_time;
    bool m_edited = false;
    bool m_deleting = false;
    bool m_mine = false;
    qreal m_reserveWidth = 0;
    qreal m_reserveHeight = 0;
    bool m_opensReceipts = false;
    int m_markGlyph = 0;
    int m_markSize = 0;
    QString m_markColor;
    QString m_markTooltip;
    bool m_markFailed = false;
};

// What the content renderer gave the body (`values`).
class RowPresentationValues : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text MEMBER m_text NOTIFY textChanged FINAL)
    Q_PROPERTY(QVariant spans MEMBER m_spans NOTIFY spansChanged FINAL)
    Q_PROPERTY(bool expanded MEMBER m_expanded NOTIFY expandedChanged FINAL)
    Q_PROPERTY(QVariant linkCard MEMBER m_linkCard NOTIFY linkCardChanged FINAL)
    Q_PROPERTY(QVariant attachment MEMBER m_attachment NOTIFY attachmentChanged FINAL)
    Q_PROPERTY(QString captionText MEMBER m_captionText NOTIFY captionTextChanged FINAL)
    Q_PROPERTY(QVariant captionSpans MEMBER m_captionSpans NOTIFY captionSpansChanged FINAL)
    Q_PROPERTY(qreal mediaHeight MEMBER m_mediaHeight NOTIFY mediaHeightChanged FINAL)
    Q_PROPERTY(QString source MEMBER m_source NOTIFY sourceChanged FINAL)
    Q_PROPERTY(QString assetId MEMBER m_assetId NOTIFY assetIdChanged FINAL)
    Q_PROPERTY(qreal width MEMBER m_width NOTIFY widthChanged FINAL)
    Q_PROPERTY(qreal height MEMBER m_height NOTIFY heightChanged FINAL)
    Q_PROPERTY(QString description MEMBER m_description NOTIFY descriptionChanged FINAL)
    Q_PROPERTY(QString credit MEMBER m_credit NOTIFY creditChanged FINAL)
    Q_PROPERTY(QString title MEMBER m_title NOTIFY titleChanged FINAL)
    Q_PROPERTY(QString language MEMBER m_language NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString gazeboTitle MEMBER m_gazeboTitle NOTIFY gazeboTitleChanged FINAL)
    Q_PROPERTY(QString statusLine MEMBER m_statusLine NOTIFY statusLineChanged FINAL)
    Q_PROPERTY(bool isError MEMBER m_isError NOTIFY isErrorChanged FINAL)
    Q_PROPERTY(bool showAction MEMBER m_showAction NOTIFY showActionChanged FINAL)
    Q_PROPERTY(bool busy MEMBER m_busy NOTIFY busyChanged FINAL)
    Q_PROPERTY(bool hasAction MEMBER m_hasAction NOTIFY hasActionChanged FINAL)
    Q_PROPERTY(QString actionLabel MEMBER m_actionLabel NOTIFY actionLabelChanged FINAL)
    Q_PROPERTY(QString busyLabel MEMBER m_busyLabel NOTIFY busyLabelChanged FINAL)
    Q_PROPERTY(QString cardKey MEMBER m_cardKey NOTIFY cardKeyChanged FINAL)
    Q_PROPERTY(QString actionKey MEMBER m_actionKey NOTIFY actionKeyChanged FINAL)
    Q_PROPERTY(QString glyph MEMBER m_glyph NOTIFY glyphChanged FINAL)
    Q_PROPERTY(int count MEMBER m_count NOTIFY countChanged FINAL)
    Q_PROPERTY(qreal size MEMBER m_size NOTIFY sizeChanged FINAL)
    Q_PROPERTY(QString layout MEMBER m_layout NOTIFY layoutChanged FINAL)
    Q_PROPERTY(QVariant items MEMBER m_items NOTIFY itemsChanged FINAL)
    Q_PROPERTY(QVariant gallery MEMBER m_gallery NOTIFY galleryChanged FINAL)
public:
    explicit RowPresentationValues(QObject *parent = nullptr) : QObject(parent) {}
    // Takes every property from `values`; one `values` lacks goes back to its default.
    void show(const QVariantMap &values) { showValues(this, values); }
signals:
    void textChanged();
    void spansChanged();
    void expandedChanged();
    void linkCardChanged();
    void attachmentChanged();
    void captionTextChanged();
    void captionSpansChanged();
    void mediaHeightChanged();
    void sourceChanged();
    void assetIdChanged();
    void widthChanged();
    void heightChanged();
    void descriptionChanged();
    void creditChanged();
    void titleChanged();
    void languageChanged();
    void gazeboTitleChanged();
    void statusLineChanged();
    void isErrorChanged();
    void showActionChanged();
    void busyChanged();
    void hasActionChanged();
    void actionLabelChanged();
    void busyLabelChanged();
    void cardKeyChanged();
    void actionKeyChanged();
    void glyphChanged();
    void countChanged();
    void sizeChanged();
    void layoutChanged();
    void itemsChanged();
    void galleryChanged();
private:
    QString m_text;
    QVariant m_spans;
    bool m_expanded = false;
    QVariant m_linkCard;
    QVariant m_attachment;
    QString m_captionText;
    QVariant m_captionSpans;
    qreal m_mediaHeight = 0;
    QString m_source;
    QString m_assetId;
    qreal m_width = 0;
    qreal m_height = 0;
    QString m_description;
    QString m_credit;
    QString m_title;
    QString m_language;
    QString m_gazeboTitle;
    QString m_statusLine;
    bool m_isError = false;
    bool m_showAction = false;
    bool m_busy = false;
    bool m_hasAction = false;
    QString m_actionLabel;
    QString m_busyLabel;
    QString m_cardKey;
    QString m_actionKey;
    QString m_glyph;
    int m_count = 0;
    qreal m_size = 0;
    QString m_layout;
    QVariant m_items;
    QVariant m_gallery;
};
} // namespace quillora
