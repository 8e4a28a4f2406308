#pragma once
// The framework's "resolve a base directory" command: the page asks for a well-known folder by
// number. This host answers only the application data folder (where the vault and the stores
// live), so a message can name the folder a file is in.
#include <string_view>

namespace velmorant::host {

// The framework's number for the per-user application data folder.
inline constexpr int kAppDataDirectory = 14;

// True when the arguments ({"directory": <number>, "path"?: "" or null}) ask for the application
// data folder itself.
bool asks_for_app_data_dir(std::string_view args_json);

}  // namespace velmorant::host
