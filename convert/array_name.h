#pragma once
// What an array may be called: a C identifier that compiles in a GBA program.

#include <string>
#include <string_view>

namespace pixpack {

// Throws error(path, cause) naming why name cannot be a C array name, if it cannot.
void check_array_name(std::string_view name, const std::string& path);

// Turns any text (a file stem, say) into a C identifier that check_array_name accepts.
std::string array_name_from(std::string_view text);

}  // namespace pixpack
