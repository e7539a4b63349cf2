#pragma once
// Checks of requests as the fake workspace server logged them.

#include "fake_request.h"

#include <QByteArray>
#include <QList>

namespace quillora::test {

// Those of `names` that the request carried, in the order it sent them (names compare without
// regard to case and come back as given).
inline QList<QByteArray> headerOrder(const FakeRequest &request, const QList<QByteArray> &names)
{
    QList<QByteArray> order;
    for (const auto &[name, value] : request.headers) {
        for (const QByteArray &wanted : names) {
            if (QByteArrayView(name).compare(wanted, Qt::CaseInsensitive) == 0)
                order.append(wanted);
        }
    }
    return order;
}

// The request body as compact JSON text ("" without a body).
inline QByteArray compactBody(const FakeRequest &request)
{
    return request.json ? writeCompactBytes(*request.json) : QByteArray();
}

} // namespace quillora::test
