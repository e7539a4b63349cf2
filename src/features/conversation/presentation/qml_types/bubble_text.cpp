/*
 * Answers QML's calls by unpacking a variant that holds MessageTextSpans and passing its parts to
 * the text helpers. The methods that take `spans` check the variant first and return an empty
 * string or map when it holds something else, so QML may find no keys at all. Sizes come from one
 * TextMeasurer that lives as long as this object. No result is kept here, so each call measures
 * again.
 */
#include "features/conversation/presentation/qml_types/bubble_text.h"

#include "features/conversation/presentation/bubble/collapsed_text.h"
#include "features/conversation/presentation/bubble/emoji_animation_asset.h"
#include "features/conversation/presentation/bubble/message_meta.h"
#include "features/conversation/presentation/bubble/message_text_spans.h"
#include "features/conversation/presentation/bubble/text_measurer.h"

#include <cmath>

namespace quillora {

BubbleText::BubbleText(QObject *parent)
    : QObject(parent), m_measurer(std::make_unique<TextMeasurer>())
{
}

// Defined here because the header only forward-declares TextMeasurer, and unique_ptr needs the
// complete type to delete it.
BubbleText::~BubbleText() = default;

QString BubbleText::html(const QVariant &spans, const QString &linkColor) const
{
    if (!spans.canConvert<MessageTextSpans>())
        return {};
    return spans.value<MessageTextSpans>().richText(linkColor);
}

QString BubbleText::selectionHtml(const QVariant &spans) const
{
    if (!spans.canConvert<MessageTextSpans>())
        return {};
    return spans.value<MessageTextSpans>().selectableRichText();
}

QVariantMap BubbleText::runOf(const QVariant &spans, const QString &anchor) const
{
    if (!spans.canConvert<MessageTextSpans>())
        return {};
    const MessageTextSpans value = spans.value<MessageTextSpans>();
    // `run` is a plain pointer obtained from `value`, so that copy stays in a local until the last
    // field has been read.
    const MessageTextRun *run = value.runOfAnchor(anchor);
    if (!run)
        return {};
    if (run->kind == MessageTextRun::Kind::link)
        return {{QStringLiteral("kind"), QStringLiteral("link")},
                {QStringLiteral("url"), run->uri.toString()}};
    if (run->kind == MessageTextRun::Kind::mention && run->mention)
        return {{QStringLiteral("kind"), QStringLiteral("mention")},
                {QStringLiteral("userId"), run->mention->userId},
                {QStringLiteral("displayName"), run->mention->displayName}};
    // Reached by runs of other kinds and by a mention run that carries no mention data. The map is
    // empty, so `kind` is missing in QML and not an empty string.
    return {};
}

QVariantMap BubbleText::layoutText(const QVariant &spans, double maxWidth,
                                   double reserveWidth) const
{
    if (!spans.canConvert<MessageTextSpans>())
        return {};
    const MessageTextSpans value = spans.value<MessageTextSpans>();
    const TextStyleSpec body; // 14 px, line height 1.5
    // Measured over the shown text together with its weighted runs, since heavier glyphs can be
    // wider and move the line breaks.
    const TextMeasure text =
        m_measurer->measure(value.shownText(), body, maxWidth, 1, value.weightedRuns());
    // Without a reserve the block is as wide as its widest line, rounded up to a whole pixel
    // (100.2 gives 101) so that line still fits. A negative reserve takes this path too.
    if (reserveWidth <= 0)
        return {{QStringLiteral("width"), std::ceil(text.widestLine)},
                {QStringLiteral("height"), text.height},
                {QStringLiteral("metaOnOwnLine"), false},
                {QStringLiteral("lineBox"), text.lineBox}};
    // With a reserve, the width and height come from the metadata layout and are passed on
    // unrounded; only `lineBox` is still the plain measurement.
    const InlineMetaLayout laid = inlineMetaLayout(text, reserveWidth, maxWidth);
    return {{QStringLiteral("width"), laid.width},
            {QStringLiteral("height"), laid.height},
            {QStringLiteral("metaOnOwnLine"), laid.metaOnOwnLine},
            {QStringLiteral("lineBox"), text.lineBox}};
}

bool BubbleText::foldOverflows(const QString &text, double available) const
{
    return CollapsedText::overflows(*m_measurer, text, 1, available);
}

QVariantMap BubbleText::foldTextSize(const QVariant &spans, double maxWidth) const
{
    if (!spans.canConvert<MessageTextSpans>())
        return {};
    const MessageTextSpans value = spans.value<MessageTextSpans>();
    // Uses the folding style and not the body style of layoutText(), so the two sizes are not
    // interchangeable even for the same spans and width.
    const TextMeasure text = m_measurer->measure(value.shownText(), CollapsedText::textStyle(),
                                                 maxWidth, 1, value.weightedRuns());
    return {{QStringLiteral("width"), std::ceil(text.widestLine)},
            {QStringLiteral("height"), text.height}};
}

double BubbleText::foldControlWidth() const
{
    return CollapsedText::controlWidth(*m_measurer, 1);
}

QString BubbleText::emojiAnimation(const QString &emoji) const
{
    const std::optional<QString> name =
        emojiAnimationAsset(emoji, AnimatedEmojiCatalogue::bundled());
    // LottieEmojiItem::load() opens only addresses with the qrc scheme, hence the prefix. The
    // empty string clears that item without marking it failed.
    return name ? QStringLiteral("qrc:/") + emojiAnimationPath(*name) : QString();
}

} // namespace quillora

#include "moc_bubble_text.cpp"
