/*
 * Wraps each shadow in a QVariant, in the given order, so QML can walk them as a list.
 */
#include "ui/theme/paint_values.h"

namespace quillora {

QVariantList BoxShadow::toVariantList(const QList<BoxShadow> &shadows)
{
    QVariantList list;
    list.reserve(shadows.size());
    for (const BoxShadow &shadow : shadows)
        list.append(QVariant::fromValue(shadow));
    return list;
}

} // namespace quillora

#include "moc_paint_values.cpp"
