/*
 * Derives a candidate's initials by giving the shared initialsOf its own set of separators, so
 * "anna.lee" counts as two pieces and yields "AL".
 */
#include "features/messages/domain/mention_candidate.h"

#include "core/util/initials.h"
#include "core/util/trim_unicode.h"

namespace quillora {

namespace {

bool separatesInitials(char32_t c)
{
    return isUnicodeWhiteSpace(c) || c == U'@' || c == U'.' || c == U'_' || c == U'-';
}

} // namespace

QString MentionCandidate::initials() const
{
    return initialsOf(title, separatesInitials, QStringLiteral("@"));
}

} // namespace quillora
