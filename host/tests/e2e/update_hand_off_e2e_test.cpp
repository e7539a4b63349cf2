// quillora.exe through an update: the application starts the updater, the updater library asks
// to quit, the application is told once, confirms, and the program ends with 0.
#include "e2e/e2e_support.h"

#include <gtest/gtest.h>

namespace quillora::host::testing {
namespace {

TEST(UpdateHandOffE2e, TheProgramQuitsOnlyAfterTheApplicationConfirms)
{
    const Installation installation = Installation::Create(L"update");
    // With the "=" added in the script the key has 44 characters, the Base64 form of 32 bytes.
    const std::string key(43, 'K');
    // Two steps separated by a semicolon: the first calls the host after the first frame, the
    // second once the host has sent prepareForUpdate.
    const std::string script =
        "frame dev.vyt.quillora/updater start map:feedUrl=https://updates.test/appcast.xml,publicKey=" + key + "=;"
        "after:prepareForUpdate dev.vyt.quillora/updater confirmShutdown -";
    Process program =
        Process::Start(installation.executable, L"",
                       {.environment = {{L"QUILLORA_FAKE_APP_LOG", WideAscii(installation.FilePath("app.log"))},
                                        {L"QUILLORA_FAKE_APP_SCRIPT", WideAscii(script)},
                                        {L"QUILLORA_STANDIN_UPDATER_LOG", WideAscii(installation.FilePath("updater.log"))},
                                        {L"QUILLORA_STANDIN_UPDATER_REQUEST_MS", L"300"}}});
    ASSERT_TRUE(program.started());
    // The test never closes the window itself, so an exit code of 0 has to come from the update
    // sequence.
    EXPECT_EQ(program.WaitForExit(30000), std::optional<DWORD>(0));

    const std::string app = ReadFile(installation.FilePath("app.log"));
    EXPECT_EQ(Lines(app, "reply dev.vyt.quillora/updater start"),
              std::vector<std::string>{"reply dev.vyt.quillora/updater start success true"})
        << app;
    // Comparing the whole list fails on a second message as well as on a missing one.
    EXPECT_EQ(Lines(app, "received dev.vyt.quillora/updater"),
              std::vector<std::string>{"received dev.vyt.quillora/updater prepareForUpdate null"})
        << app;
    const std::size_t prepared = app.find("received dev.vyt.quillora/updater prepareForUpdate");
    const std::size_t confirmed = app.find("reply dev.vyt.quillora/updater confirmShutdown success null");
    // npos is the largest size_t, so a missing confirmation would pass the comparison below; a
    // missing prepareForUpdate fails it without a check of its own.
    ASSERT_NE(confirmed, std::string::npos) << app;
    EXPECT_LT(prepared, confirmed);

    const std::string updater = ReadFile(installation.FilePath("updater.log"));
    EXPECT_NE(updater.find("win_sparkle_init\n"), std::string::npos) << updater;
    // Both lines in one search string: the request has to follow directly on the answer 1.
    EXPECT_NE(updater.find("standin can_shutdown 1\nstandin request_shutdown\n"), std::string::npos) << updater;
    EXPECT_NE(updater.find("win_sparkle_cleanup\n"), std::string::npos) << updater;
}

} // namespace
} // namespace quillora::host::testing
