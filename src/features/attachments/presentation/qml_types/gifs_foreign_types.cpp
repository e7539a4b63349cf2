// The header declares only QML types; their meta-object code compiles here, in a unity batch of
// the application library, instead of in a translation unit of its own that parses it again.
#include "features/attachments/presentation/qml_types/gifs_foreign_types.h"

#include "moc_gifs_foreign_types.cpp"
