#pragma once
// What an array may be called: a C identifier that compiles in a GBA program.

#include <string>
#include <string_view>

namespace pixpack {

// Throws error(path, cause) naming why name cannot be a C array name, if it cannot:
// it breaks C's rules, or it, or a macro or include guard its header would
// define, is a name the GBA libraries or the decoder define.
void check_array_name(std::string_view name, const std::string& path);

// Turns any text (a file stem, say) into a C identifier that is no keyword and
// no reserved name; check_array_name may still refuse it for a clash.
std::string array_name_from(std::string_view text);

// A name close to name that check_array_name accepts, to offer in its place.
std::string suggested_array_name(std::string_view name);

// name in upper case: how the header's macros (NAME_WIDTH ...) and its include
// guard (PIXPACK_NAME_H) spell it.
std::string macro_stem(std::string_view name);

}  // namespace pixpack
