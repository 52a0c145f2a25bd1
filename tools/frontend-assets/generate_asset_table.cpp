// frontend-assets: compiles a built web UI folder into the asset table of the program.
//   frontend-assets --dir DIST --out FILE.cpp --function NAME
// Every file is Brotli-compressed (quality 11); every script file gets its policy hash; every
// HTML page gets the hashes of its inline scripts. The output is rewritten only when it changes.
#include <brotli/encode.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "perfect_hash.h"
#include "script_hash.h"

namespace fs = std::filesystem;
using namespace quorvel::assets;

namespace {

struct InputFile {
  std::string path;  // "/..."
  std::string mime;
  std::string bytes;
  std::string compressed;
};

std::string lower_extension(const fs::path& path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

std::string mime_type(const fs::path& path) {
  static const std::pair<const char*, const char*> table[] = {
      {".html", "text/html; charset=utf-8"},
      {".htm", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".txt", "text/plain; charset=utf-8"},
      {".wasm", "application/wasm"},
  };
  std::string ext = lower_extension(path);
  for (const auto& [extension, type] : table) {
    if (ext == extension) return type;
  }
  return "application/octet-stream";
}

bool is_script(const fs::path& path) {
  std::string ext = lower_extension(path);
  return ext == ".js" || ext == ".mjs";
}

bool is_page(const fs::path& path) {
  std::string ext = lower_extension(path);
  return ext == ".html" || ext == ".htm";
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream data;
  data << in.rdbuf();
  return data.str();
}

std::string compress(const std::string& bytes) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16, '\0');
  size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                             bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data()))) {
    throw std::runtime_error("brotli compression failed");
  }
  out.resize(size);
  return out;
}

std::string ascii_lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Hashes of the inline scripts (script elements without a src attribute) of a page.
std::vector<std::string> inline_script_hashes(const std::string& html) {
  std::vector<std::string> hashes;
  std::string lower = ascii_lower(html);
  std::size_t at = 0;
  while ((at = lower.find("<script", at)) != std::string::npos) {
    std::size_t tag_end = lower.find('>', at);
    if (tag_end == std::string::npos) break;
    std::string tag = lower.substr(at, tag_end - at);
    std::size_t close = lower.find("</script", tag_end);
    if (close == std::string::npos) break;
    bool has_src = tag.find(" src=") != std::string::npos ||
                   tag.find("\tsrc=") != std::string::npos ||
                   tag.find("\nsrc=") != std::string::npos;
    if (!has_src) hashes.push_back(script_hash(html.substr(tag_end + 1, close - tag_end - 1)));
    at = close;
  }
  return hashes;
}

std::string c_string(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\' || c < 0x20 || c >= 0x7f || c == '?') {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\%03o", c);
      out += buffer;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

void write_bytes(std::ostream& out, const std::string& name, const std::string& bytes) {
  out << "alignas(16) const std::uint8_t " << name << "[] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i % 20 == 0) out << "\n ";
    out << ' ' << static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << ',';
  }
  if (bytes.empty()) out << "0";
  out << "\n};\n";
}

