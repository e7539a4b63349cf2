/*
 * Checks the folders the app uses in three set-ups: under a given root, from the platform, and
 * with none supplied.
 */
#include "core/platform/app_paths.h"
#include "temp_dir.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace quillora;

TEST(AppPaths, RootedAndStandardFolders)
{
    test::TempDir root;
    // The trailing slash is deliberate: the expected paths have a single separator after the root.
    const AppPaths rooted = AppPaths::underRoot(root.path() + "/");
    EXPECT_EQ(rooted.applicationSupport(), root.path() + "/application-support");
    EXPECT_EQ(rooted.documents(), root.path() + "/documents");
    EXPECT_EQ(rooted.downloads(), root.path() + "/downloads");
    EXPECT_EQ(rooted.temporary(), root.path() + "/temporary");

    // The platform's folders; the application's own is named after the application.
    const AppPaths standard = AppPaths::standard();
    // Asserted because the next line dereferences the optional.
    ASSERT_TRUE(standard.applicationSupport());
    EXPECT_TRUE(standard.applicationSupport()->endsWith(QCoreApplication::applicationName()));
    EXPECT_TRUE(standard.documents() && standard.downloads() && standard.temporary());

    // Folders left unset stay empty instead of falling back to the platform's.
    const AppPaths none{AppPaths::Folders{}};
    EXPECT_FALSE(none.applicationSupport() || none.documents() || none.downloads() || none.temporary());
}
