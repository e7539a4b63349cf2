#pragma once
// Helpers shared by the kit's render tests: fixture paths, which scene graph runs, picture
// names, finding items by key, what a screen reader reaches, and the two themes.

#include "core/platform/platform_brightness.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QSGRendererInterface>
#include <QString>

namespace quillora::test {

inline QString fixture(const char *name)
{
    return QStringLiteral(QUILLORA_UI_TEST_QML_DIR "/") + QLatin1String(name);
}

// True in the OpenGL run (xcb under Xvfb), false in the software one.
inline bool openGl()
{
    return QQuickWindow::graphicsApi() != QSGRendererInterface::Software
           && qEnvironmentVariable("QT_QPA_PLATFORM") != QLatin1String("offscreen");
}

// "<base>.png" in the software run, "<base>-gl.png" in the OpenGL one.
inline QString pictureName(const QString &base)
{
    return base + (openGl() ? QStringLiteral("-gl.png") : QStringLiteral(".png"));
}

inline QQuickItem *findIn(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findIn(child, name))
            return found;
    }
    return nullptr;
}

// Searches the visual tree (delegates of repeaters have no QObject parent to search through).
inline QQuickItem *findItem(QQuickItem &root, const char *name)
{
    QQuickItem *top = root.window() ? root.window()->contentItem() : &root;
    return findIn(top, QString::fromUtf8(name));
}

// The shown element of this role and name that a screen reader reaches, walking the window's
// accessibility tree down from the window as a screen reader does: an item that has an
// interface of its own but no place in the tree is not heard. With `within`, only an element
// drawn by that item or inside it counts. Null when there is none.
inline QAccessibleInterface *heardElement(QQuickItem &root, QAccessible::Role role,
                                          const QString &name, QQuickItem *within = nullptr)
{
    QAccessibleInterface *top = root.window() ? QAccessible::queryAccessibleInterface(root.window())
                                              : nullptr;
    QList<QAccessibleInterface *> todo;
    if (top)
        todo << top;
    while (!todo.isEmpty()) {
        QAccessibleInterface *face = todo.takeFirst();
        auto *item = qobject_cast<QQuickItem *>(face->object());
        if (face->role() == role && face->text(QAccessible::Name) == name && !face->state().invisible
            && (!within || (item && (item == within || within->isAncestorOf(item)))))
            return face;
        for (int i = 0; i < face->childCount(); ++i) {
            if (QAccessibleInterface *child = face->child(i))
                todo << child;
        }
    }
    return nullptr;
}

inline QRectF sceneRect(QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

struct Themed {
    Brightness brightness;
    const char *name;
};
inline constexpr Themed kThemes[] = {{Brightness::Light, "light"}, {Brightness::Dark, "dark"}};

} // namespace quillora::test
