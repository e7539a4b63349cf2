// The header declares only QML types; their meta-object code compiles here, in a unity batch of
// the application library, instead of in a translation unit of its own that parses it again.
#include "features/gazebos/screens/qml_types/gazebo_screen_types.h"

#include "moc_gazebo_screen_types.cpp"
