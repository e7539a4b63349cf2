#include "features/gazebos/call/gazebo_call_identity.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <algorithm>
#include <array>

namespace quillora {

QString newGazeboSessionNonce()
{
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char *>(words.data()), sizeof(words));
    return QString::fromLatin1(bytes.toHex());
}

qint64 nextGazeboCallGeneration(Instant now)
{
    // Everything runs on the UI thread: a plain counter is enough.
    static qint64 previous = 0;
    previous = std::max(now.micros, previous + 1);
    return previous;
}

} // namespace quillora
