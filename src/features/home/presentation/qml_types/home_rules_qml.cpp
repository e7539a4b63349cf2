// The header declares only QML types; their meta-object code compiles here, in a unity batch of
// the application library, instead of in a translation unit of its own that parses it again.
#include "features/home/presentation/qml_types/home_rules_qml.h"

#include "moc_home_rules_qml.cpp"
