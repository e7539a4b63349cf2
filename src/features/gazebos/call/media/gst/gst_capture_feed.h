#pragma once
// What a local capture feeds: the appsrc elements of the publisher connections its track is
// published on (one per room that publishes it). A capture pushes each buffer to every
// attached source; attaching and detaching may happen while it pushes.

#include <QList>

#include <mutex>

typedef struct _GstElement GstElement;
typedef struct _GstBuffer GstBuffer;
typedef struct _GstCaps GstCaps;

namespace quillora {

class GstCaptureFeed {
public:
    virtual ~GstCaptureFeed();

    void attach(GstElement *appsrc);
    void detach(GstElement *appsrc);

protected:
    // Pushes `buffer` (not taken) to every attached source, without its timestamps: each
    // publisher's source stamps it on its own clock. `caps` (may be null) describe it.
    void push(GstBuffer *buffer, GstCaps *caps);

private:
    std::mutex m_mutex;
    QList<GstElement *> m_targets;
};

} // namespace quillora
