// The rail's sections for `--open`: each selects its section through the home's model, as a
// click on the rail does.

#include "app/open/open_target.h"

#include "features/home/presentation/home_view_model.h"

#include <QPointer>

namespace quillora {

namespace {

// Selecting and checking are separate steps: the section is set at once, and the returned check
// compares the home's current section with the one asked for, so it turns false again if another
// is selected meanwhile.
OpenResult openSection(OpenTargetContext &context, RailItem section)
{
    context.home.selectSection(section);
    // The check outlives this call, so it holds the home weakly and answers false once the home is
    // gone.
    return OpenResult::showing([home = QPointer(&context.home), section] {
        return home && home->section() == section;
    });
}

} // namespace

} // namespace quillora

QUILLORA_OPEN_TARGET(settingsTarget, {
    .name = QStringLiteral("settings"),
    .argument = {},
    .description = QStringLiteral("the settings section"),
    .open = [](quillora::OpenTargetContext &context) {
        return quillora::openSection(context, quillora::RailItem::settings);
    },
})

QUILLORA_OPEN_TARGET(threadsTarget, {
    .name = QStringLiteral("threads"),
    .argument = {},
    .description = QStringLiteral("the threads section"),
    .open = [](quillora::OpenTargetContext &context) {
        return quillora::openSection(context, quillora::RailItem::threads);
    },
})

QUILLORA_OPEN_TARGET(callsTarget, {
    .name = QStringLiteral("calls"),
    .argument = {},
    .description = QStringLiteral("the calls section (gazebos)"),
    .open = [](quillora::OpenTargetContext &context) {
        return quillora::openSection(context, quillora::RailItem::calls);
    },
})
