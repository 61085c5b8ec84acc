// The reader's buffers use the platform's huge-page advice.
#pragma once

#include "platform/memory.h"

namespace fin::ofx {

using platform::AdviseHugePages;

}  // namespace fin::ofx
