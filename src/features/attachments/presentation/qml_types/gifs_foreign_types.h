#pragma once
// The GIF picker's C++ types as QML sees them: the panel's view model and the animated tile are
// made by the picker's QML; the store, its rows and the scope come from C++.

#include "features/attachments/data/gif_store.h"
#include "features/attachments/presentation/gif_panel_view_model.h"
#include "features/attachments/presentation/gif_preview_item.h"
#include "features/attachments/presentation/gif_rows_model.h"
#include "features/attachments/presentation/gif_scope.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace quillora {

struct GifPanelViewModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::GifPanelViewModel)
    QML_NAMED_ELEMENT(GifPanelViewModel)
};

struct GifPreviewForeign {
    Q_GADGET
    QML_FOREIGN(quillora::GifPreviewItem)
    QML_NAMED_ELEMENT(GifPreview)
};

struct GifRowsModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::GifRowsModel)
    QML_NAMED_ELEMENT(GifRowsModel)
    QML_UNCREATABLE("made with its panel")
};

struct GifStoreForeign {
    Q_GADGET
    QML_FOREIGN(quillora::GifStore)
    QML_NAMED_ELEMENT(GifStore)
    QML_UNCREATABLE("made by the root")
};

struct GifScopeForeign {
    Q_GADGET
    QML_FOREIGN(quillora::GifScope)
    QML_NAMED_ELEMENT(GifScope)
    QML_UNCREATABLE("made by the root")
};

} // namespace quillora
