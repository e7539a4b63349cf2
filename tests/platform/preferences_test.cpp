/*
 * Holds both preference stores to one contract: a value comes back with the type it was stored
 * with, and a getter of another type throws. One table of awkward keys and values goes through the
 * contract test for each store, and then through a settings file that a second object reads back.
 * The remaining tests cover hand-written files, failures of the store, and the failure switch and
 * call record of the in-memory store. Tests that touch the disk work in a temporary folder of
 * their own.
 */
#include "core/json/json.h"
#include "core/platform/app_paths.h"
#include "core/platform/settings_preferences.h"
#include "event_loop.h"
#include "in_memory_preferences.h"
#include "temp_dir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <limits>

using namespace quillora;

namespace {

struct Entry {
    QString key;
    // The alternative held here is the expected type. Comparing two variants compares the
    // alternative first, so one EXPECT_EQ checks type and content together.
    PreferenceValue value;
};

// Odd keys and values that a plain INI file would fold, split or retype.
const std::vector<Entry> &entries()
{
    // Wrappers such as QString(...) and qint64(0) fix the alternative, and with it the type the
    // tests expect back. The text "int:5" looks like the tagged values of the settings file, as in
    // tagged=bool:true further down, yet must return as a string; "@Invalid()" is how QSettings
    // writes an invalid variant. A NaN would not work in this table, since it does not equal
    // itself.
    static const std::vector<Entry> table = {
        {"quillora.session_user_id", QString("u-1")},
        {"sounds.inApp.u-1", false},
        {"theme.flag", true},
        {"a/b", QString("slash")},
        {"/lead//double/", QString("slashes")},
        {"back\\slash", QString("backslash")},
        {"100% %2F", QString("percent")},
        {"ключ с пробелом", QString("Привет 👍")},
        {"General", QString("group name")},
        {" spaced ;#= ", QString(" padded ")},
        {"empty", QString("")},
        {"looks.tagged", QString("int:5")},
        {"at.sign", QString("@Invalid()")},
        {"multi.line", QString("line 1\nline 2\t\"quoted\", comma")},
        {"int.max", std::numeric_limits<qint64>::max()},
        {"int.min", std::numeric_limits<qint64>::min()},
        {"int.zero", qint64(0)},
        {"double.tenth", 0.1},
        {"double.whole", 42.0},
        {"double.huge", -1.5e300},
        {"double.inf", std::numeric_limits<double>::infinity()},
        {"list.empty", QStringList()},
        {"list.one", QStringList{"one"}},
        {"list.tricky", QStringList{"a, b", "", "c\"d", "Привет"}},
    };
    return table;
}

// Reads `key` with the getter of every other type; each must throw TypeError.
void expectOtherGettersRefuse(Preferences &prefs, const QString &key, const PreferenceValue &value)
{
    // The literals below must match the spelling of preferenceTypeName exactly, including the
    // blank in "string list". Otherwise the value's own getter would be called too, and the
    // expected throw would not come.
    const QString held = preferenceTypeName(value);
    if (held != "string") {
        EXPECT_THROW(test::waitFor(prefs.getString(key)), TypeError);
    }
    if (held != "bool") {
        EXPECT_THROW(test::waitFor(prefs.getBool(key)), TypeError);
    }
    if (held != "int") {
        EXPECT_THROW(test::waitFor(prefs.getInt(key)), TypeError);
    }
    if (held != "double") {
        EXPECT_THROW(test::waitFor(prefs.getDouble(key)), TypeError);
    }
    if (held != "string list") {
        EXPECT_THROW(test::waitFor(prefs.getStringList(key)), TypeError);
    }
}

std::optional<PreferenceValue> typedRead(Preferences &prefs, const QString &key,
                                         const PreferenceValue &like)
{
    // Only the type held by `like` matters: it selects the getter, and its content is ignored.
    return std::visit(
        [&](const auto &sample) -> std::optional<PreferenceValue> {
            using T = std::decay_t<decltype(sample)>;
            std::optional<T> read;
            // The choice has to be made at compile time, because `read` has another type for each
            // T and the other branches would not compile. An alternative added to the variant
            // would fall into the final else and needs a branch of its own.
            if constexpr (std::is_same_v<T, QString>)
                read = test::waitFor(prefs.getString(key));
            else if constexpr (std::is_same_v<T, bool>)
                read = test::waitFor(prefs.getBool(key));
            else if constexpr (std::is_same_v<T, qint64>)
                read = test::waitFor(prefs.getInt(key));
            else if constexpr (std::is_same_v<T, double>)
                read = test::waitFor(prefs.getDouble(key));
            else
                read = test::waitFor(prefs.getStringList(key));
            // An absent key ends as nullopt, which differs from any stored value, so the caller's
            // comparison fails instead of passing silently.
            if (!read)
                return std::nullopt;
            return PreferenceValue(*read);
        },
        like);
}

QStringList sortedKeys()
{
    QStringList keys;
    for (const auto &entry : entries())
        keys.append(entry.key);
    // QString's operator< goes by character code, not by locale, and keys() must return this same
    // order. Here " spaced ;#= " comes first and the Cyrillic key last.
    std::sort(keys.begin(), keys.end());
    return keys;
}

struct Implementation {
    // Ends up in the test name, so it must be unique and hold only letters, digits and
    // underscores, as GoogleTest demands.
    const char *name;
    // Gets the folder the store may write to; a store without files ignores it.
    std::function<std::unique_ptr<Preferences>(const QString &folder)> make;
};

class PreferencesContract : public testing::TestWithParam<Implementation> {
protected:
    // GoogleTest builds a new fixture for each parameter, so the stores do not share a folder. As
    // a fixture member it also outlives the store, which is local to the test body.
    test::TempDir m_dir;
};

} // namespace

