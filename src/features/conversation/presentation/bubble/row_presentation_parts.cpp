#include "features/conversation/presentation/bubble/row_presentation_parts.h"

#include <QMetaProperty>

namespace quillora {

void showValues(QObject *object, const QVariantMap &values,
                const std::function<bool(const QMetaProperty &)> &only)
{
    const QMetaObject *type = object->metaObject();
    for (int i = type->propertyOffset(); i < type->propertyCount(); ++i) {
        const QMetaProperty property = type->property(i);
        if (only && !only(property))
            continue;
        const auto found = values.constFind(QLatin1String(property.name()));
        // An empty variant resets the property, or gives it its type's default value.
        property.write(object, found == values.cend() ? QVariant() : *found);
    }
}

} // namespace quillora

#include "moc_row_presentation_parts.cpp"
