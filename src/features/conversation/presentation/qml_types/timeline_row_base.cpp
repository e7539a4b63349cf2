// The header declares only QML types; their meta-object code compiles here, in a unity batch of
// the application library, instead of in a translation unit of its own that parses it again.
#include "features/conversation/presentation/qml_types/timeline_row_base.h"

#include "moc_timeline_row_base.cpp"