TEST_P(PreferencesContract, KeepsEveryValueWithItsType)
{
    auto prefs = GetParam().make(m_dir.path());
    // The whole table is written before the first read, so two keys folded into one would show as
    // a wrong value or as a missing key below.
    for (const auto &entry : entries())
        test::waitFor(prefs->setValue(entry.key, entry.value));

    for (const auto &entry : entries()) {
        SCOPED_TRACE(entry.key.toStdString());
        EXPECT_EQ(test::waitFor(prefs->value(entry.key)), entry.value);
        EXPECT_EQ(typedRead(*prefs, entry.key, entry.value), entry.value);
        // Proves that no getter converts: "double.whole" holds 42.0, and getInt must throw for it
        // instead of returning 42.
        expectOtherGettersRefuse(*prefs, entry.key, entry.value);
    }
    EXPECT_EQ(test::waitFor(prefs->keys()), sortedKeys());

    const QString key = QStringLiteral("a/b");
    EXPECT_TRUE(test::waitFor(prefs->containsKey(key)));
    test::waitFor(prefs->remove(key));
    test::waitFor(prefs->remove(key)); // removing an absent key succeeds
    EXPECT_FALSE(test::waitFor(prefs->containsKey(key)));
    // An absent key gives nullopt, while a present key of another type throws TypeError, so
    // callers can tell the two cases apart.
    EXPECT_EQ(test::waitFor(prefs->getString(key)), std::nullopt);
    EXPECT_EQ(test::waitFor(prefs->getBool(QStringLiteral("never.set"))), std::nullopt);

    // Setting a value of another type replaces the old one.
    test::waitFor(prefs->setInt(QStringLiteral("theme.flag"), 3));
    EXPECT_EQ(test::waitFor(prefs->getInt(QStringLiteral("theme.flag"))), 3);
    EXPECT_THROW(test::waitFor(prefs->getBool(QStringLiteral("theme.flag"))), TypeError);

    EXPECT_THROW(test::waitFor(prefs->setString(QString(), QStringLiteral("x"))), std::invalid_argument);
}

