// The update worker's notices carried to the user-interface thread through
// the dispatcher: each one is posted, never answered, and dropped once the
// window that would take it is gone.
#pragma once

#include <functional>
#include <string>

#include "online/update_worker.h"
#include "ui/core/dispatcher.h"

namespace online {

class PostedUpdateNotices : public IUpdateNotices {
public:
    using PromoHandler = std::function<void()>;
    using UpdateHandler = std::function<void(const std::wstring& version, bool major)>;

    // The handlers run on the user-interface thread while target is live.
    PostedUpdateNotices(const ui::WindowToken& target, PromoHandler onPromo, UpdateHandler onUpdate);

    void PromoReady() override;
    void UpdateFound(const std::wstring& version, bool major) override;

private:
    const ui::WindowToken& target_;
    PromoHandler onPromo_;
    UpdateHandler onUpdate_;
};

}  // namespace online
