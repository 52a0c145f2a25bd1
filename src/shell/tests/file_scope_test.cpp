/*
 * Checks which paths may be read and written, and how the text files behind them are treated.
 * `normalize_path` brings a path into one form, `FileScope` remembers what was picked, and
 * `read_text_file` and `write_text_file` consult the scope before they use a file. A scope starts
 * out empty, so a new one knows none of the earlier picks. The tests on real files cover saving
 * over existing files, saving through links, and files exchanged between the pick and the use.
 */
#include "shell/file_scope.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "shell/tests/test_files.h"
#include "shell/text_files.h"

namespace quorvel::shell {
namespace {

namespace fs = std::filesystem;

TEST(FileScope, NormalisesPaths) {
  struct Case {
    const char* in;
    const char* out;  // nullptr: refused
  };
  // Extra slashes, "." and a trailing slash disappear, and ".." removes the part before it but
  // stops at the root: "/../../etc/passwd" becomes "/etc/passwd". Relative paths are refused, not
  // completed.
  const Case cases[] = {
      {"/a/b/c.md", "/a/b/c.md"},
      {"/a//b///c.md", "/a/b/c.md"},
      {"/a/./b/c.md", "/a/b/c.md"},
      {"/a/x/../b/c.md", "/a/b/c.md"},
      {"/../../etc/passwd", "/etc/passwd"},
      {"/", "/"},
      {"/a/b/", "/a/b"},
      {"a/b", nullptr},
      {"", nullptr},
      {"./a", nullptr},
  };
  for (const Case& c : cases) {
    std::optional<std::string> normal = normalize_path(c.in);
    if (c.out == nullptr) {
      EXPECT_FALSE(normal) << c.in;
    } else {
      EXPECT_EQ(normal, c.out) << c.in;
    }
  }
  // The explicit length keeps the zero byte in the view. System calls would end such a path at
  // "/a", so it has to be refused.
  EXPECT_FALSE(normalize_path(std::string_view("/a\0b", 4)));
}

TEST(FileScope, FilesAndFolders) {
  FileScope scope;
  EXPECT_FALSE(scope.allows("/home/u/a.md"));
  scope.allow_file("/home/u/a.md");
  EXPECT_TRUE(scope.allows("/home/u/a.md"));
  // The path is normalised before the lookup, so this one is the picked file again.
  EXPECT_TRUE(scope.allows("/home/u/x/../a.md"));
  EXPECT_FALSE(scope.allows("/home/u/b.md"));
  // Picking a file does not open its folder.
  EXPECT_FALSE(scope.allows("/home/u"));
  // With false, only direct children of the folder are allowed, not deeper files and not the
  // folder itself.
  scope.allow_directory("/home/u/notes", false);
  EXPECT_TRUE(scope.allows("/home/u/notes/one.md"));
  EXPECT_FALSE(scope.allows("/home/u/notes/deep/two.md"));
  EXPECT_FALSE(scope.allows("/home/u/notes"));
  // Shares the text "/home/u/notes" but not the folder: a match must end at a slash.
  EXPECT_FALSE(scope.allows("/home/u/notes-other/one.md"));
  // Starts inside the folder but normalises to "/home/u/secret.md".
  EXPECT_FALSE(scope.allows("/home/u/notes/../secret.md"));
  // With true, files at any depth below the folder are allowed.
  scope.allow_directory("/srv/all", true);
  EXPECT_TRUE(scope.allows("/srv/all/a/b/c.md"));
  EXPECT_FALSE(scope.allows("/srv/allx/a.md"));
}

class TextFiles : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.empty());
    file_ = dir_ / "draft.md";
    std::ofstream(file_) << "# 标题\r\n正文\n";
  }
  TempFolder folder_{"quorvel-scope-XXXXXX"};
  // Refers into `folder_`, so it must stay declared after it: members are initialised in the order
  // of declaration.
  const fs::path& dir_ = folder_.path;
  fs::path file_;
};

