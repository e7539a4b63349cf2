#pragma once
// The sign-in screen's text, laid out ahead on the UI thread in the turns it would spend idle
// while the window's document compiles: its font engines (the font cache is per thread, and an
// engine of this UI font copies its large layout tables) and, for the software scene graph,
// which draws text with the painter, its glyphs' cached masks.

#include <QImage>

namespace quillora {

class TextWarmUp
{
public:
    explicit TextWarmUp(bool drawGlyphs);

    // Lays out the next of the screen's text styles; false once there is none left.
    bool next();

private:
    bool m_drawGlyphs;
    int m_next = 0;
    QImage m_canvas;
};

} // namespace quillora
