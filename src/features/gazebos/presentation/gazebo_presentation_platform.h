#pragma once
// Which platform's texts the call screens pick (the microphone permission notice). The client
// runs as the Windows application everywhere, the development build on Linux included, so the
// texts a person reads are the same on every build.

namespace quillora {

// `linuxDesktop` is the platform "linux": the bare word is a predefined macro of GNU dialects.
enum class GazeboTargetPlatform { android, fuchsia, iOS, linuxDesktop, macOS, windows };

struct GazeboPresentationPlatform {
    bool isWeb = false;
    GazeboTargetPlatform platform = GazeboTargetPlatform::windows;

    static constexpr GazeboPresentationPlatform current()
    {
        return GazeboPresentationPlatform{false, GazeboTargetPlatform::windows};
    }

    bool operator==(const GazeboPresentationPlatform &) const = default;
};

} // namespace quillora
