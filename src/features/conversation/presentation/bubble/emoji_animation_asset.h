#pragma once
// Which animation a single emoji plays: the catalogue of animated emoji (a JSON asset of code
// keys, names and whether an emoji has skin-tone variants) and the name of an emoji's file
// under "assets/emoji/" (name + ".json.gz").

#include <QHash>
#include <QString>

#include <optional>

namespace quillora {

class AnimatedEmojiCatalogue {
public:
    struct Entry {
        QString name;
        bool hasTones = false;
    };

    // {"emoji": [{"key": "1f44d", "name": "thumbsUp", "tones": true}, ...]}; entries that do
    // not read are skipped.
    static AnimatedEmojiCatalogue fromJson(const QByteArray &json);
    // The catalogue bundled with the application (empty when its asset is missing).
    static const AnimatedEmojiCatalogue &bundled();

    // Code points in lower-case hexadecimal without leading zeros, joined by "_".
    static QString keyOf(const QString &text);

    const Entry *find(const QString &key) const;
    int size() const { return int(m_entries.size()); }

private:
    QHash<QString, Entry> m_entries;
};

// The animation's name for `text` (one emoji, maybe with blanks around it), or none.
std::optional<QString> emojiAnimationAsset(const QString &text,
                                           const AnimatedEmojiCatalogue &catalogue);

// The asset path of an animation name: "assets/emoji/<name>.json.gz".
QString emojiAnimationPath(const QString &name);

} // namespace quillora
