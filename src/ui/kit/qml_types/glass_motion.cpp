/*
 * Keeps one offset per QML engine and counts its users. Each acquire() needs one release(), since
 * the count reaching zero cancels the input and resets the offset.
 */
#include "ui/kit/qml_types/glass_motion.h"

#include "ui/kit/qml_types/engine_instance.h"

#include <QQmlEngine>

namespace quillora {

GlassMotion::GlassMotion(QObject *parent) : QObject(parent) {}

GlassMotion *GlassMotion::forEngine(QQmlEngine &engine)
{
    return engineInstance<GlassMotion>(engine, "_quillora_glass_motion");
}

GlassMotion *GlassMotion::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    return forEngine(*qmlEngine);
}

void GlassMotion::acquire()
{
    ++m_users;
    emit usersChanged();
}

void GlassMotion::release()
{
    if (m_users == 0)
        return;
    --m_users;
    emit usersChanged();
    if (m_users > 0)
        return;
    if (m_cancelInput) {
        // Moved out and cleared before the call, so a callback that acquires and releases again
        // finds nothing left to cancel.
        auto cancel = std::move(m_cancelInput);
        m_cancelInput = nullptr;
        cancel();
    }
    setOffset({});
}

void GlassMotion::setOffset(QPointF offset)
{
    if (offset == m_offset)
        return;
    m_offset = offset;
    emit changed();
}

} // namespace quillora

#include "moc_glass_motion.cpp"