// Each entry runs the whole contract once, so a further store is covered by adding an entry here.
INSTANTIATE_TEST_SUITE_P(
    Implementations, PreferencesContract,
    testing::Values(
        Implementation{"InMemory",
                       [](const QString &) { return std::make_unique<InMemoryPreferences>(); }},
        Implementation{"Settings",
                       [](const QString &folder) {
                           return std::make_unique<SettingsPreferences>(
                               SettingsPreferences::defaultFilePath(AppPaths::underRoot(folder)));
                       }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SettingsPreferences, FileKeepsValuesAcrossRunsAndWritesLandInOrder)
{
    test::TempDir dir;
    const QString path = SettingsPreferences::defaultFilePath(AppPaths::underRoot(dir.path()));
    EXPECT_TRUE(path.endsWith("/application-support/preferences.ini"));
    {
        // The inner block destroys this store before the path is opened again, which is when the
        // write left pending has to reach the file.
        SettingsPreferences prefs(path);
        for (const auto &entry : entries())
            test::waitFor(prefs.setValue(entry.key, entry.value));
        // Several writes in one turn, not awaited one by one: the last word counts.
        auto a = prefs.setString(QStringLiteral("order"), QStringLiteral("first"));
        // None of the four calls is awaited before the next is made. The order of the calls must
        // decide: "second" replaces "first", and the remove leaves no "gone" key although the
        // setBool came just before it.
        auto b = prefs.setString(QStringLiteral("order"), QStringLiteral("second"));
        auto c = prefs.setBool(QStringLiteral("gone"), true);
        auto d = prefs.remove(QStringLiteral("gone"));
        test::waitFor(std::move(a));
        test::waitFor(std::move(b));
        test::waitFor(std::move(c));
        test::waitFor(std::move(d));
        // Left pending on purpose: the destructor still writes it.
        auto last = prefs.setString(QStringLiteral("written.at.close"), QStringLiteral("yes"));
    }

    // A new object remembers nothing of the first, so the values checked below must come from the
    // file.
    SettingsPreferences reopened(path);
    for (const auto &entry : entries()) {
        SCOPED_TRACE(entry.key.toStdString());
        EXPECT_EQ(test::waitFor(reopened.value(entry.key)), entry.value);
    }
    EXPECT_EQ(test::waitFor(reopened.getString(QStringLiteral("order"))), QStringLiteral("second"));
    EXPECT_FALSE(test::waitFor(reopened.containsKey(QStringLiteral("gone"))));
    EXPECT_EQ(test::waitFor(reopened.getString(QStringLiteral("written.at.close"))), QStringLiteral("yes"));
}

TEST(SettingsPreferences, ReadsHandWrittenTextsAndSkipsUnreadableValues)
{
    test::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Text without a type prefix is a string, "bool:true" is a bool, and "a, b" becomes a list
    // because an unquoted comma separates values in a QSettings INI file. The two broken entries
    // carry a known prefix, but abc is no integer and {} is no list.
    file.write("[General]\nplain=hello\nbroken.int=int:abc\nbroken.list=list:{}\n"
               "tagged=bool:true\nlisted=a, b\n");
    file.close();

    SettingsPreferences prefs(path);
    EXPECT_EQ(test::waitFor(prefs.getString(QStringLiteral("plain"))), QStringLiteral("hello"));
    EXPECT_EQ(test::waitFor(prefs.getBool(QStringLiteral("tagged"))), true);
    EXPECT_EQ(test::waitFor(prefs.getStringList(QStringLiteral("listed"))), (QStringList{"a", "b"}));
    // Five entries were written and three are listed: an unreadable one is left out and does not
    // stop the others from loading.
    EXPECT_EQ(test::waitFor(prefs.keys()), (QStringList{"listed", "plain", "tagged"}));
}

TEST(SettingsPreferences, StoreFailuresReachTheCaller)
{
    test::TempDir dir;
    // A plain file in the place of a folder makes creating the folder fail without relying on
    // permissions, which a superuser would bypass.
    QFile blocker(dir.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    struct Case {
        const char *name;
        QString path;
        // Only the start of the message is compared, so the text after it may vary.
        const char *reason;
    };
    const Case unusable[] = {
        {"no application-support folder",
         SettingsPreferences::defaultFilePath(AppPaths(AppPaths::Folders{})),
         "no application-support folder for the preferences file"},
        {"folder cannot be created", dir.filePath(QStringLiteral("not-a-folder/prefs.ini")),
         "cannot create the preferences folder"},
    };
    for (const auto &c : unusable) {
        SCOPED_TRACE(c.name);
        // Built outside the try, so a throwing constructor would fail the test: a bad path has to
        // surface in the awaited calls.
        SettingsPreferences prefs(c.path);
        try {
            // The read must throw too. With nullopt an unusable store would look like an empty
            // one.
            test::waitFor(prefs.getString(QStringLiteral("k")));
            ADD_FAILURE() << "no failure";
        } catch (const PreferencesException &error) {
            EXPECT_TRUE(error.message()->startsWith(QString::fromLatin1(c.reason)))
                << error.message()->toStdString();
        }
        EXPECT_THROW(test::waitFor(prefs.setBool(QStringLiteral("k"), true)), PreferencesException);
        EXPECT_THROW(test::waitFor(prefs.remove(QStringLiteral("k"))), PreferencesException);
        EXPECT_THROW(test::waitFor(prefs.keys()), PreferencesException);
    }

    // The folder turns into a file after the load: writes fail, reads are still served.
    const QString folder = dir.filePath(QStringLiteral("support"));
    SettingsPreferences prefs(QDir(folder).filePath(QStringLiteral("prefs.ini")));
    // Creates the folder and gives the store a loaded value; both are needed for the steps below.
    test::waitFor(prefs.setString(QStringLiteral("kept"), QStringLiteral("v")));
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile replacement(folder);
    ASSERT_TRUE(replacement.open(QIODevice::WriteOnly));
    replacement.close();
    try {
        test::waitFor(prefs.setString(QStringLiteral("k"), QStringLiteral("v")));
        ADD_FAILURE() << "no failure";
    } catch (const PreferencesException &error) {
        EXPECT_EQ(error.code(), "preferences_failed");
        EXPECT_TRUE(error.message()->startsWith("cannot write the preferences file"));
    }
    // The file vanished with its folder, so this value can only come from memory.
    EXPECT_EQ(test::waitFor(prefs.getString(QStringLiteral("kept"))), QStringLiteral("v"));
}

TEST(InMemoryPreferences, FailureSwitchAndRecordOfCalls)
{
    InMemoryPreferences prefs(std::map<QString, PreferenceValue>{{QStringLiteral("k"), QString("v")}});

    // Arms one failure: the setBool below throws with this text, and the getString after it works
    // without a reset.
    prefs.failures().failNext(QStringLiteral("disk full"));
    try {
        test::waitFor(prefs.setBool(QStringLiteral("b"), true));
        ADD_FAILURE() << "no failure";
    } catch (const PreferencesException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("disk full"));
    }
    EXPECT_EQ(test::waitFor(prefs.getString(QStringLiteral("k"))), QStringLiteral("v"));

    prefs.failures().failAlways();
    EXPECT_THROW(test::waitFor(prefs.getString(QStringLiteral("k"))), PreferencesException);
    EXPECT_THROW(test::waitFor(prefs.containsKey(QStringLiteral("k"))), PreferencesException);
    EXPECT_THROW(test::waitFor(prefs.remove(QStringLiteral("k"))), PreferencesException);
    EXPECT_THROW(test::waitFor(prefs.keys()), PreferencesException);
    prefs.failures().stopFailing();
    EXPECT_EQ(test::waitFor(prefs.keys()), QStringList{"k"}); // failed calls changed nothing

    // Failed calls are recorded like successful ones, and containsKey is recorded as a get. The
    // three "get k" are thus the read that worked, the read that failed and the failed
    // containsKey.
    EXPECT_EQ(prefs.operations(), (QStringList{"set b", "get k", "get k", "get k", "remove k",
                                               "keys", "keys"}));
}
