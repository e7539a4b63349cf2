#include "features/attachments/data/safe_file_name.h"

#include <gtest/gtest.h>

using namespace quillora;

TEST(SafeFileName, MakesAnyNameSafeToCreate)
{
    struct Case {
        QString in;
        QString out;
    };
    const Case cases[] = {
        {QStringLiteral("report.pdf"), QStringLiteral("report.pdf")},
        {QStringLiteral("  spaced name.txt \n"), QStringLiteral("spaced name.txt")},
        {QStringLiteral(".bashrc"), QStringLiteral("bashrc")},
        {QStringLiteral("..."), QStringLiteral("attachment")},
        {QStringLiteral(""), QStringLiteral("attachment")},
        {QStringLiteral("folder/"), QStringLiteral("attachment")},
        {QStringLiteral("con.txt"), QStringLiteral("_con.txt")},
        {QStringLiteral("COM1"), QStringLiteral("_COM1")},
        {QStringLiteral("lpt9.log"), QStringLiteral("_lpt9.log")},
        {QStringLiteral("COM10"), QStringLiteral("COM10")},
        {QStringLiteral("COM0"), QStringLiteral("COM0")},
        {QStringLiteral("console.txt"), QStringLiteral("console.txt")},
        {QStringLiteral("a/b\\c:d?.txt"), QStringLiteral("c_d_.txt")},
        {QStringLiteral("x & y (1).png"), QStringLiteral("x _ y _1_.png")},
        {QStringLiteral("tab\there\x01.txt"), QStringLiteral("tab_here_.txt")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("passwd")},
        {QStringLiteral("Отчёт за май.docx"), QStringLiteral("Отчёт за май.docx")},
        // Invisible format characters: a right-to-left override would show "invoice‮fdp.exe" as
        // "invoice" + "exe.pdf"; zero-width and isolate marks hide in a name.
        {QStringLiteral("invoice\u202Efdp.exe"), QStringLiteral("invoice_fdp.exe")},
        {QStringLiteral("a\u200Bb\u200Dc\u2066d\u2069\uFEFFe.txt"), QStringLiteral("a_b_c_d__e.txt")},
        {QStringLiteral("tag\U000E0041.txt"), QStringLiteral("tag_.txt")},
        {QStringLiteral("\u202Econ.txt"), QStringLiteral("_con.txt")},
        // Trailing dots and blanks go (Windows drops them), before the device-name test.
        {QStringLiteral("report.pdf. . "), QStringLiteral("report.pdf")},
        {QStringLiteral("CON .txt"), QStringLiteral("_CON .txt")},
        {QStringLiteral("nul."), QStringLiteral("_nul")},
        {QStringLiteral("aux  "), QStringLiteral("_aux")},
        {QStringLiteral("COM\u00B9"), QStringLiteral("_COM\u00B9")},
        {QStringLiteral("lpt\u00B2.log"), QStringLiteral("_lpt\u00B2.log")},
        {QStringLiteral("LPT\u00B3 .txt"), QStringLiteral("_LPT\u00B3 .txt")},
        {QStringLiteral("COM\u2074"), QStringLiteral("COM\u2074")},
        {QStringLiteral(". . ."), QStringLiteral("attachment")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(safeFileName(c.in), c.out);
    }
}

TEST(SafeFileName, LongNamesKeepTheirLast120UnitsOnACodePointBoundary)
{
    const QString ext = QStringLiteral(".pdf");
    const QString long130 = QString(126, u'a') + ext;
    EXPECT_EQ(safeFileName(long130), QString(116, u'a') + ext);

    // An emoji (two UTF-16 units) split by the cut is dropped whole, never half of it.
    const QString emoji = QStringLiteral("😀");
    const QString tail = QString(119 - ext.size(), u'b') + ext; // 119 units after the emoji's
    const QString name = QString(10, u'c') + emoji + tail;       // high surrogate at the cut
    const QString safe = safeFileName(name);
    EXPECT_EQ(safe, tail);
    EXPECT_FALSE(safe.front().isLowSurrogate());

    // An emoji wholly inside the kept part stays.
    const QString kept = emoji + QString(118 - ext.size(), u'd') + ext;
    EXPECT_EQ(safeFileName(QString(10, u'e') + kept), kept);

    // What the cut leaves at the front is made safe again.
    const QString dots = QString(20, u'f') + QStringLiteral("..") + QString(114, u'g') + ext;
    EXPECT_EQ(safeFileName(dots), QString(114, u'g') + ext);
    const QString device = QString(20, u'h') + QStringLiteral("CON.") + QString(112, u'i') + ext;
    const QString safeDevice = safeFileName(device);
    EXPECT_EQ(safeDevice.size(), 120);
    EXPECT_EQ(safeDevice, QStringLiteral("_ON.") + QString(112, u'i') + ext);
}
