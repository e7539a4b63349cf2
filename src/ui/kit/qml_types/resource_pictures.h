#pragma once
// Pictures of the application's resources, decoded once for the whole run and off the UI thread
// where a caller can say ahead of time that it will draw one: the application icon is drawn by
// the start-up placeholder and again by the sign-in screen's logo tile, each time on the way to
// a first frame. Resource pictures are few and small, so they stay decoded.

#include <QImage>
#include <QString>

namespace quillora::ResourcePictures {

// Starts decoding the picture at `path` (":/...") on the thread pool, unless it is decoded or
// being decoded already.
void prefetch(const QString &path);

// The picture at `path`, decoded: at once when it is, else after waiting for its decoding or
// decoding it here. A null image when there is no picture there.
QImage picture(const QString &path);

} // namespace quillora::ResourcePictures
