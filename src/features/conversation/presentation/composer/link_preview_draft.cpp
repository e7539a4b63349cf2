/*
 * Follows the first link of a text field and keeps a preview card for it. Each change of the text
 * runs evaluate, which shows a fresh cached card or starts the debounce; the timer then runs ask,
 * which fetches, fills the cache and publishes the card if the link is still current. One timer
 * serves both the debounce and the refresh of a shown card. Cache, running requests and dismissed
 * links share the key made by keyOf, so a link must pass through it before any lookup.
 */
#include "features/conversation/presentation/composer/link_preview_draft.h"

#include "core/async/spawn.h"
#include "core/util/text_editing_model.h"
#include "features/messages/domain/link_finder.h"

namespace quillora {

namespace {

QString keyOf(const QUrl &url)
{
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

// Evaluates once at the end, so a field that already holds a link starts its preview without
// waiting for an edit.
LinkPreviewDraft::LinkPreviewDraft(TextEditingModel &controller, Fetch fetch, Clock &clock,
                                   QObject *parent)
    : QObject(parent), m_controller(&controller), m_fetch(std::move(fetch)), m_clock(clock)
{
    connect(&controller, &TextEditingModel::changed, this, &LinkPreviewDraft::onChanged);
    onChanged();
}

LinkPreviewDraft::~LinkPreviewDraft()
{
    dispose();
}

// Safe to call twice. A running request is not stopped; ask sees m_disposed when it resumes and
// leaves the state alone.
void LinkPreviewDraft::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_timer.cancel();
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
}

void LinkPreviewDraft::onChanged()
{
    evaluate(false);
}

// Follows the text: a new first link starts its wait (or shows its cached card); the same link
// only rechecks.
void LinkPreviewDraft::evaluate(bool force)
{
    if (m_disposed || !m_controller)
        return;
    std::optional<QUrl> next;
    const QString &text = m_controller->text();
    // Only the first link counts; the finder stops being needed once one is found, but it
    // works on the whole text, which stays small next to a keystroke's other work.
    const QList<LinkSpan> links = findLinks(text);
    if (!links.isEmpty())
        next = links.first().uri;
    // Typing on after an unchanged link lands here, so it does not restart that link's 500 ms
    // wait. Editing the link itself gives a new key and does.
    const bool same = (next && m_url && keyOf(*next) == keyOf(*m_url)) || (!next && !m_url);
    if (same && !force) {
        recheck();
        return;
    }
    m_url = next;
    m_timer.cancel();
    m_card.reset();
    m_loading = false;
    if (m_url) {
        const QString key = keyOf(*m_url);
        // A dismissed link stays current but gets no card, no loading form and no timer.
        if (!m_dismissed.contains(key)) {
            const auto cached = m_cache.constFind(key);
            const Instant now = m_clock.now();
            if (cached == m_cache.cend() || now - cached->at >= kFreshFor) {
                m_loading = true;
                schedule(kDebounce, key);
            } else {
                m_card = cached->card;
                // Only the rest of the 300 seconds is waited: a card cached 120 seconds ago shows
                // at once and is asked for again in 180.
                schedule(kFreshFor - (now - cached->at), key);
            }
        }
    }
    emit changed();
}

void LinkPreviewDraft::schedule(Duration delay, QString link)
{
    m_timer = m_clock.singleShot(delay, this, [this, link] {
        spawn(ask(link), "link preview");
    });
}

// Refreshes only what was cached and has gone stale; a link with no cache entry is left to the
// debounce. The old card stays visible while the new answer is on its way.
void LinkPreviewDraft::recheck()
{
    if (m_disposed || !m_url)
        return;
    const QString key = keyOf(*m_url);
    if (m_dismissed.contains(key) || m_inFlight.value(key) > 0)
        return;
    const auto cached = m_cache.constFind(key);
    if (cached == m_cache.cend() || m_clock.now() - cached->at < kFreshFor)
        return;
    // Without this the pending timer could start a second request for the same link.
    m_timer.cancel();
    spawn(ask(key), "link preview");
}

QCoro::Task<> LinkPreviewDraft::ask(QString link)
{
    QPointer self(this);
    // A count and not a flag, because a link that is replaced and then typed again can be asked
    // for twice at once.
    ++m_inFlight[link];
    std::optional<LinkPreviewMetadata> answer;
    try {
        // The copy lives in the coroutine, so the callable outlasts the wait even if this object
        // does not.
        auto fetch = m_fetch;
        answer = co_await fetch(QUrl(link, QUrl::StrictMode));
    } catch (const std::exception &) {
        answer.reset(); // a failure counts as no answer
    }
    if (!self)
        co_return;
    if (--m_inFlight[link] <= 0)
        m_inFlight.remove(link);
    if (m_disposed)
        co_return;
    // Runs before the check for the current link, so a late answer is still cached for its return.
    // A missing answer drops the entry, and the next evaluation of a new link debounces afresh.
    if (answer)
        m_cache.insert(link, Cached{m_clock.now(), answer});
    else
        m_cache.remove(link);
    if (!m_url || keyOf(*m_url) != link || m_dismissed.contains(link))
        co_return;
    // A refresh without an answer also removes the card shown so far, and no retry is scheduled.
    m_card = answer;
    m_loading = false;
    m_timer.cancel();
    if (answer)
        schedule(kFreshFor, link);
    emit changed();
}

// Keeps m_url, which is how suppressed() can still tell that the current link was dismissed.
void LinkPreviewDraft::dismiss()
{
    if (m_disposed || !m_url)
        return;
    m_dismissed.insert(keyOf(*m_url));
    m_timer.cancel();
    m_card.reset();
    m_loading = false;
    emit changed();
}

bool LinkPreviewDraft::suppressed() const
{
    return m_url && m_dismissed.contains(keyOf(*m_url));
}

QSet<QString> LinkPreviewDraft::takeDismissed()
{
    QSet<QString> taken;
    taken.swap(m_dismissed);
    return taken;
}

void LinkPreviewDraft::restoreDismissed(const QSet<QString> &links)
{
    if (m_disposed)
        return;
    m_dismissed.unite(links);
    // Forgetting the link makes evaluate start over, so a restored dismissal hides its card; the
    // force covers a text with no link, where changed is still emitted.
    m_url.reset();
    evaluate(true);
}

QString LinkPreviewDraft::source() const
{
    if (m_card)
        return m_card->sourceLabel();
    if (!m_url)
        return {};
    QString host = m_url->host();
    if (host.startsWith(QStringLiteral("www."), Qt::CaseInsensitive))
        host = host.mid(4);
    return host;
}

// With a card, an empty title falls back to the description, which may be empty too;
// accessibleText then leaves the line out.
QString LinkPreviewDraft::title() const
{
    if (!m_card)
        return QStringLiteral("Загружаем превью…");
    return m_card->title.isEmpty() ? m_card->description : m_card->title;
}

QString LinkPreviewDraft::imageUrl() const
{
    if (!m_card || !m_card->image)
        return {};
    const QUrl url(m_card->image->url);
    const QString scheme = url.scheme().toLower();
    if ((scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return {};
    return url.toString(QUrl::FullyEncoded);
}

QString LinkPreviewDraft::accessibleText() const
{
    QStringList parts{QStringLiteral("Превью ссылки"), source()};
    const QString line = title();
    if (!line.isEmpty())
        parts.append(line);
    return parts.join(QStringLiteral(". "));
}

} // namespace quillora

#include "moc_link_preview_draft.cpp"
