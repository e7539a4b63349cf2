#pragma once
// The count on the application's icon.

#include <QCoroTask>

#include <functional>
#include <optional>

namespace quillora {

class AppBadge {
public:
    virtual ~AppBadge() = default;
    virtual QCoro::Task<> show(int count) = 0;
};

// The badge over the platform's badge service, given as the call that shows a count on the
// icon (0 clears it). That call fails with MissingPluginException when the platform has no badge
// service, or with PlatformException when it refuses; either marks the badge unsupported for the
// rest of the run. Counts below 0 show 0; a count already shown is not sent again.
class PlatformAppBadge final : public AppBadge {
public:
    using ShowOnIcon = std::function<QCoro::Task<>(int count)>;

    explicit PlatformAppBadge(ShowOnIcon showOnIcon) : m_showOnIcon(std::move(showOnIcon)) {}

    QCoro::Task<> show(int count) override;

    bool isUnsupported() const { return m_unsupported; }
    std::optional<int> shown() const { return m_shown; }

private:
    ShowOnIcon m_showOnIcon;
    bool m_unsupported = false;
    std::optional<int> m_shown;
};

} // namespace quillora
