/*
 * Checks how a download reserves its file name on disk. `claim_download_name` creates an empty
 * file under the first free name in a folder, and `release_download_claim` removes that file again
 * if the download fails. Both must judge the directory entry itself, so that links are neither
 * written through nor removed. The tests use a real temporary tree, where the root around the
 * download folder plays the part of the outside.
 */
#include "shell/download_claim.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace quorvel::shell {
namespace {

namespace fs = std::filesystem;

// Each test gets its own tree. Link targets lie in `root_`, so a write through a link would show
// up there and is still removed by `TearDown`.
class DownloadClaims : public testing::Test {
 protected:
  void SetUp() override {
    // GLib replaces the X's with a unique suffix and returns a string the caller must free, or
    // null on failure.
    char* made = g_dir_make_tmp("quorvel-downloads-XXXXXX", nullptr);
    ASSERT_NE(made, nullptr);
    root_ = made;
    g_free(made);
    folder_ = root_ / "Downloads";
    fs::create_directory(folder_);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;    // holds the folder and what links point at outside it
  fs::path folder_;  // the download folder
};

// Every kind of directory entry takes the name; the claim never touches what a link leads to.
TEST_F(DownloadClaims, AnyEntryTakesTheNameAndNothingGoesThroughALink) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& folder, const fs::path& outside)> setup;
    const char* claimed;
  };
  const Case cases[] = {
      {"free", [](const fs::path&, const fs::path&) {}, "card.png"},
      {"a file", [](const fs::path& f, const fs::path&) { std::ofstream(f / "card.png") << "x"; },
       "card (2).png"},
      {"a dangling link",
       [](const fs::path& f, const fs::path& o) {
         fs::create_symlink(o / "nowhere.png", f / "card.png");
       },
       "card (2).png"},
      {"a link to a file outside",
       [](const fs::path& f, const fs::path& o) {
         std::ofstream(o / "target.png") << "keep";
         fs::create_symlink(o / "target.png", f / "card.png");
       },
       "card (2).png"},
      {"a directory",
       [](const fs::path& f, const fs::path&) { fs::create_directory(f / "card.png"); },
       "card (2).png"},
      {"a link where the web view's intermediate file goes",
       [](const fs::path& f, const fs::path& o) {
         // `card.png` itself is free in this row; the number goes up because the intermediate name
         // beside it is taken.
         fs::create_symlink(o / "nowhere", f / "card.png.wkdownload");
       },
       "card (2).png"},
      {"the first two numbered variants by links",
       [](const fs::path& f, const fs::path& o) {
         // Neither link has a target, yet both names count as taken, so the claim passes over the
         // plain name and (2) and lands on (3).
         fs::create_symlink(o / "a", f / "card.png");
         fs::create_symlink(o / "b", f / "card (2).png");
       },
       "card (3).png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing the folder deletes the links in it but not their targets, so the files outside are
    // removed one by one. A `target.png` left from an earlier row would otherwise be checked again
    // in later ones.
    fs::remove_all(folder_);
    fs::create_directory(folder_);
    fs::remove(root_ / "nowhere.png");
    fs::remove(root_ / "target.png");
    c.setup(folder_, root_);
    const DownloadClaim claim = claim_download_name(folder_.string(), "card.png");
    EXPECT_EQ(claim.error, "");
    ASSERT_EQ(claim.name, c.claimed);
    const fs::path claimed = folder_ / claim.name;
    // `symlink_status` looks at the entry without following it; `status` would also accept a link
    // to a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(claimed)));
    EXPECT_EQ(fs::file_size(claimed), 0u);
    // This file would appear if the claim had been created through the dangling link.
    EXPECT_FALSE(fs::exists(root_ / "nowhere.png"));
    // Only one row makes this file. Opening it through the link with truncation would have emptied
    // it.
    if (fs::exists(root_ / "target.png")) {
      std::ifstream in(root_ / "target.png");
      std::string kept;
      in >> kept;
      EXPECT_EQ(kept, "keep");
    }
  }
}

TEST_F(DownloadClaims, TwoClaimsOfOneNameGetTwoFiles) {
  EXPECT_EQ(claim_download_name(folder_.string(), "a.png").name, "a.png");
  // The empty file from the first claim already holds the name, before a download has written a
  // byte.
  EXPECT_EQ(claim_download_name(folder_.string(), "a.png").name, "a (2).png");
}

TEST_F(DownloadClaims, AFolderThatCannotBeWrittenIsReportedWithItsPath) {
  // The folder is never created, so the claim must fail with the system's message and the full
  // path it tried, and leave the name empty.
  const std::string missing = (folder_ / "gone").string();
  const DownloadClaim claim = claim_download_name(missing, "a.png");
  EXPECT_EQ(claim.name, "");
  EXPECT_EQ(claim.error, std::string("No such file or directory: ") + missing + "/a.png");
}

TEST_F(DownloadClaims, AFailedDownloadReleasesOnlyItsEmptyClaim) {
  const DownloadClaim claim = claim_download_name(folder_.string(), "a.png");
  release_download_claim((folder_ / claim.name).string());
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder_ / "a.png")));
  // Of three entries only the empty claim may go: a file with data stays, and so does a link, even
  // one without a target.
  std::ofstream(folder_ / "written.png") << "data";
  release_download_claim((folder_ / "written.png").string());
  EXPECT_TRUE(fs::exists(folder_ / "written.png"));
  fs::create_symlink(root_ / "nowhere", folder_ / "link.png");
  release_download_claim((folder_ / "link.png").string());
  EXPECT_TRUE(fs::is_symlink(folder_ / "link.png"));
}

}  // namespace
}  // namespace quorvel::shell
