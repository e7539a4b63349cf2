// The deployment's server address: plain http is taken only for this computer itself.

#include "app/app_settings.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;

TEST(AppSettingsServer, PlainHttpToAnotherComputerIsRefusedWithTheReason)
{
    TempDir root;
    const AppPaths paths = AppPaths::underRoot(root.path());
    struct Case {
        const char *address;
        bool refused;
    };
    const Case cases[] = {
        {"https://workspace.example", false},
        {"http://127.0.0.1:8080", false},
        {"http://localhost:8080", false},
        {"http://workspace.example", true},
        {"HTTP://10.0.0.5:8080", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        const AppSettings settings = AppSettings::read(paths, QString::fromLatin1(c.address));
        EXPECT_EQ(settings.serverUrl, QUrl(QString::fromLatin1(c.address)));
        EXPECT_EQ(settings.serverProblem,
                  c.refused ? QStringLiteral(
                                  "Сервер указан без шифрования (http). Укажите адрес https://")
                            : QString());
    }
}
