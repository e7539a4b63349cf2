// The header has no code of its own to compile; its meta-object code compiles here, in a unity
// batch of its library, instead of in a translation unit of its own that parses it again.
#include "features/gazebos/call/gazebo_audio_level.h"

#include "moc_gazebo_audio_level.cpp"
