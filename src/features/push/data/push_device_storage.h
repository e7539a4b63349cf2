#pragma once
// The installation's device identifier: made once, then kept for good.

#include "core/platform/preferences.h"

#include <QCoroTask>
#include <QString>

namespace quillora {

class PushDeviceStorage {
public:
    virtual ~PushDeviceStorage() = default;
    // The stored identifier; a new one is made and stored when none is.
    virtual QCoro::Task<QString> readOrCreateDeviceId() = 0;
};

// Keeps the identifier in the preferences under "quillora.push_device_id": the text of a random
// version-4 UUID.
class PreferencesPushDeviceStorage final : public PushDeviceStorage {
public:
    static constexpr char kKey[] = "quillora.push_device_id";

    explicit PreferencesPushDeviceStorage(Preferences &preferences) : m_preferences(preferences) {}

    QCoro::Task<QString> readOrCreateDeviceId() override;

private:
    Preferences &m_preferences;
};

} // namespace quillora
