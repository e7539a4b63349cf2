/*
 * Judges the title sheet's input afresh on each call: readiness is decided from the text as typed,
 * and trimming happens only in the answer.
 */
#include "features/conversation/presentation/qml_types/thread_title_form.h"

#include "core/util/trim_unicode.h"
#include "features/conversation/presentation/threads/thread_title.h"

namespace quillora {

bool ThreadTitleForm::ready() const
{
    return threadTitleReady(m_mustChange, m_initial, m_text);
}

int ThreadTitleForm::limit() const
{
    return kThreadTitleLimit;
}

QString ThreadTitleForm::answer() const
{
    return trimUnicode(m_text);
}

} // namespace quillora

#include "moc_thread_title_form.cpp"
