#pragma once
// What the media targets of `--open` open pictures and videos with: the window's attachment
// views, handed to the runner by the composition root. A run without them (nothing draws)
// refuses those targets.

#include "features/attachments/domain/attachment.h"

#include <QList>
#include <QObject>

#include <functional>

namespace quillora {

class AttachmentStagingFolder;

struct OpenMedia {
    // The gallery over `album` at `tapped` (the viewer or the player alone when the album has
    // one item); `opened` is told the layer's model as it opens.
    std::function<void(QList<Attachment> album, Attachment tapped,
                       std::function<void(QObject *)> opened)>
        openAlbum;
    // The client's private folder of files it made itself: the avatar editor's picture and
    // what the editor makes of it. None: the avatar editor's target is refused.
    AttachmentStagingFolder *staging = nullptr;
};

} // namespace quillora
