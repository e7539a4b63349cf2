/*
 * Registers the composer's models with QML through empty wrapper structs, so the model classes
 * need no QML macros of their own. The full headers are included because the registration needs
 * complete types. All but SnippetComposerModel refuse creation from QML, which can still use the
 * instances that C++ hands it.
 */
#pragma once
// The composer's models as QML sees them: made by the conversation, never from QML.

#include "features/conversation/presentation/composer/conversation_composer.h"
#include "features/conversation/presentation/composer/link_preview_draft.h"
#include "features/conversation/presentation/composer/mention_draft.h"
#include "features/conversation/presentation/composer/message_composer_model.h"
#include "features/conversation/presentation/composer/snippet_composer_model.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace quillora {

struct ConversationComposerForeign {
    // The QML macros leave class information that moc reads only in a type marked Q_GADGET or
    // Q_OBJECT.
    Q_GADGET
    QML_FOREIGN(quillora::ConversationComposer)
    QML_NAMED_ELEMENT(ConversationComposer)
    QML_UNCREATABLE("made by the conversation")
};

struct MessageComposerModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::MessageComposerModel)
    QML_NAMED_ELEMENT(MessageComposerModel)
    QML_UNCREATABLE("made by the conversation")
};

struct MentionDraftForeign {
    Q_GADGET
    QML_FOREIGN(quillora::MentionDraft)
    QML_NAMED_ELEMENT(MentionDraft)
    QML_UNCREATABLE("made by the home or an editor")
};

struct LinkPreviewDraftForeign {
    Q_GADGET
    QML_FOREIGN(quillora::LinkPreviewDraft)
    QML_NAMED_ELEMENT(LinkPreviewDraft)
    QML_UNCREATABLE("made by the conversation")
};

// The snippet dialog makes its own.
struct SnippetComposerModelForeign {
    // Without QML_UNCREATABLE, QML can declare this type itself, so the model must stay
    // default-constructible.
    Q_GADGET
    QML_FOREIGN(quillora::SnippetComposerModel)
    QML_NAMED_ELEMENT(SnippetComposerModel)
};

} // namespace quillora
