/*
 * Fans each captured buffer out to a list of appsrc elements, with one mutex guarding the list and
 * the whole push. Because `detach` waits for a push under way, an element gets nothing more from
 * its entry once that call returns. The list holds its own reference for each entry, dropped by
 * `detach` or the destructor.
 */
#include "features/gazebos/call/media/gst/gst_capture_feed.h"

#undef signals
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

namespace quillora {

GstCaptureFeed::~GstCaptureFeed()
{
    std::lock_guard lock(m_mutex);
    for (GstElement *target : std::as_const(m_targets))
        gst_object_unref(target);
    m_targets.clear();
}

void GstCaptureFeed::attach(GstElement *appsrc)
{
    std::lock_guard lock(m_mutex);
    gst_object_ref(appsrc);
    m_targets.append(appsrc);
}

void GstCaptureFeed::detach(GstElement *appsrc)
{
    std::lock_guard lock(m_mutex);
    // An element that was not attached is left alone, since no reference was taken for it.
    if (m_targets.removeOne(appsrc))
        gst_object_unref(appsrc);
}

void GstCaptureFeed::push(GstBuffer *buffer, GstCaps *caps)
{
    std::lock_guard lock(m_mutex);
    for (GstElement *target : std::as_const(m_targets)) {
        // A copy shares the memory; only its metadata is new.
        GstBuffer *copy = gst_buffer_copy(buffer);
        GST_BUFFER_PTS(copy) = GST_CLOCK_TIME_NONE;
        GST_BUFFER_DTS(copy) = GST_CLOCK_TIME_NONE;
        GST_BUFFER_DURATION(copy) = GST_CLOCK_TIME_NONE;
        if (caps) {
            // The sample holds its own reference to the copy and pushing takes neither, so both
            // are released here.
            GstSample *sample = gst_sample_new(copy, caps, nullptr, nullptr);
            gst_app_src_push_sample(GST_APP_SRC(target), sample);
            gst_sample_unref(sample);
            gst_buffer_unref(copy);
        } else {
            gst_app_src_push_buffer(GST_APP_SRC(target), copy); // takes the copy
        }
    }
}

} // namespace quillora
