import QtQuick
import Quillora

// Every control of the kit in the current theme. `section` limits the page to one group
// ("buttons", "surfaces", "navigation", "toasts", "menus", "modal", "text", "fields",
// "avatars", "patterns", "compact", "rail", "gazebos", "screens"), for render tests. `screens` holds the
// sign-in screens' view models ({login: [...], changePassword}); without it they are left out.
Rectangle {
    id: page
    property string title: ""
    property string section: ""
    property var screens: null
    color: Theme.colors.background
    implicitWidth: 1264
    implicitHeight: 1440

    function shows(name) { return section === "" || section === name }

    Flow {
        id: flow
        x: 24
        y: 20
        width: page.width - 48
        spacing: 24
        flow: Flow.TopToBottom
        height: page.height - 40

        // ---- Text and colours --------------------------------------------------------------
        GallerySection {
            visible: page.shows("text")
            heading: page.title.length > 0 ? page.title : "Текст и цвета"
            Column {
                spacing: 2
                AppText { text: "Заголовок экрана"; textStyle: Theme.typography.headlineSmall }
                AppText { text: "Крупный заголовок"; textStyle: Theme.typography.titleLarge }
                AppText { text: "Малый заголовок"; textStyle: Theme.typography.titleSmall }
                AppText { text: "Основной текст сообщения, 14 px"; textStyle: Theme.typography.bodyMedium }
                AppText { text: "Вторичный текст, 12 px"; textStyle: Theme.typography.secondary }
                AppText { text: "Метаданные, 11 px"; textStyle: Theme.typography.metaSecondary }
            }
            Row {
                spacing: 6
                Repeater {
                    model: ["background", "cardSurface", "menuSurface", "hoverSurface", "mutedSurface",
                            "selectedSurface", "accent", "accentSoft", "danger", "success", "warning",
                            "textPrimary", "textSecondary", "textTertiary"]
                    Rectangle {
                        required property string modelData
                        width: 22; height: 22; radius: 6
                        color: Theme.colors[modelData]
                        border.color: Theme.colors.border
                        border.width: 1
                    }
                }
            }
            Row {
                spacing: 12
                Repeater {
                    model: [0xE22A, 0xE229, 0xE1B2, 0xE151, 0xE154, 0xE13D, 0xE18E, 0xE12D, 0xE0F9, 0xE226, 0xE193, 0xE077]
                    Icon { required property int modelData; glyph: modelData; size: 20 }
                }
            }
        }

        // ---- Buttons ---------------------------------------------------------------------
        GallerySection {
            visible: page.shows("buttons")
            heading: "Кнопки"
            FlatButton { width: 360; label: "Продолжить" }
            FlatButton { width: 360; label: "Отправить код"; glyph: 0xE229 }
            Row {
                spacing: 12
                FlatButton { width: 174; label: "Войти"; busy: true }
                FlatButton { width: 174; label: "Недоступно"; hasAction: false }
            }
            FlatButton {
                width: 360; label: "Удалить группу"; glyph: 0xE18E
                backgroundColor: Theme.colors.danger; foregroundColor: Theme.colors.onAccent
            }
            Row {
                spacing: 14
                CircleButton { tooltip: "Назад"; glyph: 0xE048; size: 40 }
                CircleButton { tooltip: "Поиск"; glyph: 0xE151; size: 40; badgeGlyph: 0xE076; badgeColor: Theme.colors.accent }
                CircleButton { tooltip: "Настройки"; glyph: 0xE154; size: 48 }
                CircleButton { tooltip: "Загрузка"; glyph: 0xE154; size: 40; busy: true }
                CircleButton { tooltip: "Недоступно"; glyph: 0xE22A; size: 40; hasAction: false; badgeGlyph: 0xE076 }
                AppIconAction { tooltip: "Копировать"; glyph: 0xE09E }
                AppIconAction { tooltip: "Изменить"; glyph: 0xE1F9 }
                ProgressSpinner { anchors.verticalCenter: parent.verticalCenter }
            }
            SelectableCard {
                width: 360; glyph: 0xE226; selected: true
                title: "Тёмная"; subtitle: "Всегда тёмное оформление"
            }
            SelectableCard {
                width: 360; glyph: 0xE076
                title: "Как в системе"; subtitle: "Следует за настройкой операционной системы"
            }
            FadingDivider { width: 360 }
            FadingLabelDivider { width: 360 }
        }

        // ---- Surfaces --------------------------------------------------------------------
        GallerySection {
            visible: page.shows("surfaces")
            heading: "Поверхности"
            Item {
                width: 360
                height: 110
                Item {
                    id: colourful
                    anchors.fill: parent
                    Rectangle { x: 0; y: 0; width: 360; height: 110; radius: 16; color: Theme.colors.chatBackground }
                    Rectangle { x: 30; y: 14; width: 70; height: 70; radius: 35; color: Theme.colors.accent }
                    Rectangle { x: 130; y: 40; width: 90; height: 60; radius: 12; color: Theme.colors.success }
                    Rectangle { x: 250; y: 10; width: 80; height: 80; radius: 40; color: Theme.colors.danger }
                }
                GlassSurface {
                    x: 16; y: 30; width: 200; height: 50
                    radius: 25
                    backdrop: colourful
                    AppText { anchors.centerIn: parent; text: "Стекло"; textStyle: Theme.typography.cardTitle }
                }
                CircleButton {
                    x: 250; y: 33; size: 44
                    tooltip: "Закрыть"; glyph: 0xE1B2
                    backdrop: colourful
                }
            }
            Row {
                spacing: 12
                AppSurface {
                    width: 110; height: 70; radius: 16
                    borderWidth: 1
                    shadows: Theme.glass.shadows
                    AppText { anchors.centerIn: parent; text: "AppSurface"; textStyle: Theme.typography.secondary }
                }
                FlatSurface {
                    width: 110; height: 70; radius: 12; bordered: true
                    AppText { anchors.centerIn: parent; text: "FlatSurface"; textStyle: Theme.typography.secondary }
                }
                FlatSurface {
                    width: 110; height: 70; radius: 12; color: Theme.colors.insetSurface
                    AppText { anchors.centerIn: parent; text: "Inset"; textStyle: Theme.typography.secondary }
                }
            }
        }

        // ---- Navigation ------------------------------------------------------------------
        GallerySection {
            visible: page.shows("navigation")
            heading: "Навигация"
            Rectangle {
                width: 360
                height: 230
                radius: 12
                clip: true
                color: Theme.colors.background
                border.color: Theme.colors.border
                AppNavBarLayer {
                    anchors.fill: parent
                    body: AppScrollbar {
                        revealed: true
                        topPadding: 58
                        ListView {
                            id: rows
                            anchors.fill: parent
                            topMargin: 58
                            model: 14
                            delegate: Rectangle {
                                required property int index
                                width: rows.width
                                height: 44
                                color: index === 1 ? Theme.listState.selected
                                     : index === 3 ? Theme.listState.hover : "transparent"
                                AppText {
                                    x: 16
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: "Строка списка " + (parent.index + 1)
                                }
                            }
                        }
                    }
                    bar: AppNavBar {
                        title: "Участники"
                        subtitle: "12 человек"
                        alignLeading: true
                        alignTrailing: true
                        leading: Component { CircleButton { tooltip: "Назад"; glyph: 0xE048; size: 40 } }
                        trailing: Component { AppIconAction { tooltip: "Добавить"; glyph: 0xE13D } }
                    }
                }
            }
            Rectangle {
                width: 360
                height: 58
                radius: 12
                clip: true
                color: Theme.colors.background
                border.color: Theme.colors.border
                AppNavBar {
                    width: parent.width
                    title: "Настройки"
                    centerTitle: true
                    alignLeading: true
                    leading: Component { CircleButton { tooltip: "Назад"; glyph: 0xE048; size: 40 } }
                }
            }
        }

        // ---- Toasts ----------------------------------------------------------------------
        GallerySection {
            visible: page.shows("toasts")
            heading: "Уведомления"
            AppToast { width: 360; message: "Изменения сохранены"; tone: Kit.Success }
            AppToast {
                width: 380; message: "Сообщение не отправлено. Проверьте соединение"
                tone: Kit.Failure; hasAction: true; actionLabel: "Повторить"
            }
            AppToast {
                width: 360; message: "Часть файлов не загрузилась"
                tone: Kit.Caution; hasAction: true; actionLabel: "Подробнее"
            }
            AppToast { width: 360; message: "Ссылка скопирована"; tone: Kit.Neutral }
        }

        // ---- Menus -----------------------------------------------------------------------
        GallerySection {
            visible: page.shows("menus")
            heading: "Меню"
            Row {
                spacing: 16
                Item {
                    width: 200
                    height: 190
                    PopupMenu {
                        compact: true
                        at: Qt.point(0, 0)
                        entries: [
                            { label: "Фото или видео", icon: 0xE12D, destructive: false, height: 38 },
                            { label: "Файл", icon: 0xE12D, destructive: false, height: 38 },
                            { label: "Фрагмент кода", icon: 0xE09E, destructive: false, height: 38 },
                            { label: "Удалить черновик", icon: 0xE18E, destructive: true, height: 38 }
                        ]
                    }
                }
                Item {
                    width: 180
                    height: 190
                    PopupMenu {
                        at: Qt.point(0, 0)
                        entries: [
                            { label: "Закрепить", icon: 0, height: 48 },
                            { label: "Без звука", icon: 0, height: 48 },
                            { divider: true, height: 16 },
                            { label: "Удалить чат", icon: 0, destructive: true, height: 48 }
                        ]
                    }
                }
            }
        }

        // ---- Modal -----------------------------------------------------------------------
        GallerySection {
            visible: page.shows("modal")
            heading: "Диалог"
            Item {
                width: 380
                height: confirm.implicitHeight
                ConfirmDialog {
                    id: confirm
                    width: 380
                    height: implicitHeight
                    title: "Удалить группу?"
                    message: "Группа и вся её переписка будут удалены для всех участников."
                    confirmLabel: "Удалить"
                    destructive: true
                }
            }
            ContextMenuSheet {
                width: 380
                FlatSurface { width: 380; height: 8; color: "transparent" }
            }
            Item {
                width: 380
                height: 80
                Item {
                    x: 120; y: 50; width: 140; height: 24
                    AppTooltip {
                        message: "Подсказка появляется через 2 секунды"
                        shown: true
                        delay: 0
                    }
                }
            }
        }

        // ---- Text fields -----------------------------------------------------------------
        GallerySection {
            visible: page.shows("fields")
            heading: "Поля ввода"
            SearchField { width: 360; hint: "Поиск по людям" }
            SearchField { width: 360; value: "Анна"; hint: "Поиск" }
            TextFieldControl {
                width: 360
                hintText: "Электронная почта"
            }
            TextFieldControl {
                width: 360
                obscureText: true
                hintText: "Пароль"
                controller: TextEditingController { text: "секрет" }
                suffixIcon: Component {
                    AppIconAction { glyph: 0xE0BA; tooltip: "Показать пароль" }
                }
            }
            TextFormFieldControl {
                width: 360
                label: "Название группы"
                required: true
                counter: "12/64"
                hint: "Например, «Дизайн»"
                controller: TextEditingController { text: "Команда ядра" }
                inputFilters: [CodePointLimit { maxCodePoints: 64 }]
            }
            TextFormFieldControl {
                width: 360
                label: "Описание"
                hint: "Пара слов о группе"
                minLines: 2
                maxLines: 4
                errorText: "Описание не сохранилось"
            }
            OtpCodeField {
                objectName: "gallery-otp-empty"
                width: 360
            }
            OtpCodeField {
                objectName: "gallery-otp-three"
                width: 360
                controller: TextEditingController { text: "482" }
            }
            OtpCodeField {
                objectName: "gallery-otp-full"
                width: 360
                controller: TextEditingController { text: "482913" }
            }
        }

        // ---- Avatars ---------------------------------------------------------------------
        GallerySection {
            visible: page.shows("avatars")
            heading: "Аватары"
            Row {
                spacing: 12
                Avatar { seed: "u-anna"; initials: Kit.initialsOf("Анна Петрова"); presence: "online" }
                Avatar { seed: "u-boris"; initials: Kit.initialsOf("Борис"); presence: "away" }
                Avatar { seed: "u-vera"; initials: Kit.initialsOf("Вера Н."); presence: "busy" }
                Avatar { seed: "u-gleb"; initials: Kit.initialsOf("глеб"); showOffline: true }
                Avatar { seed: "c-design"; initials: Kit.initialsOf("👩‍💻 Дизайн"); size: 48; statusSize: 12; online: true }
                Avatar { seed: "u-none"; initials: Kit.initialsOf("   "); size: 28 }
            }
            Row {
                spacing: 12
                AuthenticatedAvatar { name: "Дарья Смирнова"; color: Kit.identityColor("u-daria"); size: 40 }
                AuthenticatedAvatar { name: "Ева"; color: Kit.identityColor("u-eva"); size: 40 }
                AuthenticatedAvatar { name: "Ева"; showReadyMark: true; size: 40 }
                AvatarReadyMark { size: 64 }
                AvatarInitials { size: 64; initials: "QW"; color: Kit.identityColor("") }
            }
        }

        // ---- Patterns --------------------------------------------------------------------
        GallerySection {
            visible: page.shows("patterns")
            heading: "Фоны"
            Rectangle {
                width: 360; height: 150; radius: 12; clip: true
                color: "transparent"; border.color: Theme.colors.border
                ChatDotPattern {
                    objectName: "gallery-chat-pattern"
                    anchors.fill: parent
                    anchors.margins: 1
                    AppText { x: 16; y: 12; text: "Переписка"; textStyle: Theme.typography.cardTitle }
                }
            }
            Rectangle {
                width: 360; height: 150; radius: 12; clip: true
                color: "transparent"; border.color: Theme.colors.border
                BrandDotPattern {
                    objectName: "gallery-brand-pattern"
                    anchors.fill: parent
                    anchors.margins: 1
                    AppText { anchors.centerIn: parent; text: "Quillora"; textStyle: Theme.typography.titleLarge }
                }
            }
            Rectangle {
                width: 360; height: 120; radius: 12; clip: true
                color: "transparent"; border.color: Theme.colors.border
                ProfileHeaderBackground {
                    anchors.fill: parent
                    anchors.margins: 1
                    Row {
                        x: 16; anchors.verticalCenter: parent.verticalCenter; spacing: 12
                        Avatar { seed: "u-anna"; initials: "АП"; size: 56; presence: "online"; statusSize: 14; surface: Theme.profileHeader.base }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            AppText { text: "Анна Петрова"; textStyle: Theme.typography.titleSmall }
                            AppText { text: "anna@example.com"; textStyle: Theme.typography.secondary }
                        }
                    }
                }
            }
        }

        // ---- Compact navigation ----------------------------------------------------------
        GallerySection {
            visible: page.shows("compact")
            heading: "Узкое окно"
            Rectangle {
                width: 360; height: 64; radius: 12
                color: Theme.colors.background; border.color: Theme.colors.border
                Row {
                    anchors.centerIn: parent
                    GlassTab { width: 84; glyph: 0xE116; label: "Чаты"; selected: true }
                    GlassTab { width: 84; glyph: 0xE0E2; label: "Ветки" }
                    GlassTab { width: 84; glyph: 0xE227; label: "Беседки" }
                    GlassTab { width: 84; glyph: 0xE154; label: "Настройки" }
                }
            }
            Rectangle {
                width: 360; height: 200; radius: 12; clip: true
                color: Theme.colors.background; border.color: Theme.colors.border
                SwipeBack {
                    anchors.fill: parent
                    anchors.margins: 1
                    background: Rectangle {
                        anchors.fill: parent
                        color: Theme.colors.background
                        AppText { x: 16; y: 16; text: "Список чатов"; textStyle: Theme.typography.titleSmall }
                    }
                    Rectangle {
                        anchors.fill: parent
                        color: Theme.colors.cardSurface
                        AppText { x: 16; y: 16; text: "Открытый чат — потяните вправо"; textStyle: Theme.typography.titleSmall }
                    }
                }
            }
        }

        // ---- Rail ------------------------------------------------------------------------
        GallerySection {
            visible: page.shows("rail")
            heading: "Боковая панель"
            Rectangle {
                width: 360; height: 62; radius: 12
                color: Theme.colors.insetSurface; border.color: Theme.colors.border
                Row {
                    anchors.centerIn: parent
                    spacing: 16
                    RailButton { glyph: 0xE116; label: "Чаты"; selected: true; unread: 3 }
                    RailButton { glyph: 0xE0E2; label: "Ветки"; unread: 120 }
                    RailButton { glyph: 0xE227; label: "Беседки" }
                    RailButton { glyph: 0xE154; label: "Настройки" }
                }
            }
        }

        // ---- Gazebo and people pieces ---------------------------------------------------------
        GazeboKitGallery { visible: page.shows("gazebos") }

        // ---- Start-up, sign-in and password screens (480 x 800, shown at a quarter) -----------
        GallerySection {
            visible: page.shows("screens") && page.screens !== null
            heading: "Вход и пароль"
            // Made only with view models at hand (render tests load the page without them).
            Loader {
                active: page.screens !== null
                sourceComponent: Component {
                    Flow {
                        width: 380
                        spacing: 10
                        Repeater {
                            model: page.screens ? page.screens.login : []
                            Item {
                                required property var modelData
                                width: 120; height: 200; clip: true
                                LoginScreen {
                                    width: 480; height: 800; scale: 0.25; transformOrigin: Item.TopLeft
                                    viewModel: parent.modelData
                                }
                            }
                        }
                        Item {
                            width: 120; height: 200; clip: true
                            ChangePasswordScreen {
                                width: 480; height: 800; scale: 0.25; transformOrigin: Item.TopLeft
                                viewModel: page.screens ? page.screens.changePassword : null
                            }
                        }
                        Item {
                            width: 120; height: 200; clip: true
                            StartupScreen { width: 480; height: 800; scale: 0.25; transformOrigin: Item.TopLeft }
                        }
                        LogoTile { size: 72 }
                    }
                }
            }
        }
    }

    OverlayLayer { anchors.fill: parent }
}
