// The header has no code of its own to compile; its meta-object code compiles here, in a unity
// batch of its library, instead of in a translation unit of its own that parses it again.
#include "fake_platform_screen_reader.h"

#include "moc_fake_platform_screen_reader.cpp"
