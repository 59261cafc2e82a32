// The waitable timer that holds a flip until its deadline, in plain types
// so that it is tested without Windows.
#pragma once
#include <cstdint>

namespace fliptimer {

// SetWaitableTimer's due time for a wait from `now` until `until`
// (microseconds): negative, relative, in 100-ns units; a positive one would
// be an absolute date long gone, and the timer would never hold a flip.
// 0 when `until` is not ahead: no wait.
int64_t RelativeDueTime(uint64_t now, uint64_t until);

}  // namespace fliptimer
