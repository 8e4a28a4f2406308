/*
 * Hands the command layer's invoke_dispatcher to the host as its handler.
 */
#include "app/command_binding.hpp"

#include "commands/dispatcher.hpp"

namespace velmorant::desktop {

host::InvokeHandler command_dispatcher() { return invoke_dispatcher; }

}  // namespace velmorant::desktop
