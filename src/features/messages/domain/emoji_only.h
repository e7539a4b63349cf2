#pragma once
// Whether a text is made of emoji only (bubbles draw such text large).

#include <QString>

#include <optional>

namespace quillora {

// The number of emoji in `text` when every user-perceived character that is not white space is
// an emoji (keycaps, flags, skin tones and joined sequences count once); none when some other
// character is present or there is no emoji at all.
std::optional<int> emojiOnlyCount(const QString &text);

// Whether one user-perceived character is an emoji.
bool isEmojiCluster(const QString &cluster);

} // namespace quillora
