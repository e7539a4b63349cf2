#pragma once
// What the bubble's QML asks C++ about its texts: the escaped rich text of a text's runs, the
// run an anchor names, where the metadata goes, whether a long text folds, and the live
// emoji's asset. QML never builds markup itself.

#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace quillora {

class TextMeasurer;

class BubbleText : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(BubbleText)
    QML_SINGLETON
public:
    explicit BubbleText(QObject *parent = nullptr);
    ~BubbleText() override;

    // The runs of `spans` (a value of the bubble's map) as rich text, links in `linkColor`.
    Q_INVOKABLE QString html(const QVariant &spans, const QString &linkColor) const;
    // The same runs with every colour transparent and the body's fixed 21 px lines, for the
    // read-only copy laid over a drawn text so the mouse can select it: the copy paints only
    // the selection.
    Q_INVOKABLE QString selectionHtml(const QVariant &spans) const;
    // {kind: "link"|"mention"|"", url, userId, displayName} of the run an anchor names.
    Q_INVOKABLE QVariantMap runOf(const QVariant &spans, const QString &anchor) const;
    // The text block of the body style (14 px, line height 1.5) at most `maxWidth` wide with
    // the metadata's reserve: {width, height, metaOnOwnLine, lineBox}. A reserve of 0 keeps no
    // room (a text without inline metadata).
    Q_INVOKABLE QVariantMap layoutText(const QVariant &spans, double maxWidth,
                                       double reserveWidth) const;
    // A long text (14 px, line height 1.4) laid out at min(available, 420) is over 200 px.
    Q_INVOKABLE bool foldOverflows(const QString &text, double available) const;
    // {width, height} of a folding text's own layout at `maxWidth`.
    Q_INVOKABLE QVariantMap foldTextSize(const QVariant &spans, double maxWidth) const;
    Q_INVOKABLE double foldControlWidth() const;
    // The animation of a single emoji ("" when none): "qrc:/assets/emoji/<name>.json.gz".
    Q_INVOKABLE QString emojiAnimation(const QString &emoji) const;

private:
    std::unique_ptr<TextMeasurer> m_measurer;
};

} // namespace quillora
