// Pictures and the avatar editor for `--open`:
// - "photo:<title>" opens the chat with this title and then, once its timeline has loaded, the
//   first picture of it as a click on its bubble does: the album's gallery when the picture
//   belongs to an album of several, else the viewer. Shown once that picture's download ended.
// - "avatar-editor" opens the avatar editor over a picture drawn here (kept in the client's
//   private folder of files it made, and released when the editor closes). Shown once the
//   editor has read it.

#include "app/open/open_media.h"
#include "app/open/open_target.h"

#include "core/async/spawn.h"
#include "core/time/clock.h"
#include "features/attachments/data/attachment_staging_folder.h"
#include "features/attachments/presentation/attachments_scope.h"
#include "features/attachments/presentation/avatar_editor_view_model.h"
#include "features/attachments/presentation/photo_viewer_openers.h"
#include "features/attachments/presentation/photo_viewer_view_model.h"
#include "features/chats/domain/chat_list_item.h"
#include "features/home/presentation/home_view_model.h"
#include "features/messages/data/timeline_store.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextStream>

#include <chrono>
#include <memory>

namespace quillora {

namespace {

// The timeline's first page comes after the account's cache attached; both are bounded by the
// runner's own limit, this only stops polling a place that went away.
constexpr auto kTimelinePoll = std::chrono::milliseconds(50);
constexpr int kTimelinePolls = 600;

void say(const QString &why)
{
    QTextStream(stderr) << "--open: " << why << Qt::endl;
}

// The album key of an attachment message: its non-empty "groupId".
std::optional<QString> albumOf(const Message &message)
{
    return message.content.groupId();
}

bool isMedia(const Attachment &attachment)
{
    return attachment.isImage() || attachment.isVideo();
}

// The first picture of `messages` (oldest first) and the album it is drawn in: the adjacent
// pictures and videos of the same album key and sender, as the timeline groups them.
std::optional<std::pair<QList<Attachment>, Attachment>> firstPicture(const QList<Message> &messages)
{
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const std::optional<Attachment> picture = messages.at(i).content.attachment();
        if (!picture || !picture->isImage() || messages.at(i).isDeleted())
            continue;
        const std::optional<QString> key = albumOf(messages.at(i));
        if (!key)
            return std::pair{QList<Attachment>{*picture}, *picture};
        const auto sameAlbum = [&](qsizetype at) {
            const Message &other = messages.at(at);
            const std::optional<Attachment> item = other.content.attachment();
            return item && isMedia(*item) && albumOf(other) == key
                   && other.senderId == messages.at(i).senderId;
        };
        qsizetype first = i;
        while (first > 0 && sameAlbum(first - 1))
            --first;
        QList<Attachment> album;
        for (qsizetype at = first; at < messages.size() && sameAlbum(at); ++at)
            album.append(*messages.at(at).content.attachment());
        return std::pair{album, *picture};
    }
    return std::nullopt;
}

struct LayerState {
    QPointer<QObject> layer;
    bool asked = false;
};

// The picture the layer opened on: the viewer itself, or the gallery's first page.
PhotoViewerViewModel *startViewer(QObject *layer)
{
    if (auto *viewer = qobject_cast<PhotoViewerViewModel *>(layer))
        return viewer;
    auto *gallery = qobject_cast<PhotoGalleryModel *>(layer);
    if (!gallery || gallery->pages().isEmpty())
        return nullptr;
    const QVariantMap page = gallery->pages().at(gallery->start()).toMap();
    return qobject_cast<PhotoViewerViewModel *>(page.value(QStringLiteral("viewer")).value<QObject *>());
}

QCoro::Task<> openFirstPicture(QPointer<HomeViewModel> home, QString chatId, QString title,
                               Clock &clock, const OpenMedia *media,
                               std::shared_ptr<LayerState> state)
{
    for (int polls = 0; polls < kTimelinePolls; ++polls) {
        if (!home || home->selectedChatId() != chatId)
            co_return;
        const TimelineStore *timeline = home->openTimeline(chatId);
        if (timeline && timeline->phase() == TimelinePhase::Failed) {
            say(QStringLiteral("the timeline of \"%1\" failed to load").arg(title));
            co_return;
        }
        if (timeline && timeline->phase() == TimelinePhase::Ready) {
            const auto picture = firstPicture(timeline->messages());
            if (!picture) {
                say(QStringLiteral("no picture in \"%1\"").arg(title));
                co_return;
            }
            state->asked = true;
            media->openAlbum(picture->first, picture->second,
                             [state](QObject *layer) { state->layer = layer; });
            co_return;
        }
        co_await clock.sleep(kTimelinePoll);
    }
}

// The items of the drawn tree under `item` named `name` (overlay layers are items of the
// window without being its objects' children).
void collectNamed(QQuickItem *item, const QString &name, QList<QQuickItem *> &found)
{
    if (item->objectName() == name)
        found.append(item);
    for (QQuickItem *child : item->childItems())
        collectNamed(child, name, found);
}

// The viewer's picture drawn in the window, with its layer faded in.
bool pictureDrawn()
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        auto *quick = qobject_cast<QQuickWindow *>(window);
        if (!quick)
            continue;
        QList<QQuickItem *> pictures;
        collectNamed(quick->contentItem(), QStringLiteral("photo-viewer-picture"), pictures);
        for (const QQuickItem *picture : std::as_const(pictures)) {
            // Faded in: every item above it is opaque.
            bool opaque = true;
            for (const QQuickItem *item = picture; item; item = item->parentItem())
                opaque = opaque && item->opacity() >= 1;
            if (opaque && picture->isVisible() && picture->property("status").toInt() == 1)
                return true;
        }
    }
    return false;
}

