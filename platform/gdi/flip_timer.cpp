#include "flip_timer.h"

namespace fliptimer {

int64_t RelativeDueTime(uint64_t now, uint64_t until) {
    if (until <= now) return 0;
    return -int64_t(until - now) * 10;
}

}  // namespace fliptimer
