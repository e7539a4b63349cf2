#pragma once
// The local microphone level of the running call, 0.0 to 1.0. It changes every 75 ms while the
// microphone is on, so it is a notifier of its own: the call controller's listeners are not
// woken for it.

#include <QObject>

namespace quillora {

class GazeboAudioLevel : public QObject {
    Q_OBJECT
    Q_PROPERTY(double value READ value NOTIFY valueChanged)
public:
    using QObject::QObject;

    double value() const { return m_value; }
    void setValue(double value)
    {
        if (m_disposed || value == m_value)
            return;
        m_value = value;
        emit valueChanged(value);
    }
    // Nobody is told of a level from now on.
    void dispose()
    {
        m_disposed = true;
        disconnect(this, &GazeboAudioLevel::valueChanged, nullptr, nullptr);
    }

signals:
    void valueChanged(double value);

private:
    double m_value = 0.0;
    bool m_disposed = false;
};

} // namespace quillora
