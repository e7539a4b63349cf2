// Text readers over outside text: the ISO-8601 reader (server times), the link finder and the
// emoji-only test (message texts). The first byte picks the reader and whether the text arrives
// as UTF-8 or as raw UTF-16 code units.

#include "core/time/instant.h"
#include "features/messages/domain/emoji_only.h"
#include "features/messages/domain/link_finder.h"
#include "fuzz_support.h"

#include <QTextBoundaryFinder>

using namespace quillora;

namespace {

void readTime(const QString &text)
{
    const std::optional<Instant> read = parseIso8601(text);
    if (!read)
        return;
    // What the system writes it reads again as the same instant.
    const QString written = formatIso8601(*read);
    const std::optional<Instant> again = parseIso8601(written);
    fuzz::check(again.has_value(), "a time the system wrote does not read again");
    fuzz::check(*again == *read, "a time the system wrote reads again as another instant");
}

void findLinksIn(const QString &text)
{
    qsizetype previousEnd = 0;
    for (const LinkSpan &span : findLinks(text)) {
        fuzz::check(span.start >= previousEnd, "links overlap or are out of order");
        fuzz::check(span.start < span.end && span.end <= text.size(), "a link lies outside the text");
        const QString scheme = span.uri.scheme();
        fuzz::check(scheme == u"http" || scheme == u"https", "a link has another scheme");
        fuzz::check(span.uri.host().contains(u'.'), "a link's host has no dot");
        previousEnd = span.end;
    }
}

void countEmoji(const QString &text)
{
    const std::optional<int> count = emojiOnlyCount(text);
    if (count)
        fuzz::check(*count > 0 && *count <= text.size(), "an emoji count out of range");
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = clusters.toNextBoundary(); end > 0; end = clusters.toNextBoundary()) {
        (void)isEmojiCluster(text.mid(start, end - start));
        start = end;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t route = data[0];
    const QString text = fuzz::textOf(data + 1, size - 1, route & 0x80);
    switch (route % 3) {
    case 0:
        readTime(text);
        break;
    case 1:
        findLinksIn(text);
        break;
    default:
        countEmoji(text);
        break;
    }
    return 0;
}