OpenResult openPhoto(OpenTargetContext &context)
{
    if (!context.media || !context.media->openAlbum)
        return OpenResult::failed(QStringLiteral("pictures cannot be shown in this run"));
    QString error;
    const auto row = OpenTargets::chatTitled(context.chats, context.argument, &error);
    if (!row)
        return OpenResult::failed(error);
    context.home.selectChat(row->id);
    auto state = std::make_shared<LayerState>();
    spawn(openFirstPicture(QPointer(&context.home), row->id, row->title, context.clock,
                           context.media, state),
          "open the first picture");
    return OpenResult::showing([state] {
        const PhotoViewerViewModel *viewer = state->layer ? startViewer(state->layer) : nullptr;
        return viewer && !viewer->loading()
               && (!viewer->failure().isEmpty() || !viewer->hasBytes() || pictureDrawn());
    });
}

// Something a person could choose as a photograph of themselves: a sky, a sun and hills.
QByteArray drawnPortrait()
{
    QImage image(900, 600, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 600);
    sky.setColorAt(0, QColor(64, 110, 190));
    sky.setColorAt(1, QColor(240, 190, 150));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 236, 180));
    painter.drawEllipse(QPointF(450, 260), 110, 110);
    painter.setBrush(QColor(60, 110, 80));
    painter.drawEllipse(QPointF(200, 700), 420, 260);
    painter.setBrush(QColor(40, 90, 70));
    painter.drawEllipse(QPointF(720, 720), 420, 260);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

struct EditorState {
    QPointer<AvatarEditorViewModel> editor;
};

QCoro::Task<> editAvatar(Overlays *overlays, AttachmentStagingFolder *staging,
                         std::shared_ptr<EditorState> state)
{
    QString path;
    try {
        co_await staging->ensure();
        path = co_await staging->stash(drawnPortrait(), QStringLiteral(".png"));
    } catch (const std::exception &) {
        say(QStringLiteral("the avatar editor's picture could not be written"));
        co_return;
    }
    PickedFile file;
    file.name = QStringLiteral("Портрет.png");
    file.mimeType = QStringLiteral("image/png");
    file.locator = path;
    file.width = 900;
    file.height = 600;
    auto opened = [state](AvatarEditorViewModel &editor) { state->editor = &editor; };
    const std::optional<PickedFile> made =
        co_await showAvatarEditor(*overlays, file, staging, std::move(opened));
    co_await staging->release(path);
    if (made)
        co_await staging->release(made->locator);
}

OpenResult openAvatarEditor(OpenTargetContext &context)
{
    if (!context.overlays || !context.media || !context.media->staging)
        return OpenResult::failed(QStringLiteral("the avatar editor cannot be shown in this run"));
    auto state = std::make_shared<EditorState>();
    spawn(editAvatar(context.overlays, context.media->staging, state), "open the avatar editor");
    return OpenResult::showing([state] {
        return state->editor && state->editor->phaseValue() != AvatarEditorViewModel::Phase::loading;
    });
}

} // namespace

} // namespace quillora

QUILLORA_OPEN_TARGET(photoTarget, {
    .name = QStringLiteral("photo"),
    .argument = QStringLiteral("title"),
    .description = QStringLiteral("the chat with this title and its first picture in the viewer"),
    .open = quillora::openPhoto,
})

QUILLORA_OPEN_TARGET(avatarEditorTarget, {
    .name = QStringLiteral("avatar-editor"),
    .argument = {},
    .description = QStringLiteral("the avatar editor over a drawn picture"),
    .open = quillora::openAvatarEditor,
})
