#pragma once
// A message text laid out for MessageText.qml (`MessageTextLayout`): its rich text with links
// in the link colour, and the size of its block at most `maxWidth` wide with the metadata's
// room on its last line. Both stay in C++ from the runs to the Text that draws them, so a
// recycled row that takes another message makes no script string of its markup (a long text's
// markup is kilobytes, and script strings that size bring collections on within a few rows)
// nor a script object of its size.

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace quillora {

class MessageTextLayout : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(MessageTextLayout)
    // A MessageTextSpans value of the bubble's map; anything else lays out nothing.
    Q_PROPERTY(QVariant spans READ spans WRITE setSpans RESET resetSpans NOTIFY spansChanged)
    Q_PROPERTY(double maxWidth READ maxWidth WRITE setMaxWidth NOTIFY maxWidthChanged)
    // The metadata's width kept on the last line; 0 keeps no room.
    Q_PROPERTY(double reserveWidth READ reserveWidth WRITE setReserveWidth NOTIFY reserveWidthChanged)
    Q_PROPERTY(QColor linkColor READ linkColor WRITE setLinkColor NOTIFY linkColorChanged)
    // A long text that folds (CollapsedText.qml): measured in the folding text's style, with
    // no metadata room, and `overflows` says whether it is higher than the fold.
    Q_PROPERTY(bool folding READ folding WRITE setFolding NOTIFY foldingChanged)
    Q_PROPERTY(bool overflows READ overflows NOTIFY sizeChanged)
    // Whether `spans` holds runs to lay out.
    Q_PROPERTY(bool valid READ valid NOTIFY spansChanged)
    Q_PROPERTY(QString html READ html NOTIFY htmlChanged)
    Q_PROPERTY(double width READ width NOTIFY sizeChanged)
    Q_PROPERTY(double height READ height NOTIFY sizeChanged)

public:
    explicit MessageTextLayout(QObject *parent = nullptr);

    QVariant spans() const { return m_spans; }
    void setSpans(const QVariant &spans);
    void resetSpans() { setSpans(QVariant()); }
    double maxWidth() const { return m_maxWidth; }
    void setMaxWidth(double maxWidth);
    double reserveWidth() const { return m_reserveWidth; }
    void setReserveWidth(double reserveWidth);
    QColor linkColor() const { return m_linkColor; }
    void setLinkColor(const QColor &linkColor);
    bool folding() const { return m_folding; }
    void setFolding(bool folding);

    bool valid() const;
    // Worked out when read after a change: a row given another message changes several inputs
    // one after the other, and only what is read once they are all set costs anything.
    QString html() const;
    double width() const;
    double height() const;
    bool overflows() const;

signals:
    void spansChanged();
    void maxWidthChanged();
    void reserveWidthChanged();
    void linkColorChanged();
    void foldingChanged();
    void htmlChanged();
    void sizeChanged();

private:
    void layOut() const;

    QVariant m_spans;
    double m_maxWidth = 400;
    double m_reserveWidth = 0;
    QColor m_linkColor;
    bool m_folding = false;
    mutable QString m_html;
    mutable bool m_htmlStale = true;
    mutable double m_width = 0;
    mutable double m_height = 0;
    mutable bool m_overflows = false;
    mutable bool m_sizeStale = true;
};

} // namespace quillora
