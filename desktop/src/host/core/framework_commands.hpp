#pragma once
// The host's own commands ("plugin:<plugin>|<command>") and which window may call them.
// The application's commands are not gated here; they go to the command layer.
#include <span>
#include <string>
#include <string_view>

namespace velmorant::host {

inline constexpr std::string_view framework_command_prefix = "plugin:";

bool is_framework_command(std::string_view name);

// The 93 commands granted to the window labelled "main" (nine default sets plus window close).
std::span<const std::string_view> granted_framework_commands();

// True when the window may call the command: the window is "main" and the command is granted.
bool framework_command_permitted(std::string_view name, std::string_view window_label);

// The refusal text for a command that is not permitted.
std::string framework_command_refused(std::string_view name, std::string_view window_label);

}  // namespace velmorant::host