TEST_F(TextFiles, ForbiddenUntilPickedAndAgainAfterARestart) {
  const std::string path = file_.string();
  {
    FileScope scope;
    commands::Answer before = read_text_file(scope, path);
    EXPECT_EQ(before, commands::Answer::error("forbidden path: " + path));
    scope.allow_file(path);  // the open dialog returned it
    commands::Answer after = read_text_file(scope, path);
    // The answer is a JSON string, so the line breaks come back as escapes, and the "\r\n" is kept
    // as it was.
    EXPECT_EQ(after, commands::Answer::value("\"# 标题\\r\\n正文\\n\""));
  }
  // A new scope stands for the next start of the program; the earlier pick must not carry over.
  FileScope restarted;
  EXPECT_EQ(read_text_file(restarted, path), commands::Answer::error("forbidden path: " + path));
  EXPECT_EQ(write_text_file(restarted, path, "x"),
            commands::Answer::error("forbidden path: " + path));
  std::ifstream in(file_);
  std::string first;
  std::getline(in, first);
  // `getline` removes only the "\n". The unchanged line shows that the refused write did not reach
  // the file.
  EXPECT_EQ(first, "# 标题\r");
}

TEST_F(TextFiles, WriteOnlyAtThePickedPath) {
  FileScope scope;
  const std::string saved = (dir_ / "export.html").string();
  scope.allow_file(saved);  // the save dialog returned it
  EXPECT_EQ(write_text_file(scope, saved, "<p>你好</p>"), commands::Answer::null());
  EXPECT_EQ(read_text_file(scope, saved), commands::Answer::value("\"<p>你好</p>\""));
  // Normalises to `other.html` in the same folder, which was not picked. The error quotes the path
  // as it was given, not its normal form.
  const std::string sneaky = (dir_ / "sub" / ".." / "other.html").string();
  EXPECT_EQ(write_text_file(scope, sneaky, "x"),
            commands::Answer::error("forbidden path: " + sneaky));
  EXPECT_FALSE(fs::exists(dir_ / "other.html"));
  EXPECT_EQ(write_text_file(scope, "relative.md", "x"),
            commands::Answer::error("forbidden path: relative.md"));
}

TEST_F(TextFiles, FailuresAreMessages) {
  FileScope scope;
  const std::string binary = (dir_ / "image.png").string();
  // The length 6 covers all the bytes. 0x89 cannot begin a UTF-8 character, so reading must fail.
  std::ofstream(binary, std::ios::binary) << std::string("\x89PNG\xff\xfe", 6);
  scope.allow_file(binary);
  commands::Answer not_text = read_text_file(scope, binary);
  EXPECT_FALSE(not_text.ok);
  EXPECT_EQ(not_text.text, "file is not valid UTF-8 text: " + binary);
  const std::string missing = (dir_ / "gone.md").string();
  // A path may be allowed before its file exists; the failure then comes from the read, not from
  // the scope.
  scope.allow_file(missing);
  commands::Answer gone = read_text_file(scope, missing);
  EXPECT_FALSE(gone.ok);
  EXPECT_TRUE(gone.text.starts_with("failed to read file at path: " + missing)) << gone.text;
  // Saving does not create missing folders, so this fails although the path is allowed.
  const std::string no_folder = (dir_ / "none" / "x.md").string();
  scope.allow_file(no_folder);
  EXPECT_FALSE(write_text_file(scope, no_folder, "x").ok);
}

