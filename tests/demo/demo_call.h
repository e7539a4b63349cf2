#pragma once
// The demo's call: the loopback media server, the fake server's join tickets naming it, and a
// gazebo "Планёрка" where Борис Иванов sits as a headless participant of the media server,
// speaking a generated voice in turns (speaking, then silent), so a call in the demo has
// someone to hear and a speaking tile.

#include "demo_workspace.h"

#include <memory>

namespace quillora::test {

class TestMediaServer;

// Starts the media server and seeds the gazebo; null when the media server did not start (the
// demo then runs without calls).
std::unique_ptr<TestMediaServer> startDemoCall(DemoWorkspace &demo);

} // namespace quillora::test
