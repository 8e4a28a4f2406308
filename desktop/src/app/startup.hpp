#pragma once
// The process from its entry point to the running event loop.
#include <string_view>

#include "host/core/asset_table.hpp"

namespace velmorant::desktop {

inline constexpr std::string_view thread_failure_text = "unable to create thread with 8MiB stack";
inline constexpr std::string_view context_failure_text = "the application context failed during creation";
inline constexpr std::string_view shell_failure_text = "Velmorant desktop shell failed";
inline constexpr std::string_view already_running_text = "Velmorant is already running for this user";
inline constexpr int context_failure_status = 101;
inline constexpr std::size_t context_stack_size = 8388608;

// Builds the context on its own thread, takes the one-instance lock, runs the host with the
// hooks and the command dispatcher. Returns the process's exit status.
int run(const host::AssetTable& assets, int argc, char** argv);

}  // namespace velmorant::desktop
