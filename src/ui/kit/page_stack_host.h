#pragma once
// The product page stack of one window. It keeps the pushed pages in order and tells the
// window's StackView (Main.qml) what to show through `pushRequested` and `popRequested`; the
// view reports a page it could not make with `failed`. A push completes when its page has been
// taken off, whichever way that happened.

#include "core/async/completer.h"
#include "ui/kit/page_stack.h"

#include <QObject>

#include <vector>

namespace quillora {

class PageStackHost : public QObject, public PageStack {
    Q_OBJECT
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)
public:
    explicit PageStackHost(QObject *parent = nullptr);
    ~PageStackHost() override;

    QCoro::Task<> push(PageRequest request) override;
    Q_INVOKABLE bool pop() override;
    Q_INVOKABLE void popToFirst() override;
    int depth() const override { return int(m_pages.size()); }

    // From the view: the page `id` could not be made; it counts as never shown.
    Q_INVOKABLE void failed(int id);

signals:
    // The view lays a new page on top.
    void pushRequested(int id, const QUrl &source, const QVariantMap &properties,
                       const QString &key);
    // The view takes `count` pages off the top.
    void popRequested(int count);
    void depthChanged();

private:
    struct Page {
        int id = 0;
        Completer<> popped;
    };

    std::vector<Page> m_pages;
    int m_nextId = 1;
};

} // namespace quillora
