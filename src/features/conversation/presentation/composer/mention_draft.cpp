/*
 * Tracks which ranges of a text field are mentions while the field is edited, and finds the "@"
 * query at the caret. Each change of the field runs onChanged, which first moves the mentions with
 * shifted and then looks for a query with queryAt. A pick writes the field itself, so it blocks
 * onChanged meanwhile and updates mentions, last text and query by hand. The ranges are only right
 * for m_lastText, so the two must change together; spansForSend checks them against the text once
 * more.
 */
#include "features/conversation/presentation/composer/mention_draft.h"

#include "core/util/text_editing_model.h"
#include "core/util/trim_unicode.h"

#include <algorithm>

namespace quillora {

namespace {

// The "@" must follow a blank or an opening bracket, so the one in "a@b" opens nothing.
bool opensQueryAfter(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\t' || u == u'\n' || u == u' ' || u == u'(' || u == u'[' || u == u'{';
}

// Leading white space, counted as the shared trim counts it.
int leadingBlanks(const QString &text)
{
    // The trimmed view points into the text itself, so the distance between the two starts is the
    // number of blanks cut: 2 for "  hi".
    const QStringView trimmed = trimUnicode(QStringView(text));
    if (trimmed.isEmpty())
        return static_cast<int>(text.size());
    return static_cast<int>(trimmed.data() - text.constData());
}

} // namespace

// The given mentions must be offsets into the text the field holds now, as later changes are
// measured from it.
MentionDraft::MentionDraft(TextEditingModel &controller, QList<DraftMention> mentions,
                           QObject *parent)
    : QObject(parent), m_controller(&controller), m_lastText(controller.text()),
      m_mentions(std::move(mentions))
{
    connect(&controller, &TextEditingModel::changed, this, &MentionDraft::onChanged);
}

MentionDraft::~MentionDraft()
{
    dispose();
}

void MentionDraft::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
}

void MentionDraft::onChanged()
{
    if (m_applying || m_disposed || !m_controller)
        return;
    const QString &text = m_controller->text();
    // The mentions are moved before the query is sought, because queryAt compares their starts
    // with offsets in the new text.
    if (text != m_lastText) {
        m_mentions = shifted(m_mentions, m_lastText, text);
        m_lastText = text;
    }
    auto next = queryAt(text, m_controller->selectionStart(), m_controller->selectionEnd(),
                        m_mentions);
    if (next != m_query) {
        m_query = std::move(next);
        emit changed();
    }
}

// Treats the edit as one changed stretch between a common prefix and a common suffix. Putting "oh
// " before "hi @Ann" gives prefix 0, suffix 7 and delta 3, so the mention at 3 to 7 moves to 6 to
// 10.
QList<DraftMention> MentionDraft::shifted(const QList<DraftMention> &mentions,
                                          const QString &before, const QString &after)
{
    if (mentions.isEmpty())
        return mentions;
    const int beforeLength = static_cast<int>(before.size());
    const int afterLength = static_cast<int>(after.size());
    const int shorter = std::min(beforeLength, afterLength);
    int prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    // The suffix stops at shorter - prefix so the two never overlap: from "aa" to "aaa" the prefix
    // takes 2 and the suffix 0.
    int suffix = 0;
    while (suffix < shorter - prefix
           && before[beforeLength - 1 - suffix] == after[afterLength - 1 - suffix])
        ++suffix;
    const int delta = afterLength - beforeLength;
    QList<DraftMention> kept;
    kept.reserve(mentions.size());
    for (const DraftMention &mention : mentions) {
        // The end is exclusive, so typing right after a mention keeps it. Typing x inside "@Ann"
        // at offset 2 leaves prefix 2 and suffix 2, and the mention fits neither side.
        if (mention.end <= prefix) {
            kept.append(mention);
        } else if (mention.start >= beforeLength - suffix) {
            DraftMention moved = mention;
            moved.start += delta;
            moved.end += delta;
            kept.append(std::move(moved));
        }
        // otherwise it overlaps the change and is dropped
    }
    return kept;
}

// Walks back from the caret to the nearest "@" and lets that one decide. In "hi @an" with the
// caret at 6 it finds offset 3 and the query "an". Blanks do not end the walk, so a query may hold
// several words; a line break does.
std::optional<MentionQuery> MentionDraft::queryAt(const QString &text, int selectionStart,
                                                  int selectionEnd,
                                                  const QList<DraftMention> &mentions)
{
    const int length = static_cast<int>(text.size());
    const int caret = selectionEnd;
    if (selectionStart != selectionEnd || selectionStart < 0 || caret < 1 || caret > length)
        return std::nullopt;
    // The window counts the "@" itself, so a query is at most 100 units long.
    const int last = std::max(caret - kQueryWindow, 0);
    for (int i = caret - 1; i >= last; --i) {
        const QChar c = text[i];
        if (c == u'\n')
            return std::nullopt;
        if (c != u'@')
            continue;
        if (i > 0 && !opensQueryAfter(text[i - 1]))
            return std::nullopt;
        // An "@" that already starts a mention opens no query, so the caret can stand behind a
        // picked name.
        for (const DraftMention &mention : mentions) {
            if (mention.start == i)
                return std::nullopt;
        }
        return MentionQuery{i, text.mid(i + 1, caret - i - 1)};
    }
    return std::nullopt;
}

// Replaces the text from the "@" to the caret. Picking Ann in "hi @an" gives "hi @Ann ", delta 2
// and the caret at 8; the mention covers 3 to 7, without the blank.
void MentionDraft::pick(const QString &name, const QString &userId)
{
    if (m_disposed || !m_query || !m_controller)
        return;
    const QString normalised = trimUnicode(foldWhiteSpace(name));
    if (normalised.isEmpty())
        return;
    const QString inserted = QStringLiteral("@") + normalised + QStringLiteral(" ");
    const QString old = m_controller->text();
    const int start = m_query->start;
    // The selection's base: the caret, collapsed while a query is open.
    const int caret = std::clamp(m_controller->selectionStart(), start, int(old.size()));
    const QString next = old.left(start) + inserted + old.mid(caret);
    const int delta = static_cast<int>(next.size() - old.size());
    const int newCaret = start + static_cast<int>(inserted.size());
    {
        // setValue may bring onChanged back in before the mentions are updated; the flag stops it,
        // and the guard clears the flag on every way out of the block.
        m_applying = true;
        struct Reset {
            bool &flag;
            ~Reset() { flag = false; }
        } reset{m_applying};
        m_controller->setValue(next, newCaret, newCaret);
    }
    QList<DraftMention> moved;
    moved.reserve(m_mentions.size() + 1);
    for (const DraftMention &mention : std::as_const(m_mentions)) {
        DraftMention copy = mention;
        if (copy.start >= caret) {
            copy.start += delta;
            copy.end += delta;
        }
        moved.append(std::move(copy));
    }
    moved.append({userId, start, start + 1 + static_cast<int>(normalised.size()), normalised});
    // The new mention is appended last, so the sort puts it in its place. spansForSend stops at
    // its limit and thus keeps the earliest ones.
    std::stable_sort(moved.begin(), moved.end(),
                     [](const DraftMention &a, const DraftMention &b) { return a.start < b.start; });
    m_mentions = std::move(moved);
    // Without this the next change would be compared with the old text and the mentions moved a
    // second time.
    m_lastText = next;
    m_query.reset();
    emit changed();
}

void MentionDraft::dismissQuery()
{
    if (m_disposed || !m_query)
        return;
    m_query.reset();
    emit changed();
}

// The mentions go even after dispose, but changed is emitted only if a query was open.
void MentionDraft::clearMentions()
{
    m_mentions = {};
    if (m_disposed || !m_query)
        return;
    m_query.reset();
    emit changed();
}

// The offsets are taken as they are, so the matching text must be in the field first; setting it
// afterwards would shift or drop them.
void MentionDraft::restoreMentions(const QList<DraftMention> &mentions)
{
    if (mentions.isEmpty() && m_mentions.isEmpty())
        return;
    m_mentions = mentions;
    if (!m_disposed)
        emit changed();
}

QList<MentionSpan> MentionDraft::spansForSend() const
{
    QList<MentionSpan> spans;
    if (!m_controller)
        return spans;
    const QString &text = m_controller->text();
    const int lead = leadingBlanks(text);
    const QString trimmed = trimUnicode(text);
    const int length = static_cast<int>(trimmed.size());
    for (const DraftMention &mention : m_mentions) {
        if (spans.size() >= kMaxSpans)
            break;
        // In "  @Ann hi " the lead is 2, so the mention at 2 to 6 goes out as 0 to 4.
        const int s = mention.start - lead;
        const int e = mention.end - lead;
        if (s < 0 || e > length || e <= s)
            continue;
        // A range that no longer reads "@" and its name is left out and does not count towards the
        // limit.
        if (QStringView(trimmed).mid(s, e - s) != QString(QStringLiteral("@") + mention.displayName))
            continue;
        spans.append(MentionSpan{mention.userId, s, e, mention.displayName});
    }
    return spans;
}

// Offsets carry over unchanged, so they fit only a field holding the very text the spans were
// counted on.
QList<DraftMention> MentionDraft::seedFrom(const QList<MentionSpan> &spans)
{
    QList<DraftMention> mentions;
    mentions.reserve(spans.size());
    for (const MentionSpan &span : spans)
        mentions.append({span.userId, int(span.start), int(span.end), span.displayName});
    return mentions;
}

} // namespace quillora

#include "moc_mention_draft.cpp"