TEST_F(TextFiles, SavingOverAFileKeepsItsModeAndStaysAtomic) {
  FileScope scope;
  struct Case {
    mode_t mode;
  };
  // 0444 is the telling case: an ordinary user cannot open such a file for writing, but can put a
  // new file in its place, as that takes write permission on the folder only. The new file must
  // then be given the old mode.
  for (const Case c : {Case{0600}, Case{0640}, Case{0755}, Case{0444}}) {
    ASSERT_EQ(chmod(file_.c_str(), c.mode), 0);
    scope.allow_file(file_.string());
    ASSERT_EQ(write_text_file(scope, file_.string(), "new text"), commands::Answer::null())
        << c.mode;
    struct stat info {};
    ASSERT_EQ(lstat(file_.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, c.mode) << std::oct << c.mode;
    EXPECT_EQ(file_contents(file_), "new text");
  }
  // The owner stays where the process may set it (only a privileged one may give files away).
  if (geteuid() == 0) {
    ASSERT_EQ(chown(file_.c_str(), 4321, 4321), 0);
    scope.allow_file(file_.string());
    ASSERT_EQ(write_text_file(scope, file_.string(), "owned"), commands::Answer::null());
    struct stat info {};
    ASSERT_EQ(stat(file_.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 4321u);
  }
  // Nothing is left beside the file.
  std::size_t entries = 0;
  // Counts everything except the saved file, so a temporary file left behind would show.
  for (const auto& entry : fs::directory_iterator(dir_)) entries += entry.path() != file_;
  EXPECT_EQ(entries, 0u);
  // A new file gets the usual mode for new files.
  const fs::path fresh = dir_ / "fresh.md";
  scope.allow_file(fresh.string());
  // Fixes the mask so that the result does not depend on the environment: 0666 without 022 is
  // 0644. The old mask is restored right after the write.
  const mode_t mask = umask(022);
  EXPECT_EQ(write_text_file(scope, fresh.string(), "x"), commands::Answer::null());
  umask(mask);
  struct stat info {};
  ASSERT_EQ(stat(fresh.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
}

TEST_F(TextFiles, SavingAtAPickedLinkWritesThroughToItsTarget) {
  const fs::path target_dir = dir_ / "synced";
  fs::create_directory(target_dir);
  const fs::path target = target_dir / "notes.md";
  std::ofstream(target) << "old";
  ASSERT_EQ(chmod(target.c_str(), 0600), 0);
  const fs::path link = dir_ / "notes.md";
  fs::create_symlink(target, link);
  FileScope scope;
  scope.allow_file(link.string());
  ASSERT_EQ(write_text_file(scope, link.string(), "through"), commands::Answer::null());
  // Replacing the file at the picked path itself would have turned the link into a regular file
  // and left the target with its old text.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(file_contents(target), "through");
  struct stat info {};
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  // Saved again without a new pick, and read back, through the same link.
  EXPECT_EQ(write_text_file(scope, link.string(), "again"), commands::Answer::null());
  // If a save put a new file in the target's place, the scope has to accept that one too, or this
  // would be refused like the swapped files in the next test.
  EXPECT_EQ(read_text_file(scope, link.string()), commands::Answer::value("\"again\""));
}

// A picked file that is replaced by a link (or by another file) after the pick is not used.
TEST_F(TextFiles, APickedFileSwappedAfterThePickIsRefused) {
  const fs::path secret = dir_ / "secret.txt";
  std::ofstream(secret) << "secret";
  const std::string path = file_.string();
  const commands::Answer forbidden = commands::Answer::error("forbidden path: " + path);
  struct Swap {
    const char* label;
    void (*apply)(const fs::path& picked, const fs::path& secret);
  };
  const Swap swaps[] = {
      {"link to another file",
       [](const fs::path& picked, const fs::path& other) {
         fs::remove(picked);
         fs::create_symlink(other, picked);
       }},
      {"another file moved in",
       [](const fs::path& picked, const fs::path& other) {
         // Copying and then renaming leaves a regular file at the same path, so comparing paths or
         // file types would not notice the swap.
         fs::copy_file(other, picked.string() + ".new");
         fs::rename(picked.string() + ".new", picked);
       }},
  };
  for (const Swap& swap : swaps) {
    std::ofstream(file_, std::ios::trunc) << "draft";
    FileScope scope;
    // Picked while the draft is still in place; the swap has to come after this for the scope to
    // have something to compare with.
    scope.allow_file(path);
    swap.apply(file_, secret);
    EXPECT_EQ(read_text_file(scope, path), forbidden) << swap.label;
    EXPECT_EQ(write_text_file(scope, path, "overwrite"), forbidden) << swap.label;
    // Guards against a write that is answered with an error but has already gone through the link.
    EXPECT_EQ(file_contents(secret), "secret") << swap.label;
    // Must happen before the next round: after the first swap `file_` is a link to the secret, and
    // opening it with truncation would overwrite the secret.
    fs::remove(file_);
  }
  // A path that did not exist when picked, where a link appears before the save.
  FileScope scope;
  // The loop removed `file_`, so nothing exists here at the time of the pick. Creating a new file
  // at such a path is allowed elsewhere, but a link that has appeared in the meantime is not
  // followed.
  scope.allow_file(path);
  fs::create_symlink(secret, file_);
  EXPECT_EQ(write_text_file(scope, path, "overwrite"), forbidden);
  EXPECT_EQ(read_text_file(scope, path), forbidden);
  EXPECT_EQ(file_contents(secret), "secret");
}

}  // namespace
}  // namespace quorvel::shell
