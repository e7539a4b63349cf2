/*
 * Reports a finding by stopping the process, turns raw input into QString, and creates the Qt
 * application before inputs run.
 */
#include "fuzz_support.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace quillora::fuzz {

void fail(const char *what, const char *detail)
{
    std::fprintf(stderr, "FINDING: %s%s%s\n", what, detail ? ": " : "", detail ? detail : "");
    std::fflush(stderr);
    std::abort();
}

QString textOf(const std::uint8_t *data, std::size_t size, bool asUtf16)
{
    if (!asUtf16)
        return QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // The division drops an odd last byte: 5 bytes give 2 units, and the loop fills both.
    QString text(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
    for (std::size_t i = 0; i + 1 < size; i += 2)
        text[static_cast<qsizetype>(i / 2)] = QChar(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    return text;
}

} // namespace quillora::fuzz

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Static because QCoreApplication keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "quillora-fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    return 0;
}
