/* The program's version, shared by the C++ sources and the resource script. */
#ifndef QUILLORA_HOST_VERSION_H
#define QUILLORA_HOST_VERSION_H

#define QUILLORA_VERSION_TEXT "1.0.16+35"
#define QUILLORA_BUILD_TEXT "35"
#define QUILLORA_VERSION_NUMBERS 1, 0, 16, 35

#endif
