// The header declares only QML types; their meta-object code compiles here, in a unity batch of
// the application library, instead of in a translation unit of its own that parses it again.
#include "features/users/presentation/qml_types/users_foreign_types.h"

#include "moc_users_foreign_types.cpp"
