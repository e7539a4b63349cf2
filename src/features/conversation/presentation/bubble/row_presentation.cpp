#include "features/conversation/presentation/bubble/row_presentation.h"

namespace quillora {

namespace {

bool isSelector(const char *name)
{
    return qstrcmp(name, "body") == 0 || qstrcmp(name, "chrome") == 0
           || qstrcmp(name, "placement") == 0;
}

// Sets the top level's writable properties from `presentation`: the selectors, or the rest.
void showTop(QObject *object, const QVariantMap &presentation, bool selectors)
{
    showValues(object, presentation, [selectors](const QMetaProperty &property) {
        return property.isWritable() && isSelector(property.name()) == selectors;
    });
}

QVariantMap part(const QVariantMap &presentation, const char *name)
{
    return presentation.value(QLatin1String(name)).toMap();
}

} // namespace

RowPresentation::RowPresentation(QObject *parent)
    : QObject(parent),
      m_style(new RowPresentationStyle(this)),
      m_header(new RowPresentationHeader(this)),
      m_meta(new RowPresentationMeta(this)),
      m_values(new RowPresentationValues(this))
{
}

void RowPresentation::show(const QVariantMap &presentation)
{
    // A map that draws no bubble (a notice's card, none) drops the components first, before
    // the values they read go.
    const bool bubble = presentation.contains(QStringLiteral("body"));
    if (!bubble)
        showTop(this, presentation, true);
    m_style->show(part(presentation, "style"));
    m_header->show(part(presentation, "header"));
    m_meta->show(part(presentation, "meta"));
    m_values->show(part(presentation, "values"));
    showTop(this, presentation, false);
    if (bubble)
        showTop(this, presentation, true);
}

} // namespace quillora

#include "moc_row_presentation.cpp"
