/*
 * Holds a reference to an uploads client and hands out its address, or null for a null scope.
 */
#include "features/attachments/presentation/uploads_scope.h"

namespace quillora {

UploadsScope::UploadsScope(UploadsApi &uploads, QObject *parent)
    : QObject(parent), m_uploads(uploads)
{
}

UploadsApi *UploadsScope::maybeOf(const UploadsScope *scope)
{
    return scope ? &scope->uploads() : nullptr;
}

} // namespace quillora

#include "moc_uploads_scope.cpp"
