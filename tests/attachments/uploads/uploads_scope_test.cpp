// The uploads scope hands screens the one uploads client, and none outside a scope.

#include "core/net/qt_http_client.h"
#include "fake_clock.h"
#include "features/attachments/data/http_uploads_api.h"
#include "features/attachments/presentation/uploads_scope.h"

#include <gtest/gtest.h>

namespace quillora::test {
namespace {

// Both clients get the same address, HTTP client and clock, so nothing but their identity
// separates them: `same` holds the very object `scope` holds and must not notify, `other` holds an
// equal but different one and must.
TEST(UploadsScopeTest, GivesTheClientOfTheScopeAndNotifiesOnlyForAnotherClient)
{
    FakeClock clock;
    QtHttpClient http;
    HttpUploadsApi first(QUrl(QStringLiteral("http://127.0.0.1:1")), http, clock);
    HttpUploadsApi second(QUrl(QStringLiteral("http://127.0.0.1:1")), http, clock);
    UploadsScope scope(first);
    UploadsScope same(first);
    UploadsScope other(second);

    // A null context gives null instead of failing.
    EXPECT_EQ(UploadsScope::maybeOf(nullptr), nullptr);
    EXPECT_EQ(UploadsScope::maybeOf(&scope), &first);
    EXPECT_FALSE(UploadsScope::updateShouldNotify(scope, same));
    EXPECT_TRUE(UploadsScope::updateShouldNotify(scope, other));
}

} // namespace
} // namespace quillora::test
