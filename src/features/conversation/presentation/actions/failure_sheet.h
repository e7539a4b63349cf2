#pragma once
// The sheet a failed send's mark opens: what went wrong and what can be done ("Повторить" and
// "Убрать", each run once the sheet has closed).

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <optional>

namespace quillora {

struct FailureSheet {
    QString title = QStringLiteral("Не удалось отправить");
    QString explanation;
    bool retry = false;
    bool discard = false;

    // `retry`: the send may be tried again; otherwise the server refused it for good and
    // `reason` (its words, when it gave some) explains.
    static FailureSheet of(bool retry, bool discard, bool attachment,
                           const std::optional<QString> &reason);
    QVariantMap toVariantMap() const;
    static QUrl source();
};

} // namespace quillora
