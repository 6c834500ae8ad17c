// The rules for an array's name: a C identifier a GBA program can declare.
#include "array_name.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <span>
#include <vector>

#include "error.h"
#include "header_file.h"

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

// The names of library_names.txt, where the list and why it is kept are described.
constexpr std::string_view library_names_text =
#include "library_names.inc"
    ;

struct library_name {
  std::string_view name;     // without the * of a prefix
  std::string_view library;  // the bracketed line above it
  bool prefix;
};

// Calls f(name, library, prefix) for each name of the list, in its order.
template <class visit>
constexpr void for_each_library_name(visit f) {
  std::string_view text = library_names_text, library;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      library = line.substr(1, line.size() - 2);
      continue;
    }
    const bool prefix = line.back() == '*';
    if (prefix) line.remove_suffix(1);
    f(line, library, prefix);
  }
}

constexpr std::size_t library_name_count = [] {
  std::size_t n = 0;
  for_each_library_name([&](std::string_view, std::string_view, bool) { ++n; });
  return n;
}();

// The list's names grouped by their first character, each group in the list's
// order, made when this is compiled: a lookup reads only the names that begin
// as its name does, and a call of the program reads or sorts no list.
struct library_list {
  std::array<library_name, library_name_count> names{};
  std::array<std::size_t, 257> group{};  // names[group[c] .. group[c + 1]] begin with c

  std::span<const library_name> beginning(char c) const {
    const auto u = static_cast<unsigned char>(c);
    return std::span(names).subspan(group[u], group[u + 1u] - group[u]);
  }
};

constexpr library_list library_names = [] {
  library_list list;
  auto first = [](std::string_view name) { return static_cast<unsigned char>(name.front()); };
  for_each_library_name(
      [&](std::string_view name, std::string_view, bool) { ++list.group[first(name) + 1u]; });
  for (std::size_t c = 1; c < list.group.size(); ++c) list.group[c] += list.group[c - 1];
  std::array<std::size_t, 257> next = list.group;
  for_each_library_name([&](std::string_view name, std::string_view library, bool prefix) {
    list.names[next[first(name)]++] = {name, library, prefix};
  });
  return list;
}();

// Who defines id, as "libtonc and libgba", or "" when no one does; with the
// prefix of theirs it begins, if that is how: the first by name of those it
// begins, when no library defines id itself.
std::string defined_by(std::string_view id, std::string_view& prefix) {
  std::vector<std::string_view> libraries;
  const library_name* begun = nullptr;
  for (const library_name& n : library_names.beginning(id.empty() ? '\0' : id.front())) {
    if (!n.prefix && n.name == id) libraries.push_back(n.library);
    if (n.prefix && id.starts_with(n.name) && (!begun || n.name < begun->name)) begun = &n;
  }
  if (libraries.empty() && begun) {
    libraries.push_back(begun->library);
    prefix = begun->name;
  }
  std::string who;
  for (std::size_t i = 0; i < libraries.size(); ++i)
    who += std::string(i == 0 ? "" : i + 1 < libraries.size() ? ", " : " and ") +
           std::string(libraries[i]);
  return who;
}

// Why name, or a macro its header defines, clashes with a library's names,
// or "" when nothing does.
std::string clash(std::string_view name) {
  std::vector<std::pair<std::string, std::string>> made{{std::string(name), ""}};
  const std::string header = header_text(name, 0, 0, 0);
  for (std::size_t at = 0; (at = header.find("#define ", at)) != std::string::npos;) {
    at += 8;
    const std::string id = header.substr(at, header.find_first_of(" \r", at) - at);
    const bool guard = header.find("#ifndef " + id + "\r") != std::string::npos;
    made.emplace_back(id, guard ? "the include guard " : "the macro ");
  }
  for (const auto& [id, what] : made) {
    std::string_view prefix;
    const std::string who = defined_by(id, prefix);
    if (who.empty()) continue;
    const std::string verb = who.find(" and ") == std::string::npos ? " defines" : " define";
    if (what.empty() && prefix.empty()) return "is a name that " + who + verb;
    if (what.empty()) return "begins " + std::string(prefix) + ", as the names of " + who + " do";
    const std::string made_name = "gives its header " + what + id + ", which ";
    if (prefix.empty()) return made_name + who + verb + " too";
    return made_name + "begins " + std::string(prefix) + ", as the names of " + who + " do";
  }
  return {};
}

}  // namespace

std::string macro_stem(std::string_view name) {
  std::string upper(name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return upper;
}

void check_array_name(std::string_view name, const std::string& path) {
  const std::string quoted = "array name \"" + std::string(name) + "\"";
  if (name.empty()) throw error(path, "the array name is empty");
  if (is_digit(name.front())) throw error(path, quoted + " starts with a digit");
  for (char c : name)
    if (!is_letter(c) && !is_digit(c))
      throw error(path, quoted + " is not a C identifier (letters, digits and _ only)");
  if (const std::string_view why = why_not_a_name(name); !why.empty())
    throw error(path, quoted + " " + std::string(why));
  if (const std::string why = clash(name); !why.empty()) throw error(path, quoted + " " + why);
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

std::string suggested_array_name(std::string_view name) {
  const std::string base = array_name_from(name);
  // A suffix clears a whole name, a prefix clears a library's prefix.
  for (std::string candidate : {base, base + "_pic", "pic_" + base, "pic_" + base + "_pic"})
    if (clash(candidate).empty()) return candidate;
  for (int i = 2;; ++i)
    if (const std::string candidate = "pic_" + base + "_" + std::to_string(i); clash(candidate).empty())
      return candidate;
}

}  // namespace pixpack
