#include "app/command_binding.hpp"

namespace velmorant::desktop {

// The command layer is not part of the program yet: every application command answers
// "Command <name> not found". Its arrival replaces this body with its invoke_dispatcher.
host::InvokeHandler command_dispatcher() {
  return [](const host::App&, host::Invocation&) { return false; };
}

}  // namespace velmorant::desktop
