#pragma once
// Whether the operating system's appearance is light or dark; `changed` announces a switch.

#include <QObject>
#include <QString>

namespace quillora {

enum class Brightness { Light, Dark };

// "light", "dark".
inline QString toName(Brightness brightness)
{
    return brightness == Brightness::Dark ? QStringLiteral("dark") : QStringLiteral("light");
}

class PlatformBrightness : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual Brightness brightness() const = 0;

signals:
    void changed(quillora::Brightness brightness);
};

} // namespace quillora