std::string generate(const std::vector<InputFile>& files, const PerfectHash& hash,
                     const std::vector<std::string>& script_hashes,
                     const std::vector<std::pair<std::string, std::vector<std::string>>>& pages,
                     const std::string& function) {
  std::ostringstream out;
  out << "// Generated by tools/frontend-assets from the built web UI. Do not edit.\n"
         "#include <array>\n#include <cstdint>\n#include <span>\n#include <string_view>\n\n"
         "#include \"frontend_assets.h\"\n\nnamespace {\n\n";
  for (std::size_t i = 0; i < files.size(); ++i) {
    write_bytes(out, "kData" + std::to_string(i), files[i].compressed);
  }
  std::vector<std::size_t> by_slot(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) by_slot[hash.slot_of[i]] = i;
  if (!files.empty()) {
    out << "\nconst quorvel::config::AssetFile kFiles[] = {\n";
    for (std::size_t i : by_slot) {
      out << "    {" << c_string(files[i].path) << ", " << c_string(files[i].mime) << ", {kData"
          << i << ", " << files[i].compressed.size() << "}, " << files[i].bytes.size() << "},\n";
    }
    out << "};\n\nconst std::array<std::uint32_t, 2> kDisplacements[] = {\n";
    for (const auto& pair : hash.displacements)
      out << "    {" << pair[0] << "u, " << pair[1] << "u},\n";
    out << "};\n";
  }
  if (!script_hashes.empty()) {
    out << "\nconst std::string_view kScriptHashes[] = {\n";
    for (const std::string& h : script_hashes) out << "    " << c_string(h) << ",\n";
    out << "};\n";
  }
  for (std::size_t p = 0; p < pages.size(); ++p) {
    if (pages[p].second.empty()) continue;
    out << "\nconst std::string_view kPageHashes" << p << "[] = {\n";
    for (const std::string& h : pages[p].second) out << "    " << c_string(h) << ",\n";
    out << "};\n";
  }
  if (!pages.empty()) {
    out << "\nconst quorvel::config::PageScriptHashes kPages[] = {\n";
    for (std::size_t p = 0; p < pages.size(); ++p) {
      out << "    {" << c_string(pages[p].first) << ", ";
      if (pages[p].second.empty()) {
        out << "{}";
      } else {
        out << "kPageHashes" << p;
      }
      out << "},\n";
    }
    out << "};\n";
  }
  out << "\n}  // namespace\n\nnamespace quorvel::config {\n\nFrontendAssets " << function
      << "() {\n  FrontendAssets assets;\n  assets.hash_key = " << hash.key << "ULL;\n";
  if (!files.empty()) {
    out << "  assets.displacements = kDisplacements;\n  assets.files = kFiles;\n";
  }
  if (!script_hashes.empty()) out << "  assets.script_hashes = kScriptHashes;\n";
  if (!pages.empty()) out << "  assets.page_script_hashes = kPages;\n";
  out << "  return assets;\n}\n\n}  // namespace quorvel::config\n";
  return out.str();
}

int usage() {
  std::cerr << "usage: frontend-assets --dir DIST --out FILE.cpp --function NAME\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir, out_path, function;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    if (flag == "--dir")
      dir = argv[i + 1];
    else if (flag == "--out")
      out_path = argv[i + 1];
    else if (flag == "--function")
      function = argv[i + 1];
    else
      return usage();
  }
  if (dir.empty() || out_path.empty() || function.empty() || argc % 2 == 0) return usage();
  try {
    if (!fs::is_directory(dir)) throw std::runtime_error("not a folder: " + dir);
    std::vector<fs::path> paths;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      if (entry.is_regular_file()) paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    std::vector<InputFile> files;
    std::vector<std::string> script_hashes;
    std::vector<std::pair<std::string, std::vector<std::string>>> pages;
    for (const fs::path& path : paths) {
      InputFile file;
      file.path = "/" + fs::relative(path, dir).generic_string();
      file.mime = mime_type(path);
      file.bytes = read_file(path);
      file.compressed = compress(file.bytes);
      if (is_script(path)) script_hashes.push_back(script_hash(file.bytes));
      if (is_page(path)) pages.emplace_back(file.path, inline_script_hashes(file.bytes));
      files.push_back(std::move(file));
    }
    std::vector<std::string> keys;
    for (const InputFile& file : files) keys.push_back(file.path);
    std::optional<PerfectHash> hash = build_perfect_hash(keys);
    if (!hash) throw std::runtime_error("no perfect hash found for the asset paths");
    std::string text = generate(files, *hash, script_hashes, pages, function);
    std::string old;
    if (fs::exists(out_path)) old = read_file(out_path);
    if (old != text) {
      std::ofstream out(out_path, std::ios::binary | std::ios::trunc);
      out << text;
      if (!out) throw std::runtime_error("cannot write " + out_path);
    }
  } catch (const std::exception& error) {
    std::cerr << "frontend-assets: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
