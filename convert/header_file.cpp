/*
 * Builds a C header as a string in memory, from include guard to extern declaration; the guard and
 * the three size macros share one stem from macro_stem(), so the names used in the declaration
 * match the defines.
 */
#include "header_file.h"

#include "array_name.h"

namespace pixpack {

std::string header_text(std::string_view name, int width, int height, std::int64_t words) {
  const std::string upper = macro_stem(name);
  const std::string n(name), guard = "PIXPACK_" + upper + "_H";
  const std::string w = upper + "_WIDTH", h = upper + "_HEIGHT", count = upper + "_WORDS";
  std::string text;
  // Adds the CR LF itself, so the strings passed in must not end in one.
  auto line = [&text](const std::string& s) { text += s + "\r\n"; };
  line("#ifndef " + guard);
  line("#define " + guard);
  line("");
  line("#define " + w + " " + std::to_string(width));
  line("#define " + h + " " + std::to_string(height));
  line("#define " + count + " " + std::to_string(words));
  line("");
  line("#ifdef __cplusplus");
  line("extern \"C\" {");
  line("#endif");
  line("/* Unpack with pixpack_unpack(dst, " + w + " * " + h + ", " + n + ", " + count + "). */");
  line("extern const unsigned short " + n + "[" + count + "];");
  line("#ifdef __cplusplus");
  line("}");
  line("#endif");
  line("");
  line("#endif");
  return text;
}

}  // namespace pixpack
