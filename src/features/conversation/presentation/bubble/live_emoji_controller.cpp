/*
 * Keeps the playback state of one emoji delegate, driven by calls from the view. Binding a message
 * resets playback, geometry reports decide visibility and ask about a fresh arrival, and the load
 * report starts a pending autoplay or parks the animation. Geometry and loading may come in either
 * order, because autoplay waits for both. Changes to what the view reads are announced through one
 * shared signal.
 */
#include "features/conversation/presentation/bubble/live_emoji_controller.h"

#include <algorithm>

namespace quillora {

LiveEmojiController::LiveEmojiController(std::shared_ptr<QSet<QString>> asked,
                                         FreshArrival takeFreshArrival, QObject *parent)
    : QObject(parent), m_asked(std::move(asked)), m_takeFreshArrival(std::move(takeFreshArrival))
{
}

void LiveEmojiController::showMessage(const QString &messageId, const QString &asset)
{
    show(messageId, asset.isEmpty() ? std::nullopt : std::optional<QString>(asset));
}

void LiveEmojiController::show(const QString &messageId, const std::optional<QString> &asset)
{
    if (messageId != m_messageId) {
        // Another message in a recycled delegate: nothing of the previous one carries over.
        m_messageId = messageId;
        // The load flags are cleared only for a new message or asset; the same pair shown again
        // keeps its loaded animation and can still be tapped.
        m_loaded = false;
        m_failed = false;
        m_visible = false;
    } else if (asset != m_asset) {
        m_loaded = false;
        m_failed = false;
    }
    m_asset = asset;
    m_playing = false;
    m_atLastFrame = false;
    m_autoplayPending = false;
    emit changed();
}

void LiveEmojiController::setAnimationsOff(bool off)
{
    if (off == m_animationsOff)
        return;
    m_animationsOff = off;
    if (off) {
        m_playing = false;
        m_autoplayPending = false;
    }
    emit changed();
}

void LiveEmojiController::geometry(bool laidOut, double top, double bottom, double viewportTop,
                                   double viewportBottom)
{
    m_visible = laidOut && bottom >= viewportTop - 1 && top <= viewportBottom + 1;
    if (m_playing && !m_visible) {
        m_playing = false;
        parkOnLastFrame();
    }
    if (!m_asset || m_messageId.isEmpty() || m_asked->contains(m_messageId) || !m_visible)
        return;
    // The id is recorded even with animations off, so switching them on later does not autoplay a
    // message that was already seen.
    m_asked->insert(m_messageId);
    const bool fresh = m_takeFreshArrival ? m_takeFreshArrival(m_messageId) : false;
    if (!m_animationsOff) {
        // If the file has not loaded yet, the flag stays set and loaded() tries again.
        m_autoplayPending = fresh;
        if (fresh)
            tryAutoplay();
    }
}

void LiveEmojiController::loaded()
{
    // Must be set before tryAutoplay(), which returns at once while it is false.
    m_loaded = true;
    if (m_autoplayPending)
        tryAutoplay();
    else if (!m_playing)
        parkOnLastFrame();
    emit changed();
}

void LiveEmojiController::loadFailed()
{
    m_failed = true;
    m_playing = false;
    m_autoplayPending = false;
    emit changed();
}

void LiveEmojiController::finished()
{
    // An end reported after playback was stopped by scrolling or by a new message is ignored.
    if (!m_playing)
        return;
    m_playing = false;
    parkOnLastFrame();
}

void LiveEmojiController::tap()
{
    if (m_asset && !m_animationsOff && m_loaded && !m_failed)
        playFromStart();
}

void LiveEmojiController::tryAutoplay()
{
    if (!m_autoplayPending || !m_loaded)
        return;
    // The chance is used up even when the emoji has left the viewport by now; it then parks
    // instead of playing on its return.
    m_autoplayPending = false;
    if (m_visible)
        playFromStart();
    else
        parkOnLastFrame();
}

void LiveEmojiController::playFromStart()
{
    m_playing = true;
    m_atLastFrame = false;
    emit changed();
}

void LiveEmojiController::parkOnLastFrame()
{
    m_atLastFrame = true;
    emit changed();
}

} // namespace quillora

#include "moc_live_emoji_controller.cpp"
