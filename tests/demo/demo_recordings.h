#pragma once
// The demo's gazebo recordings: "Планёрка" has three (a ready one with speech, a transcript and
// a ready summary; one still being processed with a pending summary; an expired one) and the
// group gazebo of "Команда" two. The replay address of the ready one is the demo server's own
// plain-http address, which the client refuses (it plays only https), so its play button ends
// on "Не удалось загрузить запись".

#include "demo_workspace.h"

namespace quillora::test {

void seedDemoRecordings(DemoWorkspace &demo, const QString &firstGazeboId,
                        const QString &groupGazeboId);
// The session id of "Планёрка"'s ready recording, which the summary notice of the chat of every
// message kind opens.
QString demoReadyRecordingSession();

} // namespace quillora::test
