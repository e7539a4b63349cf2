#pragma once
// The demo's generated media (pictures drawn pixel by pixel, PNG and JPEG encodes, the GIFs, the
// VP8 clip) kept on disk between starts of the server. Drawing and encoding them takes seconds
// of processor time, and every end-to-end flow starts a server of its own; the bytes depend on
// nothing but this program, so each build of it draws them once and later starts read them back.
//
// The folder is QUILLORA_DEMO_MEDIA_CACHE when set, else `demo-media-cache` in the build tree.
// Entries live in a subfolder named after the program's identity (its size and modification
// time, and the version of the cache's format and of Qt), so a rebuilt server never reads what
// an older one drew; the subfolders of other identities are removed when a new one is made.
// Each entry is written to a temporary file and renamed into place, so servers starting side by
// side never read half an entry, and carries its length and SHA-1: a short or damaged entry is
// drawn again and rewritten, never served.

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace quillora::test {

// The bytes of the entry `name` (letters, digits, '.', '-' and '_'), when a whole one is cached.
std::optional<QByteArray> findDemoMedia(const QString &name);

// Keeps `bytes` as the entry `name`; safe from any thread. A failure to write only costs the
// next start the drawing.
void storeDemoMedia(const QString &name, const QByteArray &bytes);

// The cached entry `name`, or what `make` gives, which is then kept.
QByteArray cachedDemoMedia(const QString &name, const std::function<QByteArray()> &make);

} // namespace quillora::test
