/*
 * Turns a message's runs into rich text and a block size, both worked out lazily. Setters only
 * store an input, mark what depends on it as stale and emit; the getters then recompute once and
 * answer from the cached members until the next change. Markup and size go stale separately, since
 * the link colour touches only the markup, and the widths and folding only the size.
 */
#include "features/conversation/presentation/qml_types/message_text_layout.h"

#include "features/conversation/presentation/bubble/collapsed_text.h"
#include "features/conversation/presentation/bubble/message_meta.h"
#include "features/conversation/presentation/bubble/message_text_spans.h"
#include "features/conversation/presentation/bubble/text_measurer.h"

#include <cmath>

namespace quillora {

namespace {

// One measurer for every message text: its cache of laid-out texts serves all rows. The
// layouts live on the GUI thread only.
TextMeasurer &sharedMeasurer()
{
    static TextMeasurer measurer;
    return measurer;
}

bool sameRuns(const QVariant &a, const QVariant &b)
{
    const bool aSpans = a.canConvert<MessageTextSpans>();
    const bool bSpans = b.canConvert<MessageTextSpans>();
    // Two values without runs count as equal whatever they hold, as both lay out nothing; one with
    // runs against one without differs.
    if (!aSpans || !bSpans)
        return aSpans == bSpans;
    return a.value<MessageTextSpans>().runs() == b.value<MessageTextSpans>().runs();
}

// As QML writes a colour as text: #rrggbb when opaque, else #aarrggbb.
QString colorName(const QColor &color)
{
    return color.name(color.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}

} // namespace

MessageTextLayout::MessageTextLayout(QObject *parent) : QObject(parent) {}

void MessageTextLayout::setSpans(const QVariant &spans)
{
    if (sameRuns(spans, m_spans)) {
        // The new value is kept, but equal runs leave markup and size valid, so nothing is emitted
        // and no binding runs again.
        m_spans = spans;
        return;
    }
    m_spans = spans;
    // Both flags are set before the first signal, because a binding may read html or width from
    // inside the emit and would otherwise get the old result.
    m_htmlStale = true;
    m_sizeStale = true;
    emit spansChanged();
    emit htmlChanged();
    emit sizeChanged();
}

void MessageTextLayout::setMaxWidth(double maxWidth)
{
    if (maxWidth == m_maxWidth)
        return;
    m_maxWidth = maxWidth;
    m_sizeStale = true;
    emit maxWidthChanged();
    emit sizeChanged();
}

void MessageTextLayout::setReserveWidth(double reserveWidth)
{
    if (reserveWidth == m_reserveWidth)
        return;
    m_reserveWidth = reserveWidth;
    m_sizeStale = true;
    emit reserveWidthChanged();
    emit sizeChanged();
}

void MessageTextLayout::setLinkColor(const QColor &linkColor)
{
    if (linkColor == m_linkColor)
        return;
    m_linkColor = linkColor;
    m_htmlStale = true;
    emit linkColorChanged();
    emit htmlChanged();
}

bool MessageTextLayout::valid() const
{
    return m_spans.canConvert<MessageTextSpans>();
}

void MessageTextLayout::setFolding(bool folding)
{
    if (folding == m_folding)
        return;
    m_folding = folding;
    m_sizeStale = true;
    emit foldingChanged();
    emit sizeChanged();
}

QString MessageTextLayout::html() const
{
    if (m_htmlStale) {
        m_htmlStale = false;
        m_html = m_spans.canConvert<MessageTextSpans>()
                     ? m_spans.value<MessageTextSpans>().richText(colorName(m_linkColor))
                     : QString();
    }
    return m_html;
}

double MessageTextLayout::width() const
{
    layOut();
    return m_width;
}

double MessageTextLayout::height() const
{
    layOut();
    return m_height;
}

bool MessageTextLayout::overflows() const
{
    layOut();
    return m_overflows;
}

void MessageTextLayout::layOut() const
{
    if (!m_sizeStale)
        return;
    // Cleared before the early returns, so the zero size of a value without runs is cached too.
    m_sizeStale = false;
    m_width = 0;
    m_height = 0;
    m_overflows = false;
    if (!m_spans.canConvert<MessageTextSpans>())
        return;
    const MessageTextSpans value = m_spans.value<MessageTextSpans>();
    if (m_folding) {
        const TextMeasure text = sharedMeasurer().measure(
            value.shownText(), CollapsedText::textStyle(), m_maxWidth, 1, value.weightedRuns());
        // Rounded up so the block is never narrower than its widest line: 120.2 becomes 121.
        m_width = std::ceil(text.widestLine);
        m_height = text.height;
        // The fold is judged on text(), while the size above comes from shownText() with its
        // weighted runs.
        m_overflows = CollapsedText::overflows(sharedMeasurer(), value.text(), 1, m_maxWidth);
        return;
    }
    const TextStyleSpec body; // 14 px, line height 1.5
    const TextMeasure text = sharedMeasurer().measure(value.shownText(), body, m_maxWidth, 1,
                                                      value.weightedRuns());
    if (m_reserveWidth <= 0) {
        m_width = std::ceil(text.widestLine);
        m_height = text.height;
        return;
    }
    // Only here can the metadata change the block's size; the folding and no-reserve branches have
    // already returned with the bare text's measure.
    const InlineMetaLayout laid = inlineMetaLayout(text, m_reserveWidth, m_maxWidth);
    m_width = laid.width;
    m_height = laid.height;
}

} // namespace quillora

#include "moc_message_text_layout.cpp"
