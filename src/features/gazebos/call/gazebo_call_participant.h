#pragma once
// One row of a call's participant list.
//
// Rows come from the media room (`connected` true, the local row first) or are built from the
// gazebo store's presence before or outside a connection (`connected` false, never speaking).
// `identity` is the workspace user id and the key by which presence rows and room rows merge.

#include <QString>

namespace quillora {

struct GazeboCallParticipant {
    QString identity;
    QString displayName; // never empty: "Вы" or "Участник" stand in for a missing name
    bool speaking = false;
    bool isLocal = false;
    bool muted = false;
    bool connected = false;

    bool operator==(const GazeboCallParticipant &) const = default;
};

} // namespace quillora
