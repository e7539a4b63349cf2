/*
 * Defines the abstract room's constructor, which only passes on the QObject parent.
 */
#include "features/gazebos/call/media_client_room.h"

namespace quillora {

MediaClientRoom::MediaClientRoom(QObject *parent) : QObject(parent) {}

} // namespace quillora

#include "moc_media_client_room.cpp"
