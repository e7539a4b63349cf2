#pragma once
// The scope through which screens reach the reaction catalogue, which follows the server's
// configuration. It follows the catalogue it carries: `changed` is emitted when the catalogue
// changes and when the scope carries another catalogue (or none).

#include "core/async/subscriptions.h"
#include "features/messages/domain/reaction_catalogue.h"

#include <QObject>
#include <QPointer>

namespace quillora {

class ReactionCatalogueScope : public QObject {
    Q_OBJECT
public:
    explicit ReactionCatalogueScope(ReactionCatalogue *catalogue, QObject *parent = nullptr);

    ReactionCatalogue *catalogue() const { return m_catalogue; }
    void replace(ReactionCatalogue *catalogue);
    // The catalogue of the scope above the caller, or none (no scope, no catalogue).
    static ReactionCatalogue *maybeOf(const ReactionCatalogueScope *scope);

signals:
    void changed();

private:
    void follow();

    QPointer<ReactionCatalogue> m_catalogue;
    Subscriptions m_subscription;
};

} // namespace quillora
