#pragma once
// A camera for tests of the camera sheet: each `open` takes the next scripted session (or waits
// until the test answers it), each stream counts its frames and stops, and a stream can show a
// generated picture in the sheet's video sink.

#include "core/async/completer.h"
#include "features/attachments/data/camera_session.h"
#include "features/attachments/presentation/camera_preview.h"

#include <QImage>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <cstring>
#include <deque>
#include <stdexcept>

namespace quillora::test {

class ScriptedStream final : public CameraStream {
public:
    explicit ScriptedStream(QImage picture = {}) : m_picture(std::move(picture)) {}

    bool hasVideo() const override { return !stopped; }
    void setVideoSink(QVideoSink *sink) override
    {
        m_sink = sink;
        showPicture();
    }
    QCoro::Task<QByteArray> captureFrame() override
    {
        ++captures;
        if (holdCaptures) {
            auto future = m_frame.future();
            co_return co_await future;
        }
        if (failCaptures)
            throw std::runtime_error("no frame");
        co_return frameBytes;
    }
    void stop() override
    {
        stopped = true;
        m_sink = nullptr;
    }

    // Answers a held capture.
    void answerCapture(QByteArray bytes) { m_frame.complete(std::move(bytes)); }
    QVideoSink *sink() const { return m_sink; }

    // Draws the picture into the sink, as a running camera would.
    void showPicture()
    {
        if (!m_sink || m_picture.isNull())
            return;
        const QImage rgba = m_picture.convertToFormat(QImage::Format_RGBA8888);
        QVideoFrame frame(QVideoFrameFormat(rgba.size(), QVideoFrameFormat::Format_RGBA8888));
        if (!frame.map(QVideoFrame::WriteOnly))
            return;
        for (int y = 0; y < rgba.height(); ++y)
            std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), rgba.constScanLine(y),
                        size_t(rgba.width()) * 4);
        frame.unmap();
        m_sink->setVideoFrame(frame);
    }

    bool stopped = false;
    int captures = 0;
    bool holdCaptures = false;
    bool failCaptures = false;
    QByteArray frameBytes = QByteArray("frame-bytes");

private:
    QImage m_picture;
    QPointer<QVideoSink> m_sink;
    Completer<QByteArray> m_frame;
};

class ScriptedCamera final : public CameraPort {
public:
    // The next open gives this session.
    void answer(CameraSession session) { m_script.push_back(std::move(session)); }
    // The next open gives a stream (kept in `streams`).
    std::shared_ptr<ScriptedStream> answerStream(bool canSwitch = false, QImage picture = {})
    {
        auto stream = std::make_shared<ScriptedStream>(std::move(picture));
        answer({stream, std::nullopt, canSwitch});
        return stream;
    }
    void answerRefusal(CameraRefusal refusal) { answer({nullptr, refusal, false}); }
    // Opens without a script wait until `release` answers them.
    void hold() { m_holding = true; }
    void release(CameraSession session)
    {
        if (m_held.empty())
            throw std::logic_error("no open is waiting");
        auto waiting = std::move(m_held.front());
        m_held.pop_front();
        waiting.complete(std::move(session));
    }
    int waiting() const { return int(m_held.size()); }

    QCoro::Task<CameraSession> open(CameraFacing facing) override
    {
        opens.append(facing);
        if (!m_script.empty()) {
            CameraSession session = m_script.front();
            m_script.pop_front();
            co_return session;
        }
        if (!m_holding)
            co_return CameraSession{nullptr, CameraRefusal::missing, false};
        Completer<CameraSession> held;
        auto future = held.future();
        m_held.push_back(std::move(held));
        co_return co_await future;
    }

    QList<CameraFacing> opens;

private:
    std::deque<CameraSession> m_script;
    std::deque<Completer<CameraSession>> m_held;
    bool m_holding = false;
};

// A preview whose preparation can fail.
class ScriptedPreview final : public CameraPreview {
public:
    explicit ScriptedPreview(bool fails = false) : m_fails(fails) {}
    QCoro::Task<> initialize() override
    {
        if (m_fails)
            throw std::runtime_error("no renderer");
        co_return;
    }
    void dispose() override
    {
        ++disposals;
        CameraPreview::dispose();
    }
    int disposals = 0;

private:
    bool m_fails;
};

} // namespace quillora::test
