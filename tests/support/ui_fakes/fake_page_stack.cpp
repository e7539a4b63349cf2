/*
 * Each pushed page holds a completer that its push awaits; pop, popToFirst or the destructor
 * completes it, which lets the pushing coroutine go on.
 */
#include "fake_page_stack.h"

namespace quillora::test {

FakePageStack::~FakePageStack()
{
    auto open = std::move(m_open);
    for (Page &page : open)
        page.popped.complete();
}

QCoro::Task<> FakePageStack::push(PageRequest request)
{
    m_pushed.append(request);
    if (m_failNext) {
        m_failNext = false;
        throw PageStackException();
    }
    Completer<> popped;
    auto future = popped.future();
    m_open.push_back(Page{request.key, std::move(popped)});
    co_await future;
}

bool FakePageStack::pop()
{
    if (m_open.empty())
        return false;
    Page page = std::move(m_open.back());
    // The page leaves the stack before its push completes, so a resumed caller already sees the
    // smaller depth().
    m_open.pop_back();
    page.popped.complete();
    return true;
}

void FakePageStack::popToFirst()
{
    ++m_popToFirst;
    while (pop()) {
    }
}

QStringList FakePageStack::openKeys() const
{
    QStringList keys;
    for (const Page &page : m_open)
        keys << page.key;
    return keys;
}

} // namespace quillora::test
