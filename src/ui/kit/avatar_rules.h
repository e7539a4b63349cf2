#pragma once
// Rules of the avatar controls: the presence dot, and how a stored picture's address travels to
// the avatar image provider.

#include <QImage>
#include <QSize>
#include <QString>
#include <QUrl>

#include <optional>

namespace quillora {

// The status dot of an avatar: whether it shows, the palette colour that fills it and its
// accessible label. `presence` is a PresenceStatus name ("busy", "online", "away", "offline",
// "unknown") or empty for none. A dot shows when a presence is given or `online` or
// `showOffline` is set; without a presence it is online when `online` is set, else offline.
//
// The dot as one number, for the avatar's bindings: a row recycled in a scrolled list reads a
// number and makes no script object. The kinds are in the order of the colours below.
enum class PresenceDot { none = 0, busy, online, away, offline };
PresenceDot presenceDotOf(const QString &presence, bool online, bool showOffline);
// "Занят", "В сети", "Отошёл", "Не в сети"; "" for none.
QString presenceDotLabel(PresenceDot dot);

struct PresenceMark {
    bool shown = false;
    PresenceDot dot = PresenceDot::none;
    QString colorRole; // a palette colour name: danger, success, warning, placeholderSurface
    QString label;     // "Занят", "В сети", "Отошёл", "Не в сети"
};
PresenceMark presenceMark(const QString &presence, bool online, bool showOffline);

// The image provider that draws stored avatar pictures ("image://avatar/...").
inline constexpr char kAvatarImageProvider[] = "avatar";

// The image source for a stored picture's address (a server path or URL), carried base64url so
// that no character of the address is read as part of the image URL; empty for a blank address.
QUrl avatarImageSource(const QString &avatarUrl);
// The address back from the provider's image id; none when the id is not one of ours.
std::optional<QString> avatarUrlFromImageId(const QString &id);

// `image` scaled to cover a `size` square (centred, aspect kept) and clipped to a circle, with
// transparent corners. A `size` without area means the image's shorter side.
QImage circularCover(const QImage &image, QSize size);

} // namespace quillora
