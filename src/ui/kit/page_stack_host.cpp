/*
 * Keeps one completer per pushed page and resolves it when the page leaves the list. A push waits
 * on its completer while signals tell the view what to show; pop, popToFirst, failed and the
 * destructor end that wait.
 */
#include "ui/kit/page_stack_host.h"

#include <algorithm>

namespace quillora {

PageStackHost::PageStackHost(QObject *parent) : QObject(parent) {}

PageStackHost::~PageStackHost()
{
    // Whoever waits for a page learns that it went with the window.
    auto pages = std::move(m_pages);
    for (Page &page : pages)
        page.popped.complete();
}

QCoro::Task<> PageStackHost::push(PageRequest request)
{
    const int id = m_nextId++;
    Completer<> popped;
    auto future = popped.future();
    // Stored before the signals go out, so a view that calls failed(id) while handling
    // pushRequested finds the page.
    m_pages.push_back(Page{id, std::move(popped)});
    emit depthChanged();
    emit pushRequested(id, request.source, request.properties, request.key);
    co_await future;
}

bool PageStackHost::pop()
{
    if (m_pages.empty())
        return false;
    Page page = std::move(m_pages.back());
    m_pages.pop_back();
    emit popRequested(1);
    emit depthChanged();
    page.popped.complete();
    return true;
}

void PageStackHost::popToFirst()
{
    if (m_pages.empty())
        return;
    auto pages = std::move(m_pages);
    // A moved-from vector has no guaranteed content; clearing it makes depth() return 0 for the
    // signal handlers below.
    m_pages.clear();
    emit popRequested(int(pages.size()));
    emit depthChanged();
    for (auto page = pages.rbegin(); page != pages.rend(); ++page)
        page->popped.complete();
}

void PageStackHost::failed(int id)
{
    const auto found = std::find_if(m_pages.begin(), m_pages.end(),
                                    [id](const Page &page) { return page.id == id; });
    // An id whose page has already been taken off is ignored.
    if (found == m_pages.end())
        return;
    Page page = std::move(*found);
    m_pages.erase(found);
    emit depthChanged();
    page.popped.completeError(PageStackException());
}

} // namespace quillora

#include "moc_page_stack_host.cpp"
