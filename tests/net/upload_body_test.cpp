// A pulled request body: QtHttpClient streams it piece by piece with its length announced, and
// a body that fails midway ends the exchange with a failure instead of leaving it hanging.

#include "core/net/http_client_exception.h"
#include "core/net/qt_http_client.h"
#include "event_loop.h"
#include "fake_server_uploads.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace quillora::test {
namespace {

// `pieces` pieces of `pieceBytes` bytes; fails instead of giving piece `failAt`.
class CountedBody final : public HttpUploadBody {
public:
    // The default `failAt` of -1 never equals the count of given pieces, which starts at 0, so
    // such a body runs to its end.
    CountedBody(int pieces, qint64 pieceBytes, int failAt = -1)
        : m_pieces(pieces), m_pieceBytes(pieceBytes), m_failAt(failAt)
    {
    }
    // This is the full promise even for a body that will fail: 8 pieces of 100'000 bytes announce
    // 800'000.
    qint64 size() const override { return m_pieces * m_pieceBytes; }
    QCoro::Task<std::optional<QByteArray>> next() override
    {
        // Checked before the count moves, so `failAt` is the number of pieces handed out first:
        // with 3, the fourth call throws.
        if (m_given == m_failAt)
            throw std::runtime_error("the source broke");
        if (m_given == m_pieces)
            co_return std::nullopt;
        // Counting comes before filling, so the first piece is made of 'b', not 'a'. The expected
        // bytes in the first test start at i = 1 for the same reason.
        ++m_given;
        co_return QByteArray(m_pieceBytes, char('a' + m_given % 26));
    }
    int given() const { return m_given; }

private:
    int m_pieces;
    qint64 m_pieceBytes;
    int m_failAt;
    int m_given = 0;
};

TEST(UploadBodyTest, StreamsThePiecesWithTheirLengthAnnounced)
{
    FakeUploadStorage storage;
    QtHttpClient client;
    auto body = std::make_shared<CountedBody>(8, 100'000);
    HttpRequest request;
    request.method = "PUT";
    request.url = storage.url(QStringLiteral("/bucket/a"));
    request.uploadBody = body;
    const auto response = test::waitFor(client.send(request));
    EXPECT_EQ(response.status, 200);
    ASSERT_EQ(storage.puts().size(), 1);
    const auto &put = storage.puts().first();
    EXPECT_EQ(put.declared, 800'000);
    EXPECT_EQ(put.received, 800'000);
    QByteArray expected;
    for (int i = 1; i <= 8; ++i)
        expected += QByteArray(100'000, char('a' + i % 26));
    // The eight pieces carry different letters, 'b' to 'i', so the hash also catches swapped or
    // repeated pieces that the byte totals would miss.
    EXPECT_EQ(put.sha256, QCryptographicHash::hash(expected, QCryptographicHash::Sha256).toHex());
}

TEST(UploadBodyTest, ABodyThatFailsMidwayEndsTheExchange)
{
    FakeUploadStorage storage;
    QtHttpClient client;
    auto body = std::make_shared<CountedBody>(8, 100'000, 3);
    HttpRequest request;
    request.method = "PUT";
    request.url = storage.url(QStringLiteral("/bucket/a"));
    request.uploadBody = body;
    // The body throws a std::runtime_error, yet the caller must see the client's own exception
    // type.
    EXPECT_THROW(test::waitFor(client.send(request)), HttpClientException);
    // A throwing call leaves the count alone, so it stays at the three pieces given before the
    // failure.
    EXPECT_EQ(body->given(), 3);
    EXPECT_FALSE(storage.stored(QStringLiteral("/bucket/a")));
}

} // namespace
} // namespace quillora::test
