// The application library as the engine a host loads: the entry arguments a link cannot steer,
// the channels with their one answer per message, and a whole run made and ended through the
// C interface in this process.

#include "app/engine/engine_messenger.h"
#include "app/entry_arguments.h"
#include "core/diagnostics/diagnostic_log.h"
#include "event_loop.h"
#include "temp_dir.h"

#include "quillora_engine.h"

#include <QDir>
#include <QLocale>

#include <gtest/gtest.h>

#include <vector>

using namespace quillora;

namespace {

// What the host side of the engine tests saw: the application's messages, and the answers to
// its own.
struct EngineTestHost {
    struct Message {
        std::string channel;
        QByteArray bytes;
        QuilloraReply *reply;
    };
    std::vector<Message> messages;
    std::vector<QByteArray> answers;
    int frames = 0;

    static void onMessage(void *self, const char *channel, const uint8_t *message, size_t size,
                          QuilloraReply *reply)
    {
        static_cast<EngineTestHost *>(self)->messages.push_back(
            {channel, QByteArray(reinterpret_cast<const char *>(message), qsizetype(size)), reply});
    }
    static void onAnswer(void *self, const uint8_t *answer, size_t size)
    {
        static_cast<EngineTestHost *>(self)->answers.emplace_back(reinterpret_cast<const char *>(answer),
                                                                  qsizetype(size));
    }
    static void onFrame(void *self) { ++static_cast<EngineTestHost *>(self)->frames; }
};

} // namespace

