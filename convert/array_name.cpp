// The rules for an array's name: a C identifier a GBA program can declare.
#include "array_name.h"

#include <algorithm>
#include <iterator>

#include "error.h"

namespace pixpack {
namespace {

// C keywords up to C23; an array named after one cannot compile.
constexpr std::string_view c_keywords[] = {
    "auto",          "break",        "case",       "char",      "const",          "continue",
    "default",       "do",           "double",     "else",      "enum",           "extern",
    "float",         "for",          "goto",       "if",        "inline",         "int",
    "long",          "register",     "restrict",   "return",    "short",          "signed",
    "sizeof",        "static",       "struct",     "switch",    "typedef",        "union",
    "unsigned",      "void",         "volatile",   "while",     "_Alignas",       "_Alignof",
    "_Atomic",       "_BitInt",      "_Bool",      "_Complex",  "_Decimal128",    "_Decimal32",
    "_Decimal64",    "_Generic",     "_Imaginary", "_Noreturn", "_Static_assert", "_Thread_local",
    "alignas",       "alignof",      "bool",       "constexpr", "false",          "nullptr",
    "static_assert", "thread_local", "true",       "typeof",    "typeof_unqual",
};

// Keywords of GNU C beyond the standard's; those spelt with leading
// underscores are reserved names anyway.
constexpr std::string_view gnu_keywords[] = {"asm"};

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
template <std::size_t n>
bool is_in(const std::string_view (&list)[n], std::string_view s) {
  return std::find(std::begin(list), std::end(list), s) != std::end(list);
}
// Names reserved to the compiler and its library in every scope.
bool is_reserved(std::string_view s) {
  return s.size() >= 2 && s[0] == '_' && (s[1] == '_' || (s[1] >= 'A' && s[1] <= 'Z'));
}
// What makes a C identifier no name for the array, or "" when nothing does.
std::string_view why_not_a_name(std::string_view s) {
  if (is_in(c_keywords, s)) return "is a C keyword";
  if (is_in(gnu_keywords, s)) return "is a GNU C keyword";
  if (is_reserved(s))
    return "is reserved to the compiler (names that start with two underscores, or with an "
           "underscore and a capital letter)";
  if (s == "main") return "is the name of the program's main function";
  if (s == "u16") return "is the array's own type";
  return {};
}

}  // namespace

void check_array_name(std::string_view name, const std::string& path) {
  const std::string quoted = "array name \"" + std::string(name) + "\"";
  if (name.empty()) throw error(path, "the array name is empty");
  if (is_digit(name.front())) throw error(path, quoted + " starts with a digit");
  for (char c : name)
    if (!is_letter(c) && !is_digit(c))
      throw error(path, quoted + " is not a C identifier (letters, digits and _ only)");
  if (const std::string_view why = why_not_a_name(name); !why.empty())
    throw error(path, quoted + " " + std::string(why));
}

std::string array_name_from(std::string_view text) {
  std::string name;
  for (char c : text) name += (is_letter(c) || is_digit(c)) ? c : '_';
  if (name.empty()) return "picture";
  if (is_digit(name.front())) name.insert(0, "pic_");
  if (is_reserved(name)) name.insert(0, "pic");
  if (!why_not_a_name(name).empty()) name += '_';
  return name;
}

}  // namespace pixpack
