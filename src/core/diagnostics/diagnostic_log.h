#pragma once
// The diagnostics log on disk: "quillora-diagnostics.log" in the diagnostics directory, with
// one predecessor ".1". Lines are appended on a background thread, one at a time in the order
// of the calls, so the UI thread never waits for the disk. Logging never fails its caller.

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace quillora {

inline constexpr char kDiagnosticLogName[] = "quillora-diagnostics.log";
// A log of at least this many bytes is moved to ".1" before the next line is appended.
inline constexpr qint64 kDiagnosticRotateBytes = 204'800;

// The folder of the log. Replaceable (tests point it at a temporary folder); an empty function
// restores the default, the application-support folder of the application. Called on the
// caller's thread at each append.
using DiagnosticDirectoryProvider = std::function<QString()>;
void setDiagnosticDirectory(DiagnosticDirectoryProvider provider);
QString diagnosticDirectory();
QString defaultDiagnosticDirectory();

// Points the log at `folder` for as long as it lives (none: the default folder), then back at
// the default: a run's log lies beside the run's other data.
class DiagnosticDirectoryScope {
public:
    explicit DiagnosticDirectoryScope(std::optional<QString> folder);
    ~DiagnosticDirectoryScope();
    DiagnosticDirectoryScope(const DiagnosticDirectoryScope &) = delete;
    DiagnosticDirectoryScope &operator=(const DiagnosticDirectoryScope &) = delete;
};

// Appends `line` and a line feed (UTF-8), rotating first when the log has reached
// kDiagnosticRotateBytes. Completes when the line was handed to the file system or the attempt
// failed; any failure (missing or read-only folder, locked file, full disk) drops the line
// silently. Never throws.
QCoro::Task<> appendDiagnostic(QString line);

} // namespace quillora