TEST(EntryArguments, ALinkIsDataAndNeverSteersTheStart)
{
    const QString link = QStringLiteral("quillora://invite/abc");
    const struct {
        QStringList arguments;
        QStringList options;
        std::optional<QString> link;
        int ignored;
    } cases[] = {
        {{}, {}, std::nullopt, 0},
        {{"--server", "https://a.example", "--profile", "p"}, {"--server", "https://a.example", "--profile", "p"},
         std::nullopt, 0},
        // The protocol's own form, and what a crafted link smuggles after it.
        {{"--link", link}, {}, link, 0},
        {{"--link", link, "--server=https://elsewhere", ""}, {}, link, 2},
        {{"--link=" + link, "--profile", "p"}, {}, link, 2},
        // A careless launcher passing the link bare: the link, and nothing around it.
        {{link, "--server", "https://elsewhere", ""}, {}, link, 3},
        {{"--server=https://elsewhere", "QUILLORA://invite/abc"}, {}, QStringLiteral("QUILLORA://invite/abc"), 1},
        {{"--link"}, {}, std::nullopt, 0},
        // A developer's link after the options keeps them; after "--" nothing is an option.
        {{"--demo", "--server", "u", "--", link}, {"--demo", "--server", "u"}, link, 0},
        {{"--", link, "--server=https://elsewhere"}, {}, link, 1},
        {{"--profile", "p", "--"}, {"--profile", "p"}, std::nullopt, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const EntryArguments entry = EntryArguments::from(c.arguments);
        EXPECT_EQ(entry.options, c.options);
        EXPECT_EQ(entry.link, c.link);
        EXPECT_EQ(entry.ignored, c.ignored);
    }
}

TEST(EngineMessenger, EachMessageIsAnsweredOnceAndNothingReachesTheHostOnceClosed)
{
    EngineTestHost host;
    auto messenger = std::make_unique<EngineMessenger>();
    messenger->setHostHandler(&EngineTestHost::onMessage, &host);

    // The application's message reaches the host on a later turn, and the host's answer comes back.
    bool answered = false;
    QByteArray answer;
    const auto ask = [&](const char *message) -> QCoro::Task<> {
        answer = co_await messenger->send(QStringLiteral("dev.vyt.quillora/updater"), message);
        answered = true;
    };
    QCoro::Task<> asking = ask("start");
    EXPECT_TRUE(host.messages.empty()) << "sent from inside the application's call";
    ASSERT_TRUE(test::runUntil([&] { return host.messages.size() == 1; }));
    EXPECT_EQ(host.messages[0].channel, "dev.vyt.quillora/updater");
    EXPECT_EQ(host.messages[0].bytes, "start");
    quillora_engine_send_reply(host.messages[0].reply, reinterpret_cast<const uint8_t *>("yes"), 3);
    ASSERT_TRUE(test::runUntil([&] { return answered; }));
    EXPECT_EQ(answer, "yes");

    // The host's message reaches the application's handler of its channel, which answers once.
    messenger->setMessageHandler(QStringLiteral("dev.vyt.quillora/links"),
                                 [](QByteArray message, BinaryMessenger::Reply reply) {
                                     reply("got " + message);
                                     reply("twice");
                                 });
    const auto post = [&](const char *channel, const char *message) {
        return messenger->post(QString::fromLatin1(channel), message, &EngineTestHost::onAnswer, &host);
    };
    EXPECT_TRUE(post("dev.vyt.quillora/links", "link"));
    EXPECT_TRUE(host.answers.empty());
    ASSERT_TRUE(test::runUntil([&] { return host.answers.size() == 1; }));
    EXPECT_EQ(host.answers[0], "got link");
    // A channel nobody handles is answered empty ("not implemented").
    EXPECT_TRUE(post("dev.vyt.quillora/nobody", "x"));
    ASSERT_TRUE(test::runUntil([&] { return host.answers.size() == 2; }));
    EXPECT_TRUE(host.answers[1].isEmpty());

    // Closed: the waiting message is answered empty, the host's late answer and the
    // application's late reply are dropped, and nothing new is accepted.
    BinaryMessenger::Reply kept;
    messenger->setMessageHandler(QStringLiteral("dev.vyt.quillora/links"),
                                 [&](QByteArray, BinaryMessenger::Reply reply) { kept = reply; });
    EXPECT_TRUE(post("dev.vyt.quillora/links", "later"));
    ASSERT_TRUE(test::runUntil([&] { return static_cast<bool>(kept); }));
    answered = false;
    QCoro::Task<> waiting = ask("setBusy");
    ASSERT_TRUE(test::runUntil([&] { return host.messages.size() == 2; }));
    messenger->close();
    ASSERT_TRUE(test::runUntil([&] { return answered; }));
    EXPECT_TRUE(answer.isEmpty());
    quillora_engine_send_reply(host.messages[1].reply, reinterpret_cast<const uint8_t *>("late"), 4);
    kept("late");
    EXPECT_FALSE(post("dev.vyt.quillora/links", "after"));
    drainEventLoop();
    EXPECT_EQ(host.answers.size(), 2u);
    messenger.reset();
}

TEST(Engine, AHostMakesTheApplicationShowsItsViewAndEndsIt)
{
    test::TempDir profile;
    const QString organisation = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    const QLocale locale;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(quillora_engine_abi_version(), QUILLORA_ENGINE_ABI_VERSION);

    const QByteArray profileArgument = profile.path().toUtf8();
    const char *arguments[] = {"--demo", "--profile", profileArgument.constData()};
    QuilloraEngineConfig config{};
    config.struct_size = sizeof config;
    config.project_folder = "";
    config.argument_count = 3;
    config.arguments = arguments;
    config.width = 800;
    config.height = 600;
    QuilloraEngineConfig tooSmall = config;
    tooSmall.struct_size = sizeof config - 1;
    EXPECT_EQ(quillora_engine_create(&tooSmall), nullptr);

    QuilloraEngine *engine = quillora_engine_create(&config);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(quillora_engine_create(&config), nullptr) << "one engine at a time";
    // The application speaks Russian whatever the machine's locale, and its log lies in the
    // profile it was given.
    EXPECT_EQ(QLocale().language(), QLocale::Russian);
    EXPECT_EQ(QDir(diagnosticDirectory()), QDir(QDir(profile.path()).filePath("application-support")));

    EngineTestHost host;
    quillora_engine_set_message_handler(engine, &EngineTestHost::onMessage, &host);
    EXPECT_NE(quillora_engine_view_window(engine), nullptr);
    quillora_engine_set_next_frame_callback(engine, &EngineTestHost::onFrame, &host);
    quillora_engine_force_redraw(engine);
    ASSERT_TRUE(test::runUntil([&] { return host.frames == 1; }));
    // The application asks the host for the idle time once signed in only; a channel the host
    // posts on with nobody behind it is answered "not implemented".
    const uint8_t call[] = {0};
    EXPECT_EQ(quillora_engine_post_message(engine, "dev.vyt.quillora/unknown", call, sizeof call,
                                           &EngineTestHost::onAnswer, &host),
              1);
    ASSERT_TRUE(test::runUntil([&] { return host.answers.size() == 1; }));
    EXPECT_TRUE(host.answers[0].isEmpty());
    EXPECT_EQ(quillora_engine_post_message(engine, nullptr, call, sizeof call, nullptr, nullptr), 0);

    quillora_engine_destroy(engine);
    // What the host never answered is answered now: the answers go nowhere.
    for (const EngineTestHost::Message &message : host.messages)
        quillora_engine_send_reply(message.reply, nullptr, 0);
    EXPECT_NE(QDir(diagnosticDirectory()), QDir(QDir(profile.path()).filePath("application-support")));
    QLocale::setDefault(locale);
    QCoreApplication::setOrganizationName(organisation);
    QCoreApplication::setApplicationName(application);
}
