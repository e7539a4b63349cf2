#pragma once
// A recycled transcript row's bubble presentation as objects that outlive its messages: the
// top-level values of the map (presentMessageBubble) on one property map, its style, header,
// metadata and body values maps on four more. QML that reads a map value converts the whole map into new
// script objects every time; these objects stay the same from message to message, so a row
// that takes another message leaves no garbage for them, and a value the new message shares
// with the old one (a time, a corner, a fill) notifies nothing.
//
// Every key is a property from the start, set to undefined while a message lacks it: a
// binding that read a key before it existed would never hear of it.

#include <QObject>
#include <QString>
#include <QVariantMap>

class QQmlPropertyMap;

namespace quillora {

class RowPresentationView {
public:
    // The maps are children of `owner`.
    explicit RowPresentationView(QObject *owner);

    // Shows `presentation`: the nested maps' values first, then the data of the top level,
    // and last what picks the components (body, chrome, placement), so a component made for the
    // new message reads the new message's values; a map without a body clears those first.
    void show(const QVariantMap &presentation);

    QQmlPropertyMap *top() const { return m_top; }
    QQmlPropertyMap *style() const { return m_style; }
    QQmlPropertyMap *header() const { return m_header; }
    QQmlPropertyMap *meta() const { return m_meta; }
    QQmlPropertyMap *values() const { return m_values; }

private:
    void insertNested(QVariantMap &map) const;
    void insertNested(QQmlPropertyMap *map) const;

    QQmlPropertyMap *m_top;
    QQmlPropertyMap *m_style;
    QQmlPropertyMap *m_header;
    QQmlPropertyMap *m_meta;
    QQmlPropertyMap *m_values;
};

} // namespace quillora
