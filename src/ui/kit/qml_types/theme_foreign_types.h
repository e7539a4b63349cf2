#pragma once
// The theme's values as QML reads them through `Theme` (its palette, extensions, token families,
// typography and shared styles): value types without a name, described from the theme library's
// own description of its types, so the QML compiler knows their typed properties and the
// bindings that read `Theme.colors.accent` and the like are compiled.

#include "ui/theme/app_color_palette.h"
#include "ui/theme/app_theme_data.h"
#include "ui/theme/app_theme_extensions.h"
#include "ui/theme/app_tokens.h"
#include "ui/theme/app_typography.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace quillora {

struct AppColorPaletteForeign {
    Q_GADGET
    QML_FOREIGN(quillora::AppColorPalette)
    QML_ANONYMOUS
};

struct AppListStateColorsForeign {
    Q_GADGET
    QML_FOREIGN(quillora::AppListStateColors)
    QML_ANONYMOUS
};

struct AppScrollbarColorsForeign {
    Q_GADGET
    QML_FOREIGN(quillora::AppScrollbarColors)
    QML_ANONYMOUS
};

struct AppGlassTokensForeign {
    Q_GADGET
    QML_FOREIGN(quillora::AppGlassTokens)
    QML_ANONYMOUS
};

struct AppControlTokensForeign {
    Q_GADGET
    QML_FOREIGN(quillora::AppControlTokens)
    QML_ANONYMOUS
};

struct AppToastTokensForeign {
    Q_GADGET
    QML_FOREIGN(quillora::AppToastTokens)
    QML_ANONYMOUS
};

struct AppChatBackgroundTokensForeign {
    Q_GADGET
    QML_FOREIGN(quillora::AppChatBackgroundTokens)
    QML_ANONYMOUS
};

struct AppMessageTokensForeign {
    Q_GADGET
    QML_FOREIGN(quillora::AppMessageTokens)
    QML_ANONYMOUS
};

struct AppProfileHeaderTokensForeign {
    Q_GADGET
    QML_FOREIGN(quillora::AppProfileHeaderTokens)
    QML_ANONYMOUS
};

struct AppTypographyForeign {
    Q_GADGET
    QML_FOREIGN(quillora::AppTypography)
    QML_ANONYMOUS
};

struct AppThemeDataForeign {
    Q_GADGET
    QML_FOREIGN(quillora::AppThemeData)
    QML_ANONYMOUS
};

} // namespace quillora
