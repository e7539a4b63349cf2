// The header declares only QML types; their meta-object code compiles here, in a unity batch of
// the application library, instead of in a translation unit of its own that parses it again.
#include "features/chats/presentation/qml_types/chat_media_row_type.h"

#include "moc_chat_media_row_type.cpp"
