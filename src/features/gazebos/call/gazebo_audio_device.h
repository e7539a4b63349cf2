#pragma once
// Audio devices as the call and the device dialog show them.
//
// `GazeboAudioDevice` is one microphone or output: the platform's device id and its label
// trimmed of surrounding white space. Callers that look for "the same device" compare ids, or
// lower-cased labels; the member-wise `==` below is for tests and change detection only.
//
// `GazeboAudioDevices` is one snapshot: both lists in the platform's order and the selected
// ids. The empty value has no devices and no selection.

#include <QList>
#include <QString>

#include <optional>

namespace quillora {

struct GazeboAudioDevice {
    QString id;
    QString label;

    bool operator==(const GazeboAudioDevice &) const = default;
};

struct GazeboAudioDevices {
    QList<GazeboAudioDevice> inputs;
    QList<GazeboAudioDevice> outputs;
    std::optional<QString> selectedInputId;
    std::optional<QString> selectedOutputId;

    bool operator==(const GazeboAudioDevices &) const = default;
};

} // namespace quillora
