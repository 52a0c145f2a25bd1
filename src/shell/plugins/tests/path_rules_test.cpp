/*
 * Runs the path functions over tables of input texts and expected results, from taking names
 * apart, through normalising and joining, to finding the folder behind a number. The working
 * directory and the user's folders are passed in as arguments, so the expected texts can be
 * written out in full. A missing answer and an empty one are kept apart throughout.
 */
#include "shell/plugins/path_rules.h"

#include <gtest/gtest.h>

namespace quorvel::shell::paths {
namespace {

constexpr std::optional<std::string_view> kNone = std::nullopt;

TEST(PathRules, NameQueries) {
  struct Case {
    const char* path;
    std::optional<std::string_view> base, dir, ext;
  };
  // A missing answer is not an empty one: "draft.md" has the empty folder, "/" has none. A leading
  // dot starts no extension, while a final dot gives an empty one. ".." counts as a component but
  // is no name, so "a/.." has a folder and no base name.
  const Case cases[] = {
      {"/home/u/notes/draft.md", "draft.md", "/home/u/notes", "md"},
      {"/home/u/notes/", "notes", "/home/u", kNone},
      {"notes//draft.tar.gz", "draft.tar.gz", "notes", "gz"},
      {"a/./b/.", "b", "a", kNone},  // "." segments are no components
      {"draft.md", "draft.md", "", "md"},
      {"./draft.md", "draft.md", ".", "md"},
      {".bashrc", ".bashrc", "", kNone},
      {"name.", "name.", "", ""},
      {"/draft", "draft", "/", kNone},
      {"/", kNone, kNone, kNone},
      {"", kNone, kNone, kNone},
      {".", kNone, "", kNone},
      {"a/..", kNone, "a", kNone},
      {"../x", "x", "..", kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(basename(c.path, std::nullopt), c.base) << c.path;
    EXPECT_EQ(dirname(c.path), c.dir) << c.path;
    EXPECT_EQ(extname(c.path), c.ext) << c.path;
  }
  EXPECT_EQ(basename("/a/draft.md", ".md"), "draft");
  EXPECT_EQ(basename("/a/draft.md", ".txt"), "draft.md");
  EXPECT_TRUE(is_absolute("/a"));
  EXPECT_FALSE(is_absolute("a/b"));
  EXPECT_FALSE(is_absolute(""));
}

TEST(PathRules, NormalizeJoinResolve) {
  struct Case {
    const char* path;
    const char* normalized;
  };
  // Above the root ".." is dropped, but a relative path keeps it: "a/../../b" becomes "../b". A
  // final slash survives.
  const Case cases[] = {
      {"", "."},         {".", "."},           {"./", "./"},          {"..", ".."},
      {"/..", "/"},      {"/a/../../b", "/b"}, {"a/../../b", "../b"}, {"a//b/./c/", "a/b/c/"},
      {"/a/b/..", "/a"}, {"a/..", "."},        {"a/../", "./"},       {"//a", "/a"},
  };
  for (const Case& c : cases) EXPECT_EQ(normalize(c.path), c.normalized) << c.path;

  EXPECT_EQ(join({}), ".");
  EXPECT_EQ(join({"", ""}), ".");
  EXPECT_EQ(join({"/home/u", "notes", "../cards", "a.json"}), "/home/u/cards/a.json");
  // join only strings the parts together, so a later "/b" does not start over. In resolve it does:
  // "/z" discards "/x" and "y".
  EXPECT_EQ(join({"a", "/b"}), "a/b");
  EXPECT_EQ(join({"a", "b/"}), "a/b/");

  EXPECT_EQ(resolve({}, "/work"), "/work");
  EXPECT_EQ(resolve({"notes", "a.md"}, "/work"), "/work/notes/a.md");
  EXPECT_EQ(resolve({"/x", "y", "/z", "w/"}, "/work"), "/z/w");
  EXPECT_EQ(resolve({"../../.."}, "/work/a"), "/");
}

UserFolders fixture() {
  UserFolders f;
  f.home = "/home/u";
  f.data = "/home/u/.local/share";
  f.config = "/home/u/.config";
  f.cache = "/home/u/.cache";
  f.runtime = "/run/user/1000";
  f.temp = "/tmp";
  f.download = "/home/u/下载";
  f.desktop = "/home/u/Desktop";
  f.executable = "/opt/quorvel/quorvel";
  return f;
}

TEST(PathRules, BaseDirectories) {
  UserFolders f = fixture();
  struct Case {
    int number;
    std::optional<std::string_view> folder;
  };
  // Folder 17 is the data folder, the app's id and "logs" put together. Folder 19 falls back to
  // .local/bin under home because bin_home is not set.
  const Case cases[] = {
      {1, kNone},  // no music folder set
      {2, "/home/u/.cache"},
      {3, "/home/u/.config"},
      {4, "/home/u/.local/share"},
      {5, "/home/u/.local/share"},
      {7, "/home/u/下载"},
      {11, "/opt/quorvel"},
      {12, "/tmp"},
      {13, "/home/u/.config/com.quorvel.app"},
      {14, "/home/u/.local/share/com.quorvel.app"},
      {15, "/home/u/.local/share/com.quorvel.app"},
      {16, "/home/u/.cache/com.quorvel.app"},
      {17, "/home/u/.local/share/com.quorvel.app/logs"},
      {18, "/home/u/Desktop"},
      {19, "/home/u/.local/bin"},
      {20, "/home/u/.local/share/fonts"},
      {21, "/home/u"},
      {22, "/run/user/1000"},
      {23, kNone},
  };
  for (const Case& c : cases) {
    std::optional<BaseDirectory> directory = base_directory_from(c.number);
    // The value is dereferenced in the next step, so an unknown number must stop the test.
    ASSERT_TRUE(directory) << c.number;
    EXPECT_EQ(base_directory(*directory, f, "com.quorvel.app", "quorvel"), c.folder) << c.number;
  }
  EXPECT_FALSE(base_directory_from(0));
  EXPECT_FALSE(base_directory_from(24));

  f.bin_home = "/home/u/bin";
  EXPECT_EQ(base_directory(BaseDirectory::Executable, f, "id", "quorvel"), "/home/u/bin");
  // A program in /usr/bin has its resources in /usr/lib under the given name, not beside itself as
  // in /opt.
  f.executable = "/usr/bin/quorvel";
  EXPECT_EQ(base_directory(BaseDirectory::Resource, f, "id", "quorvel"), "/usr/lib/quorvel");
  // An empty folder counts as unset, and so does what is built on it: the log folder goes with
  // data.
  f.runtime.clear();
  f.data.clear();
  EXPECT_FALSE(base_directory(BaseDirectory::Runtime, f, "id", "quorvel"));
  EXPECT_FALSE(base_directory(BaseDirectory::AppLog, f, "id", "quorvel"));
}

}  // namespace
}  // namespace quorvel::shell::paths
