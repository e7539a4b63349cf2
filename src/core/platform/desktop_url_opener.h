#pragma once
// The product link opener: QDesktopServices behind the allow-list of UrlOpener.

#include "core/platform/url_opener.h"

#include <functional>

namespace quillora {

class DesktopUrlOpener final : public UrlOpener {
public:
    using Launcher = std::function<bool(const QUrl &)>;

    // `launcher` hands an allowed link to the system (QDesktopServices::openUrl when empty).
    explicit DesktopUrlOpener(Launcher launcher = {});

    QCoro::Task<bool> open(QUrl url) override;

private:
    Launcher m_launcher;
};

} // namespace quillora
