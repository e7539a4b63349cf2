/*
 * Hands the parent to QObject; all room behaviour lives in subclasses.
 */
#include "features/gazebos/call/gazebo_media_room.h"

namespace quillora {

GazeboMediaRoom::GazeboMediaRoom(QObject *parent) : QObject(parent) {}

} // namespace quillora

#include "moc_gazebo_media_room.cpp"
