/*
 * Carries one replaceable catalogue and relays its change signal as the scope's own, so a reader
 * connected to the scope need not reconnect when the catalogue is swapped.
 */
#include "features/conversation/presentation/reaction_catalogue_scope.h"

#include "features/messages/domain/reaction_catalogue.h"

namespace quillora {

ReactionCatalogueScope::ReactionCatalogueScope(ReactionCatalogue *catalogue, QObject *parent)
    : QObject(parent), m_catalogue(catalogue)
{
    follow();
}

void ReactionCatalogueScope::replace(ReactionCatalogue *catalogue)
{
    if (catalogue == m_catalogue)
        return;
    m_catalogue = catalogue;
    follow();
    emit changed();
}

void ReactionCatalogueScope::follow()
{
    // The old subscription goes before the null check, so a scope left without a catalogue does
    // not keep following the previous one.
    m_subscription.clear();
    if (m_catalogue)
        m_subscription += connect(m_catalogue.data(), &ReactionCatalogue::changed, this,
                                  &ReactionCatalogueScope::changed);
}

ReactionCatalogue *ReactionCatalogueScope::maybeOf(const ReactionCatalogueScope *scope)
{
    return scope ? scope->catalogue() : nullptr;
}

} // namespace quillora

#include "moc_reaction_catalogue_scope.cpp"
