#pragma once
// Writes plain text to the system clipboard (a snippet's code, a copied message).

#include <QCoroTask>
#include <QString>

namespace quillora {

class TextClipboard {
public:
    virtual ~TextClipboard() = default;
    // True once the clipboard holds the text; false when it could not be written.
    virtual QCoro::Task<bool> setText(QString text) = 0;
};

// The application's clipboard (QGuiApplication::clipboard()).
class SystemTextClipboard final : public TextClipboard {
public:
    QCoro::Task<bool> setText(QString text) override;
};

} // namespace quillora
