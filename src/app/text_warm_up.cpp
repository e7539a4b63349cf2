#include "app/text_warm_up.h"

#include <QFont>
#include <QPainter>
#include <QString>
#include <QTextLayout>

#include <iterator>

namespace quillora {

namespace {

// The letters and signs of the sign-in screen's words and of an e-mail address.
const QString &sample()
{
    static const QString text = QStringLiteral(
        "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя"
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,:;!?@-_");
    return text;
}

struct Style {
    int pixelSize;
    QFont::Weight weight;
};
// The sizes the sign-in screen lays out: its fields and body, its button, its heading.
constexpr Style kStyles[] = {{14, QFont::Normal},
                             {14, QFont::DemiBold},
                             {16, QFont::DemiBold},
                             {16, QFont::Normal},
                             {13, QFont::Normal}};

} // namespace

TextWarmUp::TextWarmUp(bool drawGlyphs) : m_drawGlyphs(drawGlyphs)
{
    if (m_drawGlyphs) {
        m_canvas = QImage(8, 8, QImage::Format_ARGB32_Premultiplied);
        m_canvas.fill(Qt::transparent);
    }
}

bool TextWarmUp::next()
{
    if (m_next >= int(std::size(kStyles)))
        return false;
    const Style &style = kStyles[m_next++];
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(style.pixelSize);
    font.setWeight(style.weight);
    QTextLayout layout(sample(), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    if (m_drawGlyphs) {
        QPainter painter(&m_canvas);
        layout.draw(&painter, QPointF());
    }
    return m_next < int(std::size(kStyles));
}

} // namespace quillora
