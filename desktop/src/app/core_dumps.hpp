#pragma once
// The program holds wallet secrets in memory: a core dump of it would write them to disk.

namespace velmorant::desktop {

// Turns core dumps of this process off (core size limit 0, not dumpable). A call that fails
// is reported on standard error and start-up goes on. Sanitizer builds keep the process
// dumpable: their leak checker must attach to it.
void disable_core_dumps() noexcept;

}  // namespace velmorant::desktop
