#include "demo_call.h"

#include "fake_server_gazebos.h"
#include "test_media_server.h"

namespace quillora::test {

std::unique_ptr<TestMediaServer> startDemoCall(DemoWorkspace &demo)
{
    TestMediaServerOptions options;
    options.timeLimitSeconds = 24 * 3600; // as long as the demo runs; it stops with its parent
    auto media = std::make_unique<TestMediaServer>(options);
    if (!media->isRunning())
        return nullptr;
    FakeGazebosState &gazebos = demo.server.stateOf<FakeGazebosState>();
    gazebos.mediaUrl = media->url();
    gazebos.mediaSecret = media->secret();
    gazebos.mediaIdentities.clear();

    const QString gazeboId = gazebos.newId();
    gazebos.seed(FakeGazebosState::gazebo(gazeboId, QStringLiteral("Планёрка"), 1));
    const QString botId = QStringLiteral("u2");
    const QString botName = QStringLiteral("Борис Иванов");
    gazebos.join(gazeboId, FakeGazebosState::participant(botId, botName, demo.clock.now()));
    // Two more people present in the gazebo (by presence; only the speaking participant is in
    // the media room), so the call shows three people before one joins.
    gazebos.join(gazeboId, FakeGazebosState::participant(QStringLiteral("u3"),
                                                         QStringLiteral("Вера Кузнецова"),
                                                         demo.clock.now()));
    gazebos.join(gazeboId, FakeGazebosState::participant(QStringLiteral("u4"),
                                                         QStringLiteral("Глеб Орлов"),
                                                         demo.clock.now()));
    media->command(QStringLiteral("bot"), Json{{"room", gazeboId.toStdString()},
                                               {"identity", botId.toStdString()},
                                               {"name", botName.toStdString()}});
    return media;
}

} // namespace quillora::test
