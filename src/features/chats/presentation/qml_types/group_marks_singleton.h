#pragma once
// The QML singleton `GroupMarks`: the sizes and texts of the guest, external-group and
// access-type marks (group_marks.h), for the marks' QML.

#include "features/chats/presentation/group_marks.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace quillora {

class GroupMarksSingleton : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(GroupMarks)
    QML_SINGLETON
    Q_PROPERTY(int workspaceGlyph READ workspaceGlyph CONSTANT)
public:
    explicit GroupMarksSingleton(QObject *parent = nullptr) : QObject(parent) {}

    int workspaceGlyph() const { return kWorkspaceGlyph; }
    Q_INVOKABLE double height(double textScale) const { return groupMarkHeight(textScale); }
    Q_INVOKABLE double iconSize(double textScale) const { return groupMarkIconSize(textScale); }
    Q_INVOKABLE double fontSize(double textScale) const { return groupMarkFontSize(textScale); }
    Q_INVOKABLE QString externalTooltip(const QString &workspaceName) const
    {
        return externalGroupTooltip(workspaceName);
    }
    Q_INVOKABLE double externalMaxWidth(double rowWidth) const
    {
        return externalMarkMaxWidth(rowWidth);
    }
    // 0 when the access type has no mark.
    Q_INVOKABLE int accessGlyph(const QString &accessType) const
    {
        const auto look = channelTypeMark(accessType);
        return look ? look->glyph : 0;
    }
    Q_INVOKABLE QString accessTooltip(const QString &accessType) const
    {
        const auto look = channelTypeMark(accessType);
        return look ? look->tooltip : QString();
    }
};

} // namespace quillora
