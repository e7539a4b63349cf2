/*
 * Makes the editor's model, hands it to a QML view as the `model` property and waits for that view
 * to finish. One decision by the window's width sets both the kind of view and the model's
 * `fullPage`. The coroutine owns the model, so it outlasts the wait on either path.
 */
#include "features/gazebos/screens/gazebo_editor_opener.h"

#include "features/gazebos/screens/gazebo_editor_model.h"
#include "ui/kit/overlays.h"
#include "ui/kit/page_stack.h"

#include <memory>

namespace quillora {

QUrl gazeboEditorSource()
{
    return QUrl(QStringLiteral("qrc:/Quillora/features/gazebos/screens/GazeboEditor.qml"));
}

QUrl gazeboEditorPageSource()
{
    return QUrl(QStringLiteral("qrc:/Quillora/features/gazebos/screens/GazeboEditorPage.qml"));
}

QCoro::Task<> openGazeboEditor(Overlays &overlays, PageStack &pages, GazeboStore &store,
                               double windowWidth, std::optional<Gazebo> gazebo)
{
    const bool dialog = GazeboEditorModel::opensAsDialog(windowWidth);
    // Deleted later, not here: the view may still read it while it goes.
    std::unique_ptr<GazeboEditorModel, void (*)(GazeboEditorModel *)> model(
        new GazeboEditorModel(store, std::move(gazebo), !dialog),
        [](GazeboEditorModel *editor) {
            // A save may still be running here; `dispose` makes it end without a signal if it
            // resumes before the deletion.
            editor->dispose();
            editor->deleteLater();
        });
    const QVariantMap properties{
        {QStringLiteral("model"), QVariant::fromValue<QObject *>(model.get())}};
    if (dialog) {
        ModalRequest request;
        request.source = gazeboEditorSource();
        request.properties = properties;
        co_await overlays.open(std::move(request));
        co_return;
    }
    // The page goes when the editor closes (a save, or its back button).
    PageStack *stack = &pages;
    // Only the page path connects `closed` here. The model is also the context object, so the
    // connection ends with it.
    QObject::connect(model.get(), &GazeboEditorModel::closed, model.get(),
                     [stack] { stack->pop(); });
    PageRequest request;
    request.source = gazeboEditorPageSource();
    request.properties = properties;
    request.key = QStringLiteral("gazebo-editor-page");
    // A push that fails with this exception ends the opening quietly, and the model is released as
    // after a normal close.
    try {
        co_await pages.push(std::move(request));
    } catch (const PageStackException &) {
    }
}

} // namespace quillora
