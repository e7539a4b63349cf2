#pragma once
// Animated GIFs of our own for tests and the demo: coloured shapes moving over a few frames on a
// plain background, one look per seed. No outside picture is ever used.
//
// The encoder writes GIF89a with a 16-colour table, a looping extension and one full-size
// frame per step; its LZW stream restarts often enough that every code stays 5 bits wide.

#include <QByteArray>

namespace quillora::test {

QByteArray generateAnimatedGif(int seed, int width, int height, int frames = 6);

} // namespace quillora::test
