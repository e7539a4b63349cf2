#pragma once
// Opens the gazebo editor for a gazebo, or for a new one: a modal dialog when the window is 600
// points wide or more (or its width is no number), otherwise a page on the page stack. Completes
// when the editor has closed.

#include "features/gazebos/domain/gazebo.h"

#include <QCoroTask>
#include <QUrl>

#include <optional>

namespace quillora {

class GazeboStore;
class Overlays;
class PageStack;

QUrl gazeboEditorSource();
QUrl gazeboEditorPageSource();

QCoro::Task<> openGazeboEditor(Overlays &overlays, PageStack &pages, GazeboStore &store,
                               double windowWidth, std::optional<Gazebo> gazebo = std::nullopt);

} // namespace quillora
