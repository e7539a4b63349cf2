/*
 * Answers idle-time queries and avatar uploads from values and scripts that a test sets.
 */
#include "fake_presence_sources.h"

namespace quillora::test {

FakeSystemIdleSource::FakeSystemIdleSource()
{
    // Reads the member at each query, so a new value counts from the next one.
    script.answerAlways([this] { return idle; });
}

QCoro::Task<std::optional<Duration>> FakeSystemIdleSource::idleTime()
{
    return script.next();
}

QCoro::Task<std::optional<AvatarUpload>> FakeAvatarUploader::pickAndUpload(Frame frame,
                                                                           Progress onProgress)
{
    ++m_calls;
    progress = std::move(onProgress);
    const std::optional<PickedFile> picked = picks;
    co_await nextEventLoopTurn();
    if (!picked)
        co_return std::nullopt;
    // When framing gives no file, the call ends here and the upload script keeps its next answer.
    const std::optional<PickedFile> framedFile = co_await frame(*picked);
    if (!framedFile)
        co_return std::nullopt;
    framed.append(*framedFile);
    AvatarUpload upload = co_await onUpload.next();
    co_return upload;
}

} // namespace quillora::test
