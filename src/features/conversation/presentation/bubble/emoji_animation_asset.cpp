/*
 * Turns the text of a single emoji into the name of its animation. The text's code points are
 * joined into a hexadecimal key and looked up in a hash read from JSON; a skin tone is taken out
 * before the lookup and comes back as a suffix of the name. The caller passes the catalogue in, so
 * the lookup works with the bundled one or with one parsed from other JSON.
 */
#include "features/conversation/presentation/bubble/emoji_animation_asset.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace quillora {

AnimatedEmojiCatalogue AnimatedEmojiCatalogue::fromJson(const QByteArray &json)
{
    AnimatedEmojiCatalogue catalogue;
    // Malformed JSON or a missing list gives an empty array here, hence an empty catalogue and no
    // error.
    const QJsonArray list = QJsonDocument::fromJson(json).object().value(QLatin1String("emoji")).toArray();
    for (const QJsonValue &value : list) {
        const QJsonObject entry = value.toObject();
        const QString key = entry.value(QLatin1String("key")).toString();
        const QString name = entry.value(QLatin1String("name")).toString();
        if (key.isEmpty() || name.isEmpty())
            continue;
        // A repeated key replaces the earlier entry.
        catalogue.m_entries.insert(key, {name, entry.value(QLatin1String("tones")).toBool()});
    }
    return catalogue;
}

const AnimatedEmojiCatalogue &AnimatedEmojiCatalogue::bundled()
{
    // Read once, on the first call; later calls share the same object.
    static const AnimatedEmojiCatalogue catalogue = [] {
        QFile file(QStringLiteral(":/assets/emoji/catalogue.json"));
        return file.open(QIODevice::ReadOnly) ? fromJson(file.readAll()) : AnimatedEmojiCatalogue();
    }();
    return catalogue;
}

QString AnimatedEmojiCatalogue::keyOf(const QString &text)
{
    QStringList parts;
    for (const uint cp : text.toUcs4())
        parts << QString::number(quint32(cp), 16);
    return parts.join(QLatin1Char('_'));
}

const AnimatedEmojiCatalogue::Entry *AnimatedEmojiCatalogue::find(const QString &key) const
{
    // The pointer leads into the hash, so it must not outlive the catalogue.
    const auto it = m_entries.constFind(key);
    return it == m_entries.constEnd() ? nullptr : &*it;
}

std::optional<QString> emojiAnimationAsset(const QString &text,
                                           const AnimatedEmojiCatalogue &catalogue)
{
    static const char *const kTones[] = {"Light", "MediumLight", "Medium", "MediumDark", "Dark"};
    QList<uint> points = text.trimmed().toUcs4();
    qsizetype tone = -1;
    for (qsizetype i = 0; i < points.size(); ++i) {
        // The five skin tone modifiers of Unicode; only the first one found counts.
        if (points[i] >= 0x1F3FB && points[i] <= 0x1F3FF) {
            tone = i;
            break;
        }
    }
    const auto keyOfPoints = [](const QList<uint> &list) {
        QStringList parts;
        for (const uint cp : list)
            parts << QString::number(quint32(cp), 16);
        return parts.join(QLatin1Char('_'));
    };
    if (tone < 0) {
        const AnimatedEmojiCatalogue::Entry *entry = catalogue.find(keyOfPoints(points));
        return entry ? std::optional<QString>(entry->name) : std::nullopt;
    }
    const uint modifier = points[tone];
    points.removeAt(tone);
    const AnimatedEmojiCatalogue::Entry *entry = catalogue.find(keyOfPoints(points));
    if (!entry) {
        // A toned emoji is written without the variation selector U+FE0F that its plain form may
        // carry, so "261d" is tried again as "261d_fe0f".
        points.append(0xFE0F);
        entry = catalogue.find(keyOfPoints(points));
    }
    if (!entry || !entry->hasTones)
        return std::nullopt;
    // The offset picks the suffix: 0x1F3FD gives index 2, so "thumbsUp" becomes "thumbsUpMedium".
    return entry->name + QLatin1String(kTones[modifier - 0x1F3FB]);
}

QString emojiAnimationPath(const QString &name)
{
    return QStringLiteral("assets/emoji/") + name + QStringLiteral(".json.gz");
}

} // namespace quillora
