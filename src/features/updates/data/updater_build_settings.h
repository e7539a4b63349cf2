#pragma once
// The updater's values that come from the build: the download host of the appcast feed and the
// updater's public verification key. Both are build settings (CMake cache variables
// QUILLORA_UPDATE_HOST and QUILLORA_UPDATER_PUBLIC_KEY), empty unless the release build sets
// them; the host refuses to start its updater with an empty feed or key. Only the public key of
// the release signing pair is ever configured here: the signing key stays with the release
// process and never enters the source tree or the program.

#include <QString>

namespace quillora {

struct UpdaterBuildSettings {
    QString feedUrl;   // "https://<host>/downloads/windows/appcast.xml", or empty without a host
    QString publicKey; // Base64 text of the 32-byte Ed25519 public key (44 characters)
};

// The appcast address on `host`; empty for an empty host.
QString appcastUrl(const QString &host);

UpdaterBuildSettings updaterBuildSettings();

} // namespace quillora
