/*
 * Takes path texts apart and rebuilds them in two separate ways, without touching the file system.
 * The name queries split with components_of, whose spans point into the caller's text, so their
 * answers keep its spelling and leave ".." unapplied. normalize and resolve instead fold the
 * segments and write the text anew, and join ends in normalize. base_directory picks from folders
 * that the caller has already gathered, and carries an empty text through to the end as the sign
 * of a missing folder.
 */
#include "shell/plugins/path_rules.h"

namespace quorvel::shell::paths {
namespace {

// Half-open offsets, meaningful only with the text that was split.
struct Span {
  std::size_t begin;
  std::size_t end;
};

// The components after the root or a leading ".": non-empty segments other than ".".
struct Components {
  bool root = false;
  bool leading_dot = false;
  std::size_t body_start = 0;  // where the first component may begin
  std::vector<Span> body;
};

// A "." at the start is kept apart because dirname needs it: "./a" and "a" have the same single
// component, but body_start is 1 for the first and 0 for the second, which gives the parents "."
// and "".
Components components_of(std::string_view path) {
  Components parts;
  std::size_t at = 0;
  if (!path.empty() && path[0] == '/') {
    parts.root = true;
    at = 1;
  } else if (path.size() >= 1 && path[0] == '.' && (path.size() == 1 || path[1] == '/')) {
    parts.leading_dot = true;
    at = 1;
  }
  parts.body_start = at;
  // The bound includes the size itself, so a last, possibly empty, segment is looked at before
  // `at` moves past the end. "a//b/" visits "a", "", "b", "" and keeps the spans 0-1 and 3-4.
  while (at <= path.size()) {
    std::size_t next = path.find('/', at);
    if (next == std::string_view::npos) next = path.size();
    std::string_view segment = path.substr(at, next - at);
    if (!segment.empty() && segment != ".") parts.body.push_back({at, next});
    at = next + 1;
  }
  return parts;
}

std::string_view text_of(std::string_view path, Span span) {
  return path.substr(span.begin, span.end - span.begin);
}

// The view points into `path` and must not outlive it. Only a final ".." takes the name away:
// "../a" is still named "a".
std::optional<std::string_view> file_name(std::string_view path) {
  Components parts = components_of(path);
  if (parts.body.empty()) return std::nullopt;
  std::string_view last = text_of(path, parts.body.back());
  if (last == "..") return std::nullopt;
  return last;
}

// Segments with "." dropped and ".." applied; ".." above the start is kept when allowed.
std::vector<std::string_view> fold_segments(std::string_view path, bool keep_above) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while (at <= path.size()) {
    std::size_t next = path.find('/', at);
    if (next == std::string_view::npos) next = path.size();
    std::string_view segment = path.substr(at, next - at);
    at = next + 1;
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") {
      // A ".." that was kept must not be removed by the next one, or "../.." would fold to
      // nothing. "a/../../b" gives "../b" with keep_above and "b" without.
      if (!out.empty() && out.back() != "..") {
        out.pop_back();
      } else if (keep_above) {
        out.push_back(segment);
      }
      continue;
    }
    out.push_back(segment);
  }
  return out;
}

std::string joined(const std::vector<std::string_view>& segments) {
  std::string out;
  for (std::string_view segment : segments) {
    // The test for a first segment works because fold_segments yields no empty ones.
    if (!out.empty()) out += '/';
    out += segment;
  }
  return out;
}

// An unset base has to stay unset: join skips empty parts, so it would turn "" and "fonts" into
// the relative path "fonts", which base_directory would answer as a folder.
std::string below(std::string_view base, std::string_view name) {
  return base.empty() ? std::string() : join({std::string(base), std::string(name)});
}

}  // namespace

std::optional<std::string> basename(std::string_view path, std::optional<std::string_view> ext) {
  std::optional<std::string_view> name = file_name(path);
  if (!name) return std::nullopt;
  // The ending is compared as plain text, dot or not: "a.txt" with ".txt" gives "a", with "txt"
  // gives "a.".
  if (ext && name->ends_with(*ext)) name = name->substr(0, name->size() - ext->size());
  return std::string(*name);
}

std::optional<std::string> dirname(std::string_view path) {
  Components parts = components_of(path);
  if (parts.body.empty()) {
    // "." has the empty parent; the root and "" have none.
    if (parts.leading_dot) return std::string();
    return std::nullopt;
  }
  // Cutting where the component before the last ends drops the separators and "." segments after
  // it, and leaves earlier ones alone: "/a//b/./c/" gives "/a//b".
  if (parts.body.size() >= 2)
    return std::string(path.substr(0, parts.body[parts.body.size() - 2].end));
  // With a single component the parent is whatever stood before it: "/" for "/a", "." for "./a".
  return std::string(path.substr(0, parts.body_start));
}

