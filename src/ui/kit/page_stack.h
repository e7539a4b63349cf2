#pragma once
// Pages laid over the page of the current route: the call page, the settings pages of a narrow
// window, the workspace switcher, the attachments screen. The product implementation
// (PageStackHost) drives the window's StackView; view-model tests use a scripted fake
// (tests/support/ui_fakes/fake_page_stack.h).

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <stdexcept>

namespace quillora {

struct PageRequest {
    QUrl source;            // a QML document
    QVariantMap properties; // initial properties of the page
    QString key;            // the page's objectName, so tests and screen readers find it
};

// A page that could not be shown (its document failed to load, or no window shows pages).
class PageStackException : public std::runtime_error {
public:
    PageStackException() : std::runtime_error("the page could not be shown") {}
};

class PageStack {
public:
    virtual ~PageStack() = default;

    // Lays the page over those shown; completes once it has been taken off again (pop,
    // popToFirst, or the window's back: Escape or the mouse's back button). Fails with
    // PageStackException when the page cannot be shown.
    virtual QCoro::Task<> push(PageRequest request) = 0;
    // Takes the top page off; false when no page is pushed.
    virtual bool pop() = 0;
    // Takes every pushed page off, so the route's page is on top again.
    virtual void popToFirst() = 0;
    // The pages pushed over the route's page.
    virtual int depth() const = 0;
};

} // namespace quillora
