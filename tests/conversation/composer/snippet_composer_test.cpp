// The snippet editor's rules: the title within 120 units after trimming, code within 64 KiB of
// UTF-8 (Cyrillic counts two bytes), the size line from 32 KiB, the language tag, and the
// snippet it answers.

#include "features/conversation/presentation/composer/snippet_composer_model.h"

#include <gtest/gtest.h>

namespace quillora::test {
namespace {

// Each row goes through the three setters of a new model and is then compared with all its
// outputs, so a row states the full expected result. An empty {} stands for no text: no error, or
// no size line. A blank title or blank code stops sending without an error message.
TEST(SnippetComposerRules, TheTable)
{
    struct Case {
        const char *name;
        QString title;
        QString language;
        QString code;
        bool canSend;
        QString titleError;
        QString languageError;
        // The size line starts by exact bytes, not by the rounded figure: 32,767 bytes would also
        // round to 32 KB but show nothing, while 16,384 Cyrillic letters make 32,768 bytes and
        // show it. 65,537 bytes still round to 64, so only the longer wording tells that row from
        // a full 65,536.
        QString weight;
    };
    // Expected for the blank inside "c sharp"; the blanks around " SQL " raise no error.
    const QString bad = QStringLiteral("Только латиница, цифры и . _ - + #");
    const Case cases[] = {
        {"blank title", QStringLiteral("   "), {}, QStringLiteral("x"), false, {}, {}, {}},
        {"blank code", QStringLiteral("main"), {}, QStringLiteral("\n\n  "), false, {}, {}, {}},
        {"121 units", QString(121, u'a'), {}, QStringLiteral("x"), false,
         QStringLiteral("Название слишком длинное: 121 из 120"), {}, {}},
        {"120 units with blanks around", QStringLiteral("  ") + QString(120, u'a') + QStringLiteral(" "),
         {}, QStringLiteral("x"), true, {}, {}, {}},
        {"32,767 bytes", QStringLiteral("t"), {}, QString(32'767, u'a'), true, {}, {}, {}},
        {"32,768 bytes in Cyrillic", QStringLiteral("t"), {}, QString(16'384, u'ж'), true, {}, {},
         QStringLiteral("32 из 64 КБ")},
        {"65,536 bytes", QStringLiteral("t"), {}, QString(65'536, u'a'), true, {}, {},
         QStringLiteral("64 из 64 КБ")},
        {"65,537 bytes", QStringLiteral("t"), {}, QString(32'768, u'ж') + QStringLiteral("a"), false,
         {}, {}, QStringLiteral("Слишком много кода: 64 из 64 КБ")},
        {"48 KiB", QStringLiteral("t"), {}, QString(49'152, u'a'), true, {}, {},
         QStringLiteral("48 из 64 КБ")},
        {"a capital in the language", QStringLiteral("t"), QStringLiteral(" SQL "), QStringLiteral("x"),
         true, {}, {}, {}},
        {"a blank in the language", QStringLiteral("t"), QStringLiteral("c sharp"), QStringLiteral("x"),
         false, {}, bad, {}},
        {"the allowed characters", QStringLiteral("t"), QStringLiteral("c++.#_-9"), QStringLiteral("x"),
         true, {}, {}, {}},
    };
    for (const Case &c : cases) {
        // All rows share the checks below, so the trace is what names the failing one.
        SCOPED_TRACE(c.name);
        SnippetComposerModel model;
        model.setTitle(c.title);
        model.setLanguage(c.language);
        model.setCode(c.code);
        EXPECT_EQ(model.canSend(), c.canSend);
        EXPECT_EQ(model.titleError(), c.titleError);
        EXPECT_EQ(model.languageError(), c.languageError);
        EXPECT_EQ(model.weight(), c.weight);
        // A snippet exists exactly when sending is allowed.
        EXPECT_EQ(model.snippet().has_value(), c.canSend);
    }
}

// Only the title loses its outer blanks; code keeps its indent and final newline.
TEST(SnippetComposerRules, TheSnippetIsTrimmedLowerCasedAndTextByDefault)
{
    SnippetComposerModel model;
    model.setTitle(QStringLiteral("  main.sql "));
    model.setLanguage(QStringLiteral("SQL"));
    model.setCode(QStringLiteral("  select 1;\n"));
    EXPECT_EQ(model.snippet(),
              (CodeSnippet{QStringLiteral("main.sql"), QStringLiteral("sql"),
                           QStringLiteral("  select 1;\n")}));
    // Title and code stay set, so the snippet still exists and can be dereferenced below.
    model.setLanguage(QString());
    EXPECT_EQ(model.snippet()->language, QStringLiteral("text"));
    EXPECT_EQ(SnippetComposerModel::kb(1536), 2); // a half rounds away from zero
    // 1535 / 1024 is about 1.499, just under the half.
    EXPECT_EQ(SnippetComposerModel::kb(1535), 1);
    EXPECT_EQ(model.shortcuts(),
              (QStringList{"dart", "ts", "js", "python", "sql", "json", "bash", "yaml", "text"}));
}

} // namespace
} // namespace quillora::test
