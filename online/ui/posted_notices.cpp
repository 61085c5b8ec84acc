/*
 * Each notice becomes a self-contained callable posted with the window token, and an empty handler
 * makes its notice do nothing.
 */
#include "online/ui/posted_notices.h"

namespace online {

PostedUpdateNotices::PostedUpdateNotices(const ui::WindowToken& target, PromoHandler onPromo,
                                         UpdateHandler onUpdate)
    : target_(target), onPromo_(std::move(onPromo)), onUpdate_(std::move(onUpdate)) {}

void PostedUpdateNotices::PromoReady() {
    if (onPromo_) ui::Dispatcher::Instance().Post(target_, onPromo_);
}

void PostedUpdateNotices::UpdateFound(const std::wstring& version, bool major) {
    // The handler and the version are captured by value, because the callable runs after this
    // method has returned.
    if (onUpdate_)
        ui::Dispatcher::Instance().Post(target_,
                                        [handler = onUpdate_, version, major] { handler(version, major); });
}

}  // namespace online
