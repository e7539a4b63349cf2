/*
 * Checks how a ticket's address and token turn into the addresses of the signalling socket and its
 * validation request, which addresses are refused, and how disconnect reasons are named. The
 * address tests all go through MediaSignalAddress::fromTicket(), which either yields an object
 * that builds URLs from join parameters or throws MediaConnectException. The tests share no state
 * and connect to nothing.
 */
#include "features/gazebos/call/media/media_signal_address.h"
#include "features/gazebos/call/media/media_signal_names.h"
#include "features/gazebos/call/media_connect_exception.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace quillora {
namespace {

TEST(MediaSignalAddressTest, BuildsTheSocketAndValidationAddresses)
{
    struct Case {
        const char *ticketUrl;
        const char *socket;     // without the query
        const char *validation; // without the query
    };
    // The ticket's scheme decides both results: wss or https gives wss and https, ws or http gives
    // ws and http. The unencrypted pair appears only with loopback hosts. A path prefix is kept
    // and a trailing slash does not double: "/lk/" becomes "/lk/rtc" and "/lk/rtc/validate".
    const Case cases[] = {
        {"wss://media.example.com", "wss://media.example.com/rtc",
         "https://media.example.com/rtc/validate"},
        {"wss://media.example.com/", "wss://media.example.com/rtc",
         "https://media.example.com/rtc/validate"},
        {"https://media.example.com/lk/?x=1#f", "wss://media.example.com/lk/rtc",
         "https://media.example.com/lk/rtc/validate"},
        {"ws://127.0.0.1:7880", "ws://127.0.0.1:7880/rtc", "http://127.0.0.1:7880/rtc/validate"},
        {"ws://localhost:7880", "ws://localhost:7880/rtc", "http://localhost:7880/rtc/validate"},
        {"http://[::1]:7880", "ws://[::1]:7880/rtc", "http://[::1]:7880/rtc/validate"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ticketUrl);
        const auto address =
            MediaSignalAddress::fromTicket(QString::fromLatin1(c.ticketUrl), QStringLiteral("a.b.c"));
        const QUrl socket = address.socketUrl({});
        // Only the query is stripped before comparing, so the "#f" of the third case must already
        // be gone from the address.
        EXPECT_EQ(socket.toString(QUrl::RemoveQuery), QString::fromLatin1(c.socket));
        EXPECT_EQ(address.validationUrl({}).toString(QUrl::RemoveQuery),
                  QString::fromLatin1(c.validation));
        const QUrlQuery query(socket);
        EXPECT_EQ(query.queryItemValue(QStringLiteral("access_token")), QStringLiteral("a.b.c"));
        EXPECT_EQ(query.queryItemValue(QStringLiteral("auto_subscribe")), QStringLiteral("1"));
        // Default join parameters describe a first join, so the query must not mention a resume.
        EXPECT_FALSE(query.hasQueryItem(QStringLiteral("reconnect")));
        // The token belongs in the socket's query but must stay out of the text that describes the
        // address.
        EXPECT_FALSE(address.describe().contains(QStringLiteral("a.b.c")));
    }
}

TEST(MediaSignalAddressTest, AResumeNamesTheParticipant)
{
    const auto address =
        MediaSignalAddress::fromTicket(QStringLiteral("wss://m.example"), QStringLiteral("t"));
    // Parameters are given to each socketUrl() call, so one address object serves both the first
    // join and a later resume.
    MediaJoinParameters parameters;
    parameters.reconnect = true;
    parameters.participantSid = QStringLiteral("PA_1");
    const QUrlQuery query(address.socketUrl(parameters));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("reconnect")), QStringLiteral("1"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("sid")), QStringLiteral("PA_1"));
}

TEST(MediaSignalAddressTest, RefusesAddressesThatWouldExposeTheToken)
{
    // Unencrypted schemes are refused for any host that is not loopback, a private network address
    // included. The last entry only starts like a loopback address but is a domain name, so
    // matching the host by prefix would let it through. The others have an unsupported scheme, no
    // host, or are not a URL.
    const char *refused[] = {"ws://media.example.com", "http://10.0.0.5:7880", "ftp://x.example",
                             "wss://", "not a url", "ws://127.0.0.1.example.com"};
    for (const char *url : refused) {
        SCOPED_TRACE(url);
        // A try block instead of EXPECT_THROW, because the exception's contents are checked too:
        // no status code, and the token in neither message() nor what(), texts that can end up in
        // a log.
        try {
            MediaSignalAddress::fromTicket(QString::fromLatin1(url), QStringLiteral("secret-token"));
            ADD_FAILURE() << "accepted";
        } catch (const MediaConnectException &failure) {
            EXPECT_FALSE(failure.statusCode().has_value());
            EXPECT_FALSE(failure.message().contains(QStringLiteral("secret-token")));
            EXPECT_FALSE(QString::fromUtf8(failure.what()).contains(QStringLiteral("secret-token")));
        }
    }
    // An empty token is refused even with an address that is accepted in the resume test above.
    EXPECT_THROW(MediaSignalAddress::fromTicket(QStringLiteral("wss://m.example"), QString()),
                 MediaConnectException);
}

TEST(MediaSignalNamesTest, DisconnectReasonsHaveLowerCamelCaseNames)
{
    namespace sig = media::signal;
    EXPECT_EQ(disconnectReasonName(sig::ROOM_DELETED), QStringLiteral("roomDeleted"));
    EXPECT_EQ(disconnectReasonName(sig::PARTICIPANT_REMOVED), QStringLiteral("participantRemoved"));
    EXPECT_EQ(disconnectReasonName(sig::SERVER_SHUTDOWN), QStringLiteral("serverShutdown"));
    EXPECT_EQ(disconnectReasonName(sig::SIGNAL_CLOSE), QStringLiteral("signalClose"));
    // The fallback is "unknown", not the "unknownReason" that the pattern of the other names would
    // give. The number 999 gets it as well, so a reason without a name of its own still yields
    // usable text.
    EXPECT_EQ(disconnectReasonName(sig::UNKNOWN_REASON), QStringLiteral("unknown"));
    EXPECT_EQ(disconnectReasonName(999), QStringLiteral("unknown"));
}

} // namespace
} // namespace quillora
