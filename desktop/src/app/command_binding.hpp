#pragma once
// Where the command layer joins the program: the invoke handler that run installs.
#include "host/invocation.hpp"

namespace velmorant::desktop {

host::InvokeHandler command_dispatcher();

}  // namespace velmorant::desktop
