#pragma once
// What the intake readers share: describing a local file as a PickedFile, reading a picture's
// size from its header, and keeping in-memory bytes (a pasted picture, a photograph, a framed
// avatar) as a file of the client's private upload folder so every picked file has a path.
//
// The blocking helpers (`describeLocalFile`, `pickedImageDimensions`) touch the disk and must run
// off the UI thread (inside runBlocking); the tasks do that themselves.

#include "features/attachments/domain/picked_file.h"

#include <QByteArray>
#include <QCoroTask>
#include <QSize>
#include <QString>

#include <optional>

namespace quillora {

class AttachmentStagingFolder;

// The pixel size of a picture from its header only, never the whole file: from `bytes` when
// given, else from the file at `path`. None unless the type starts with "image/", and none for a
// picture no decoder here reads (HEIC, a damaged file): the file is still taken, without a size.
// Blocking.
std::optional<QSize> pickedImageDimensions(const QString &path, const QString &mimeType,
                                           const QByteArray &bytes = {});

// The name after the last "/" or "\" of a path; empty for a path that ends with a separator.
QString lastPathSegment(const QString &path);

// A regular file on disk as a picked file: name from the path, length from the disk, type from
// the name, size of a picture from its header. None when the path is empty or names no regular
// file. Blocking.
std::optional<PickedFile> describeLocalFile(const QString &path);

namespace PickedBytes {

// Writes the bytes to a new file of the private folder (its name ends with the extension of
// `name`) and gives its path; none without a folder or when the file cannot be written.
QCoro::Task<std::optional<QString>> stash(AttachmentStagingFolder *staging, QByteArray bytes,
                                          QString name);

// Deletes the file only when it is one the client stashed; the person's own files stay.
QCoro::Task<> release(AttachmentStagingFolder *staging, QString locator);

} // namespace PickedBytes

// In-memory picture bytes as a picked file named `name` ("Фото.png", "avatar.png"): stashed,
// with the byte count as its size and the size decoded from the bytes' header. None for empty
// bytes or when the stash fails.
QCoro::Task<std::optional<PickedFile>> photographToFile(AttachmentStagingFolder *staging,
                                                        QByteArray bytes, QString name);

} // namespace quillora
