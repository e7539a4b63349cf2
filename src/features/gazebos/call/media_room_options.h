#pragma once
// The settings a media client room is made with: default capture settings of the camera, the
// screen share and the microphone, and how tracks are published. The client keeps them on the
// room; switching the audio input changes `defaultAudioCapture.deviceId`, and the next
// microphone track is created from the current defaults.

#include <QString>

#include <optional>

namespace quillora {

struct CameraCaptureOptions {
    int width = 0;
    int height = 0;
    int frameRate = 0;
    int maxBitrate = 0; // bit/s
    bool frontCamera = false;
    bool operator==(const CameraCaptureOptions &) const = default;
};

struct ScreenShareCaptureOptions {
    int width = 0;
    int height = 0;
    int frameRate = 0;
    int maxBitrate = 0; // bit/s
    int maxFrameRate = 0;
    // The capture source picked by the person; none: the client's default source.
    std::optional<QString> sourceId;
    bool operator==(const ScreenShareCaptureOptions &) const = default;
};

struct AudioCaptureOptions {
    bool echoCancellation = false;
    bool noiseSuppression = false;
    bool voiceIsolation = false; // follows noise suppression
    bool autoGainControl = false;
    bool highPassFilter = false;
    bool typingNoiseDetection = false;
    // The client's audio processing modes left to the client (all four of them).
    bool automaticProcessingModes = false;
    std::optional<QString> deviceId; // none: the selected (or default) input
    bool operator==(const AudioCaptureOptions &) const = default;
};

struct VideoPublishOptions {
    QString codec;
    bool simulcast = false;
    bool backupCodecEnabled = false;
    QString backupCodec;
    bool backupCodecSimulcast = false;
    bool operator==(const VideoPublishOptions &) const = default;
};

struct AudioPublishOptions {
    bool dtx = false;
    bool red = false;
    bool preConnectBuffer = false;
    bool operator==(const AudioPublishOptions &) const = default;
};

struct MediaRoomOptions {
    CameraCaptureOptions defaultCamera;
    ScreenShareCaptureOptions defaultScreenShare;
    AudioCaptureOptions defaultAudioCapture;
    VideoPublishOptions videoPublish;
    AudioPublishOptions audioPublish;
    bool adaptiveStream = false;
    bool dynacast = false;
    bool operator==(const MediaRoomOptions &) const = default;
};

} // namespace quillora
