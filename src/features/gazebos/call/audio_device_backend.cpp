/*
 * Gives the abstract backend its constructor and its signals' meta-object code.
 */
#include "features/gazebos/call/audio_device_backend.h"

namespace quillora {

AudioDeviceBackend::AudioDeviceBackend(QObject *parent) : QObject(parent) {}

} // namespace quillora

#include "moc_audio_device_backend.cpp"
