#pragma once
// The open-chat pane drawn over the real root on the loopback server, in both themes, with the
// helpers every conversation picture uses: shoot a chat, find its conversation, wait for its
// timeline. The pictures go to build/screenshots/.

#include "conversation_fixture.h"

#include "app/app_scope.h"
#include "features/attachments/data/attachment_saver.h"
#include "features/attachments/data/attachment_clipboard.h"
#include "features/attachments/data/attachment_staging_folder.h"
#include "features/attachments/presentation/attachment_image_provider.h"
#include "features/attachments/presentation/attachments_scope.h"
#include "features/attachments/presentation/qml_types/attachment_views.h"
#include "kit_render_support.h"
#include "render_harness.h"
#include "ui/kit/qml_types/app_theme.h"

#include <QQuickItem>

namespace quillora::test {

inline const QString kConversationPane =
    QStringLiteral("qrc:/Quillora/features/home/presentation/OpenChatPane.qml");

inline Instant utc(const char *text)
{
    return *parseIso8601(QString::fromLatin1(text));
}

struct ConversationRenderFixture : ConversationFixture {
    RenderHarness harness;
    // The window's attachment services, as the program hands them to its engine: message
    // pictures, album tiles and file rows download through them (without them every picture
    // would say "Файл недоступен").
    std::unique_ptr<AttachmentSaver> saver = createAttachmentSaver(h.paths, h.clock);
    AttachmentStagingFolder clipboardCopies{
        PlatformAttachmentClipboard::folderIn(*h.paths.temporary()), h.clock};
    PlatformAttachmentClipboard clipboard{&clipboardCopies};
    AttachmentsScope attachments{h.app->attachments(), *saver, clipboard,
                                 [this] { return h.app->sessionToken(); }};

    ConversationRenderFixture()
    {
        installAttachmentImages(harness.engine(), &attachments);
        AttachmentViews::forEngine(harness.engine())->setScope(&attachments);
    }
    ~ConversationRenderFixture() override
    {
        AttachmentViews::forEngine(harness.engine())->setScope(nullptr);
        installAttachmentImages(harness.engine(), nullptr);
        if (pane)
            pane->dispose();
        pane.reset();
        home.reset();
        drainEventLoop();
    }

    void shoot(const QString &name, QSize size, const QString &chatId, bool compact,
               const std::function<void(QQuickItem &)> &prepare = {},
               const std::function<void(QQuickItem &)> &inspect = {})
    {
        for (const Themed &theme : kThemes) {
            SCOPED_TRACE(theme.name);
            AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
            const RenderResult result = harness.render(
                kConversationPane,
                {.size = size,
                 .initialProperties = {{QStringLiteral("home"),
                                        QVariant::fromValue<QObject *>(home.get())},
                                       {QStringLiteral("chatId"), chatId},
                                       {QStringLiteral("hasBack"), compact}},
                 .screenshotName = QStringLiteral("%1-%2.png").arg(name, QLatin1String(theme.name)),
                 .prepare = prepare,
                 .inspect = inspect});
            ASSERT_TRUE(result.ok()) << result.report().toStdString();
        }
    }
    // The pane's conversation once its timeline shows what it will show.
    static ConversationViewModel *conversationOf(QQuickItem &root)
    {
        auto *chat = qvariant_cast<OpenChatViewModel *>(root.property("chat"));
        return chat ? chat->conversation() : nullptr;
    }
    static void waitFor(QQuickItem &root, const QString &state)
    {
        ASSERT_TRUE(runUntil([&] {
            ConversationViewModel *c = conversationOf(root);
            return c && c->timelineState() == state;
        }));
        drainEventLoop();
    }
};

} // namespace quillora::test