std::optional<std::string> extname(std::string_view path) {
  std::optional<std::string_view> name = file_name(path);
  if (!name) return std::nullopt;
  std::size_t dot = name->rfind('.');
  // A dot in front marks a hidden name, not an extension. A final dot counts, so "name." has the
  // extension "".
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return std::string(name->substr(dot + 1));
}

bool is_absolute(std::string_view path) { return !path.empty() && path[0] == '/'; }

std::string normalize(std::string_view path) {
  if (path.empty()) return ".";
  bool absolute = is_absolute(path);
  bool trailing = path.back() == '/';
  // Above the root there is nothing to keep, so "/../a" becomes "/a", while "../a" stays as it is.
  std::string out = joined(fold_segments(path, !absolute));
  if (out.empty()) {
    if (absolute) return "/";
    // "a/../" gives "./" and "a/.." gives ".".
    return trailing ? "./" : ".";
  }
  if (trailing) out += '/';
  return absolute ? "/" + out : out;
}

std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    // An absolute part after the first is only appended: "a" and "/b" make "a//b", which normalize
    // folds to "a/b".
    if (!out.empty()) out += '/';
    out += part;
  }
  return out.empty() ? "." : normalize(out);
}

std::string resolve(const std::vector<std::string>& parts, std::string_view cwd) {
  std::string path;
  bool absolute = false;
  // Going from the last part back, the walk can stop at the first absolute one: for "/x", "/a",
  // "b" it builds "/a/b" and never reads "/x".
  for (auto part = parts.rbegin(); part != parts.rend() && !absolute; ++part) {
    if (part->empty()) continue;
    path = path.empty() ? *part : *part + "/" + path;
    absolute = is_absolute(*part);
  }
  if (!absolute) {
    path = path.empty() ? std::string(cwd) : std::string(cwd) + "/" + path;
    absolute = is_absolute(cwd);
  }
  std::string out = joined(fold_segments(path, !absolute));
  if (absolute) return "/" + out;
  return out.empty() ? "." : out;
}

std::optional<BaseDirectory> base_directory_from(long long number) {
  // The cast below relies on the enum having no gaps between Audio and Template; a folder added
  // outside them needs new bounds here.
  if (number < static_cast<int>(BaseDirectory::Audio) ||
      number > static_cast<int>(BaseDirectory::Template)) {
    return std::nullopt;
  }
  return static_cast<BaseDirectory>(number);
}

std::optional<std::string> base_directory(BaseDirectory directory, const UserFolders& folders,
                                          std::string_view identifier,
                                          std::string_view package_name) {
  std::string found;
  switch (directory) {
    case BaseDirectory::Audio: found = folders.music; break;
    case BaseDirectory::Cache: found = folders.cache; break;
    case BaseDirectory::Config: found = folders.config; break;
    case BaseDirectory::Data:
    case BaseDirectory::LocalData: found = folders.data; break;
    case BaseDirectory::Document: found = folders.documents; break;
    case BaseDirectory::Download: found = folders.download; break;
    case BaseDirectory::Picture: found = folders.pictures; break;
    case BaseDirectory::Public: found = folders.public_share; break;
    case BaseDirectory::Video: found = folders.videos; break;
    case BaseDirectory::Resource: {
      // Beside the program; a program installed in /usr/bin keeps them in /usr/lib/NAME.
      std::optional<std::string> folder = dirname(folders.executable);
      // Without a readable program path dirname gives nothing and `found` stays empty.
      // "/opt/app/prog" gives "/opt/app".
      if (folder && *folder == "/usr/bin") {
        found = "/usr/lib/" + std::string(package_name);
      } else if (folder && is_absolute(*folder)) {
        found = *folder;
      }
      break;
    }
    case BaseDirectory::Temp: found = folders.temp; break;
    case BaseDirectory::AppConfig: found = below(folders.config, identifier); break;
    case BaseDirectory::AppData:
    case BaseDirectory::AppLocalData: found = below(folders.data, identifier); break;
    case BaseDirectory::AppCache: found = below(folders.cache, identifier); break;
    // The inner call passes an unset data folder on as "", so the outer one stays empty too.
    case BaseDirectory::AppLog: found = below(below(folders.data, identifier), "logs"); break;
    case BaseDirectory::Desktop: found = folders.desktop; break;
    case BaseDirectory::Executable:
      found = is_absolute(folders.bin_home) ? folders.bin_home : below(folders.home, ".local/bin");
      break;
    case BaseDirectory::Font: found = below(folders.data, "fonts"); break;
    case BaseDirectory::Home: found = folders.home; break;
    case BaseDirectory::Runtime: found = folders.runtime; break;
    case BaseDirectory::Template: found = folders.templates; break;
  }
  if (found.empty()) return std::nullopt;
  return found;
}

std::string unknown_path_message() { return "unknown path"; }

}  // namespace quorvel::shell::paths
