#pragma once
// The content type of a file name, from a fixed table of extensions compiled into the program.
//
// The operating system's MIME database is deliberately not used: it names some programs and
// scripts differently (.exe, .sh), which would let them past the blocked types of PickedFile,
// and it differs between machines.

#include <QString>

namespace quillora {

// The registered type of the name's extension (after its last dot, in any letter case);
// "application/octet-stream" when there is none or it is not in the table.
QString mimeTypeOf(const QString &fileName);

} // namespace quillora
