/*
 * Splits a participant's publications into audio and video through one shared filter that keeps
 * their order.
 */
#include "features/gazebos/call/media_track.h"

namespace quillora {

namespace {
QList<MediaTrackPublication> publicationsOfKind(const QList<MediaTrackPublication> &all,
                                                MediaTrackKind kind)
{
    // The entries are copies, but each shares its track pointer with the original, so comparing
    // tracks by pointer still works.
    QList<MediaTrackPublication> out;
    for (const MediaTrackPublication &publication : all) {
        if (publication.kind == kind)
            out.append(publication);
    }
    return out;
}
} // namespace

QList<MediaTrackPublication> MediaParticipant::audioPublications() const
{
    return publicationsOfKind(publications, MediaTrackKind::audio);
}

QList<MediaTrackPublication> MediaParticipant::videoPublications() const
{
    return publicationsOfKind(publications, MediaTrackKind::video);
}

} // namespace quillora
