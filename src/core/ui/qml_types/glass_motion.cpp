/*
 * Keeps one GlassMotion per QML engine, found again through a dynamic property of that engine, and
 * counts its users. Each acquire needs a matching release; the last one cancels pending input and
 * returns the offset to zero.
 */
#include "core/ui/qml_types/glass_motion.h"

#include <QQmlEngine>

namespace quillora {

namespace {
constexpr char kEngineProperty[] = "_quillora_glass_motion";
}

GlassMotion::GlassMotion(QObject *parent) : QObject(parent) {}

GlassMotion *GlassMotion::forEngine(QQmlEngine &engine)
{
    if (auto *existing = engine.property(kEngineProperty).value<GlassMotion *>())
        return existing;
    auto *motion = new GlassMotion(&engine);
    // The engine deletes it as its QObject parent, so the JavaScript collector must not.
    QJSEngine::setObjectOwnership(motion, QJSEngine::CppOwnership);
    engine.setProperty(kEngineProperty, QVariant::fromValue(motion));
    return motion;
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
    // A slot of usersChanged may have acquired again; the motion then stays as it is.
    if (m_users > 0)
        return;
    if (m_cancelInput) {
        // Emptied before the call, so a callback that re-enters release cannot run twice.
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
