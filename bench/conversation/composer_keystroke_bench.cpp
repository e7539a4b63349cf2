// One keystroke in the composer: a 2,000-character draft holding 50 mentions and a link, and
// the work that a typed character sets off in the composer's own objects (the mentions moved,
// the query looked for, the link preview evaluated, the strip's button and typing signal).
// Goal: under 0.5 ms per keystroke.

#include "core/util/text_editing_model.h"
#include "fake_clock.h"
#include "features/conversation/presentation/composer/link_preview_draft.h"
#include "features/conversation/presentation/composer/mention_draft.h"
#include "features/conversation/presentation/composer/message_composer_model.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace quillora;

namespace {

void BM_ComposerKeystroke(benchmark::State &state)
{
    FakeClock clock;
    TextEditingModel text;
    QString draft = QStringLiteral("см. https://quillora.example/release ");
    QList<DraftMention> mentions;
    for (int i = 0; i < 50; ++i) {
        const int start = static_cast<int>(draft.size());
        draft += QStringLiteral("@Борис ");
        mentions.append({QStringLiteral("u%1").arg(i), start, start + 6, QStringLiteral("Борис")});
        draft += QStringLiteral("пишет про выпуск ");
    }
    while (draft.size() < 2000)
        draft += QStringLiteral("и ещё немного текста ");
    text.setText(draft);
    MentionDraft mentionDraft(text, mentions);
    LinkPreviewDraft preview(
        text,
        [](QUrl) -> QCoro::Task<std::optional<LinkPreviewMetadata>> { co_return std::nullopt; },
        clock);
    int typing = 0;
    MessageComposerHooks hooks;
    hooks.onTyping = [&typing] { ++typing; };
    MessageComposerModel::Config config;
    config.controller = &text;
    config.mentionDraft = &mentionDraft;
    config.linkPreview = &preview;
    MessageComposerModel composer(std::move(config), std::move(hooks));

    // Typing in the middle of the text, then deleting the character again.
    const int at = static_cast<int>(draft.size() / 2);
    bool typed = false;
    for (auto _ : state) {
        const QString next = typed ? draft : draft.left(at) + QStringLiteral("ы") + draft.mid(at);
        const int caret = typed ? at : at + 1;
        text.setValue(next, caret, caret);
        typed = !typed;
        benchmark::DoNotOptimize(mentionDraft.mentions().size());
    }
    state.counters["goal_ms"] = 0.5;
    state.counters["mentions_kept"] = static_cast<double>(mentionDraft.mentions().size());
}
BENCHMARK(BM_ComposerKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
