#pragma once
// A scripted stand-in for the window's page stack, for view-model tests. It records every
// pushed page; a push completes when the test (or the code under test) takes the page off with
// pop or popToFirst. `failNextPush` makes the next push fail as a page that cannot be shown.
//
//     FakePageStack pages;
//     spawn(home.openActiveCall());
//     EXPECT_EQ(pages.depth(), 1);
//     pages.pop();                       // the call page's push completes

#include "core/async/completer.h"
#include "ui/kit/page_stack.h"

#include <QList>

#include <vector>

namespace quillora::test {

class FakePageStack final : public PageStack {
public:
    ~FakePageStack() override;

    QCoro::Task<> push(PageRequest request) override;
    bool pop() override;
    void popToFirst() override;
    int depth() const override { return int(m_open.size()); }

    void failNextPush() { m_failNext = true; }
    // Every page pushed, in order, and the keys of those still on the stack.
    const QList<PageRequest> &pushed() const { return m_pushed; }
    QStringList openKeys() const;
    int popToFirstCount() const { return m_popToFirst; }

private:
    struct Page {
        QString key;
        Completer<> popped;
    };
    QList<PageRequest> m_pushed;
    std::vector<Page> m_open;
    bool m_failNext = false;
    int m_popToFirst = 0;
};

} // namespace quillora::test
