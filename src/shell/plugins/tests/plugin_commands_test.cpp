// The plug-in commands that need no window, through the bridge router: path texts and
// folders, images and their resources, the app queries, and which granted commands stay
// refused.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "shell/plugin_commands.h"
#include "shell/plugins/rgba_answer.h"
#include "shell/shell.h"
#include "shell/tests/test_files.h"

namespace quorvel::config {
FrontendAssets fixture_frontend_assets();
}

namespace quorvel::commands {
// googletest finds this by argument-dependent lookup, so it has to stand in the namespace of
// Answer. A failed comparison then prints whether the answer was a value or an error, with its
// text.
void PrintTo(const Answer& answer, std::ostream* out) {
  *out << (answer.ok ? "value " : "error ") << answer.text;
}
}  // namespace quorvel::commands

namespace quorvel::shell {
namespace {

using Json = nlohmann::json;

// The descriptors of this process that are open on `path`.
std::size_t descriptors_open_on(const std::string& path) {
  // Each entry in /proc/self/fd is a link to what that descriptor has open, so the count comes
  // from comparing link targets with the path. This works on Linux only.
  std::size_t count = 0;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    // The error code form is needed because an entry can vanish between listing and reading; such
    // an entry is skipped instead of throwing.
    if (std::filesystem::read_symlink(fd.path(), error) == path && !error) ++count;
  }
  return count;
}

// Every test gets its own Shell, so a path allowed in one test is not in scope in the next. The
// helpers differ in when they expect the answer: route(), value() and error() before the call
// returns, later() only from the main loop.
class PluginCommands : public testing::Test {
 protected:
  Shell shell{config::build_app_context(config::fixture_frontend_assets())};

  // Only for commands that answer before route_bridge_message returns, because the callback writes
  // to a local variable of this function. A command that answers from the main loop goes through
  // later().
  commands::Answer route(const std::string& cmd, const Json& args) {
    std::optional<commands::Answer> answer;
    route_bridge_message(shell, cmd, args.dump(),
                         [&](commands::Answer a) { answer = std::move(a); });
    EXPECT_TRUE(answer) << cmd << " was not answered at once";
    return answer.value_or(commands::Answer::error("unanswered"));
  }

  // The text of a success is JSON, that of an error is plain words. A failed command therefore
  // gives null instead of being parsed.
  Json value(const std::string& cmd, const Json& args) {
    commands::Answer answer = route(cmd, args);
    EXPECT_TRUE(answer.ok) << cmd << ": " << answer.text;
    return answer.ok ? Json::parse(answer.text) : Json();
  }

  std::string error(const std::string& cmd, const Json& args) {
    commands::Answer answer = route(cmd, args);
    EXPECT_FALSE(answer.ok) << cmd << " answered " << answer.text;
    return answer.text;
  }

  // A command answered later on the main loop, as plugin:image|rgba is: not at once, then
  // within a minute of main-loop turns.
  commands::Answer later(const std::string& cmd, const Json& args) {
    // Stays alive until the loop below has seen the answer or the time is up, since the callback
    // writes into it from the main loop.
    std::optional<commands::Answer> answer;
    route_bridge_message(shell, cmd, args.dump(),
                         [&](commands::Answer a) { answer = std::move(a); });
    EXPECT_FALSE(answer) << cmd << " was answered on the calling thread";
    bool expired = false;
    // Besides raising the flag, the timer wakes the loop: each blocking turn waits for some source
    // to be ready, so without it a missing answer would hang the test.
    const guint limit = g_timeout_add_seconds(
        60, [](gpointer flag) { return *static_cast<bool*>(flag) = true, G_SOURCE_REMOVE; },
        &expired);
    while (!answer && !expired) g_main_context_iteration(nullptr, TRUE);
    // After firing, the timer has removed itself, and removing it again would draw a GLib warning.
    // If it has not fired it must go, as it points to a local flag.
    if (!expired) g_source_remove(limit);
    EXPECT_TRUE(answer) << cmd << " was not answered within a minute";
    return answer.value_or(commands::Answer::error("unanswered"));
  }

  // Routes `cmd` on this thread and answers it on the main loop, as later() does. A route still
  // held after a minute opens and closes `fifo` for writing, which lets a reader held in its
  // open go, so that the test ends; the test fails then.
  commands::Answer later_unless_held(const std::string& cmd, const Json& args,
                                     const std::string& fifo) {
    std::mutex mutex;
    std::condition_variable changed;
    bool routed = false;
    // The watch needs a thread of its own, because the calling thread may be stuck inside the
    // route and could not time itself. The non-blocking open for writing fails at once when the
    // pipe has no reader, so the watch cannot get stuck in turn.
    std::thread watch([&] {
      std::unique_lock<std::mutex> lock(mutex);
      // The condition is tested under the lock before and after each wait, so a notice sent before
      // this thread got here is not lost, and a spurious wake-up does not end the wait.
      if (!changed.wait_for(lock, std::chrono::minutes(1), [&] { return routed; })) {
        ADD_FAILURE() << cmd << " held the calling thread on " << fifo;
        ::close(open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
      }
    });
    // The flag is set only after this returns, so the minute covers the routing and the main-loop
    // turns together.
    commands::Answer answer = later(cmd, args);
    {
      std::lock_guard<std::mutex> lock(mutex);
      routed = true;
    }
    changed.notify_one();
    // The thread uses the locals above by reference and must have ended before they go.
    watch.join();
    return answer;
  }

  Json rgba_of(const Json& rid) {
    commands::Answer answer = later("plugin:image|rgba", {{"rid", rid}});
    EXPECT_TRUE(answer.ok) << answer.text;
    return answer.ok ? Json::parse(answer.text) : Json();
  }
};

TEST_F(PluginCommands, PathTexts) {
  EXPECT_EQ(value("plugin:path|basename", {{"path", "/a/b/draft.md"}, {"ext", ".md"}}), "draft");
  // A null suffix is taken as no suffix, so the whole name comes back.
  EXPECT_EQ(value("plugin:path|basename", {{"path", "/a/b/draft.md"}, {"ext", nullptr}}),
            "draft.md");
  EXPECT_EQ(value("plugin:path|dirname", {{"path", "/a/b/draft.md"}}), "/a/b");
  EXPECT_EQ(value("plugin:path|extname", {{"path", "/a/b/draft.md"}}), "md");
  EXPECT_EQ(value("plugin:path|is_absolute", {{"path", "a/b"}}), false);
  // "." is dropped, "b" is cancelled by "..", and the doubled slash at the end shrinks to one that
  // stays.
  EXPECT_EQ(value("plugin:path|normalize", {{"path", "/a/./b/../c//"}}), "/a/c/");
  EXPECT_EQ(value("plugin:path|join", {{"paths", {"a", "../b", "c.md"}}}), "b/c.md");
  EXPECT_EQ(value("plugin:path|resolve", {{"paths", {"/x", "y"}}}), "/x/y");
  // A list without an absolute part starts from the working directory of the process, so the
  // expected text has to be put together at run time.
  std::string cwd = std::filesystem::current_path().string();
  EXPECT_EQ(value("plugin:path|resolve", {{"paths", {"y"}}}), cwd + "/y");

  // Where the path functions have no answer, the command turns that into an error with its own
  // wording for each query.
  EXPECT_EQ(error("plugin:path|dirname", {{"path", "/"}}), "path does not have a parent");
  EXPECT_EQ(error("plugin:path|basename", {{"path", "/"}}), "path does not have a basename");
  EXPECT_EQ(error("plugin:path|extname", {{"path", "/a/README"}}),
            "path does not have an extension");
  EXPECT_EQ(error("plugin:path|basename", {{"path", 7}}),
            "invalid args `path` for command `plugin:path|basename`: invalid type: number, "
            "expected a string");
  EXPECT_EQ(error("plugin:path|basename", {{"path", "a"}, {"ext", 1}}),
            "invalid args `ext` for command `plugin:path|basename`: invalid type: number, expected "
            "a string");
  // One wrong element spoils the whole list. Only the name of the argument is checked here, not
  // the full sentence.
  EXPECT_NE(error("plugin:path|join", {{"paths", {"a", 1}}}).find("`paths`"), std::string::npos);
  EXPECT_NE(error("plugin:path|join", Json::object()).find("`paths`"), std::string::npos);
}

TEST_F(PluginCommands, FoldersFollowTheEnvironment) {
  const char* home = std::getenv("HOME");
  ASSERT_NE(home, nullptr);
  // GLib reads the XDG variables once; they are the process's own here.
  std::string data = g_get_user_data_dir();
  // Folder 14 is the user's data folder with the app's id below it; the optional "path" is then
  // joined on.
  EXPECT_EQ(value("plugin:path|resolve_directory", {{"directory", 14}}), data + "/com.quorvel.app");
  EXPECT_EQ(value("plugin:path|resolve_directory", {{"directory", 14}, {"path", "drafts/a.md"}}),
            data + "/com.quorvel.app/drafts/a.md");
  EXPECT_EQ(value("plugin:path|resolve_directory", {{"directory", 21}}),
            std::string(g_get_home_dir()));
  EXPECT_EQ(value("plugin:path|resolve_directory", {{"directory", 12}}),
            std::string(g_get_tmp_dir()));
  Json resource = value("plugin:path|resolve_directory", {{"directory", 11}});
  // Folder 11 lies where the running program lies, which here is the test program, so the
  // expectation is read from /proc/self/exe.
  EXPECT_EQ(resource, std::filesystem::read_symlink("/proc/self/exe").parent_path().string());
  // Both numbers just outside the range, a number written as text and a fraction all get the same
  // message.
  for (const Json& bad : {Json(0), Json(24), Json("14"), Json(14.5)}) {
    EXPECT_EQ(error("plugin:path|resolve_directory", {{"directory", bad}}),
              "invalid args `directory` for command `plugin:path|resolve_directory`: expected a "
              "folder number from 1 to 23")
        << bad;
  }
}

// Copies the result into a vector and frees the buffer, which GLib allocated. If encoding fails,
// the expectation is recorded and the buffer is null with size 0, so the vector is empty.
std::vector<std::uint8_t> encode(GdkPixbuf* pixbuf, const char* type) {
  gchar* buffer = nullptr;
  gsize size = 0;
  EXPECT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, type, nullptr, nullptr));
  std::vector<std::uint8_t> bytes(buffer, buffer + size);
  g_free(buffer);
  return bytes;
}

// 3 x 2 pixels, each a different colour; the last one half transparent.
GdkPixbuf* small_picture() {
  // The caller owns the picture and has to release it with g_object_unref.
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 3, 2);
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  // A row may be padded beyond its 3 x 4 = 12 bytes, so rows are addressed by the stride and not
  // by the width.
  int stride = gdk_pixbuf_get_rowstride(pixbuf);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      guchar* p = pixels + y * stride + x * 4;
      p[0] = static_cast<guchar>(40 * x);
      p[1] = static_cast<guchar>(100 * y);
      p[2] = 200;
      p[3] = (x == 2 && y == 1) ? 128 : 255;
    }
  }
  return pixbuf;
}

std::vector<std::uint8_t> small_rgba() {
  std::vector<std::uint8_t> rgba;
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      // The pixels of small_picture() again, packed without row padding into 24 bytes; the last
      // four are 80, 100, 200, 128. Both functions use the same formulas and have to change
      // together.
      rgba.insert(rgba.end(),
                  {static_cast<std::uint8_t>(40 * x), static_cast<std::uint8_t>(100 * y), 200,
                   static_cast<std::uint8_t>((x == 2 && y == 1) ? 128 : 255)});
    }
  }
  return rgba;
}

TEST_F(PluginCommands, ImagesAreResourcesUntilClosed) {
  GdkPixbuf* picture = small_picture();
  std::vector<std::uint8_t> png = encode(picture, "png");
  g_object_unref(picture);

  Json rid = value("plugin:image|from_bytes", {{"bytes", png}});
  ASSERT_TRUE(rid.is_number_unsigned());
  // The outer parentheses are for the macro: braces do not shield commas from the preprocessor,
  // which would split the value into several arguments.
  EXPECT_EQ(value("plugin:image|size", {{"rid", rid}}), (Json{{"width", 3}, {"height", 2}}));
  // The half transparent pixel must come back with its colours unchanged, so an answer that had
  // multiplied them by the alpha would fail here.
  EXPECT_EQ(rgba_of(rid), Json(small_rgba()));

  // The same pixels enter as raw bytes this time, without a decoder, and must read back the same
  // under an id of their own.
  Json made = value("plugin:image|new", {{"rgba", small_rgba()}, {"width", 3}, {"height", 2}});
  EXPECT_NE(made, rid);
  EXPECT_EQ(rgba_of(made), Json(small_rgba()));

  EXPECT_EQ(value("plugin:resources|close", {{"rid", rid}}), nullptr);
  // A closed id is refused for queries and for a second close alike, while the other image stays
  // open.
  EXPECT_EQ(error("plugin:image|size", {{"rid", rid}}), "bad resource ID");
  EXPECT_EQ(error("plugin:resources|close", {{"rid", rid}}), "bad resource ID");
  EXPECT_EQ(value("plugin:image|size", {{"rid", made}}), (Json{{"width", 3}, {"height", 2}}));
}

// The answer is built on a worker; an image whose answer would pass the bound is refused.
TEST_F(PluginCommands, RgbaAnswersUpToTheBound) {
  // White pictures: small files of many pixels.
  const auto made = [&](int width, int height) {
    // The picture has no alpha channel. The answer still has four bytes for each pixel with alpha
    // 255, so every byte of it is 255.
    GdkPixbuf* white = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
    gdk_pixbuf_fill(white, 0xffffffff);
    std::vector<std::uint8_t> png = encode(white, "png");
    g_object_unref(white);
    return value("plugin:image|from_bytes", {{"bytes", png}});
  };
  // 2048 x 2048 pixels of 4 bytes are 16777216 bytes, exactly 16 MiB, so the bound itself is still
  // answered.
  const commands::Answer largest = later("plugin:image|rgba", {{"rid", made(2048, 2048)}});
  ASSERT_TRUE(largest.ok) << largest.text;
  // Each byte is written as "255" and, except the last, a comma. That is 4 characters a byte, less
  // one comma, plus two brackets: 67108865 in all.
  EXPECT_EQ(largest.text.size(), std::size_t{2048} * 2048 * 4 * 4 + 1);
  EXPECT_TRUE(largest.text.starts_with("[255,255,"));
  EXPECT_TRUE(largest.text.ends_with(",255,255]"));
  // One more row adds 2048 x 4 = 8192 bytes and passes the bound. error() expects its answer
  // before the call returns, so the size is judged before any work is handed over.
  EXPECT_EQ(error("plugin:image|rgba", {{"rid", made(2048, 2049)}}),
            "the RGBA data of a 2048 x 2049 image has 16785408 bytes; plugin:image|rgba answers "
            "at most 16 MiB (2048 x 2048 pixels)");
  // An image closed while its answer is built is still answered with its bytes.
  const Json small =
      value("plugin:image|new", {{"rgba", {1, 2, 3, 4}}, {"width", 1}, {"height", 1}});
  // later() cannot be used here: the close has to fall between the routing and the first turn of
  // the main loop.
  std::optional<commands::Answer> answer;
  route_bridge_message(shell, "plugin:image|rgba", Json{{"rid", small}}.dump(),
                       [&](commands::Answer a) { answer = std::move(a); });
  // No turn of the main loop has run yet, so the image is closed while its answer is still
  // outstanding.
  EXPECT_EQ(value("plugin:resources|close", {{"rid", small}}), nullptr);
  while (!answer) g_main_context_iteration(nullptr, TRUE);
  EXPECT_EQ(*answer, commands::Answer::value("[1,2,3,4]"));
}

TEST(RgbaAnswer, ByteListText) {
  // The values sit where the number of digits changes, 9 to 10 and 99 to 100, and at both ends of
  // the range of a byte. The empty list must give brackets without a comma.
  const std::pair<std::vector<std::uint8_t>, std::string> cases[] = {
      {{}, "[]"},
      {{0}, "[0]"},
      {{9, 10, 99, 100, 101, 200, 255}, "[9,10,99,100,101,200,255]"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(byte_list_json(bytes), text);
}

TEST_F(PluginCommands, BadImagesAreRefused) {
  EXPECT_EQ(error("plugin:image|new", {{"rgba", {1, 2, 3}}, {"width", 1}, {"height", 1}}),
            "the RGBA data has 3 bytes, 1 x 1 pixels need 4");
  // Zero bytes would match zero pixels, so the sides need a check of their own.
  EXPECT_EQ(error("plugin:image|new", {{"rgba", Json::array()}, {"width", 0}, {"height", 0}}),
            "an image needs a width and a height of at least 1");
  // The data is empty as well, but the message is about the size: the sides are checked before the
  // length of the data.
  EXPECT_EQ(error("plugin:image|new", {{"rgba", Json::array()}, {"width", 5000}, {"height", 5000}}),
            "the image is larger than 4096 x 4096 pixels");
  EXPECT_NE(error("plugin:image|new", {{"rgba", {1, 2, 3, 256}}, {"width", 1}, {"height", 1}})
                .find("expected a list of bytes"),
            std::string::npos);
  // The bytes are the signature of a GIF file, so the format is judged by content. The characters
  // enter the JSON as numbers.
  EXPECT_EQ(error("plugin:image|from_bytes", {{"bytes", {'G', 'I', 'F', '8', '9', 'a'}}}),
            "unsupported image format: expected PNG or ICO");

  GdkPixbuf* picture = small_picture();
  std::vector<std::uint8_t> png = encode(picture, "png");
  std::vector<std::uint8_t> ico = encode(picture, "ico");
  g_object_unref(picture);
  // Half the file keeps the PNG signature, so the format is recognised and the decoder is what
  // fails. That gives a different error from the one for an unknown format.
  png.resize(png.size() / 2);
  EXPECT_TRUE(error("plugin:image|from_bytes", {{"bytes", png}})
                  .starts_with("the image cannot be decoded"));
  Json icon = value("plugin:image|from_bytes", {{"bytes", ico}});
  EXPECT_EQ(value("plugin:image|size", {{"rid", icon}}), (Json{{"width", 3}, {"height", 2}}));

  // A huge picture is refused from its header; its file is small, one colour.
  GdkPixbuf* huge = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 5000, 4000);
  gdk_pixbuf_fill(huge, 0xffffffff);
  // White throughout, so 20 million pixels compress to a short list of bytes that can be passed as
  // JSON.
  std::vector<std::uint8_t> big = encode(huge, "png");
  g_object_unref(huge);
  EXPECT_EQ(error("plugin:image|from_bytes", {{"bytes", big}}),
            "the image is larger than 4096 x 4096 pixels");
}

TEST_F(PluginCommands, ImageFilesOnlyFromPickedPaths) {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "quorvel-image-test";
  std::filesystem::create_directories(folder);
  std::string path = (folder / "card.png").string();
  GdkPixbuf* picture = small_picture();
  ASSERT_TRUE(gdk_pixbuf_save(picture, path.c_str(), "png", nullptr, nullptr));
  g_object_unref(picture);

  // The file exists and is a good picture, so only the missing permission can refuse it. That
  // answer comes at once, before any reading is started.
  EXPECT_EQ(error("plugin:image|from_path", {{"path", path}}), "forbidden path: " + path);
  shell.scope.allow_file(path);
  const commands::Answer read = later("plugin:image|from_path", {{"path", path}});
  ASSERT_TRUE(read.ok) << read.text;
  EXPECT_EQ(rgba_of(Json::parse(read.text)), Json(small_rgba()));
  // The path's text is normalised before the scope and the file are looked at.
  const std::string roundabout = (folder / "." / "x" / ".." / "card.png").string();
  // The test makes no folder x, so the file system could not follow this path as written. Only the
  // normalised text leads to the picture.
  EXPECT_TRUE(later("plugin:image|from_path", {{"path", roundabout}}).ok);
  // Has to be counted while the file exists: for a deleted file Linux adds a mark to the link
  // target, and the comparison would then find nothing even if a descriptor had leaked.
  EXPECT_EQ(descriptors_open_on(path), 0u) << "each read closes the file";
  std::filesystem::remove_all(folder);
  // The path is still in scope, so the error now comes from opening the file and not from the
  // permission.
  const commands::Answer gone = later("plugin:image|from_path", {{"path", path}});
  EXPECT_FALSE(gone.ok);
  EXPECT_TRUE(gone.text.starts_with("failed to read " + path + ": ")) << gone.text;
}

// A picked file is read as the text-file commands read it: only the file that was picked, only
// a regular file, never waiting on what took its place, and never past the size bound.
TEST_F(PluginCommands, APickedImageFileIsReadOnlyAsItWasPicked) {
  TempFolder folder("quorvel-picked-image-XXXXXX");
  // With an empty folder path the names below would be relative and would land in the working
  // directory.
  ASSERT_FALSE(folder.path.empty());
  GdkPixbuf* picture = small_picture();
  const std::string card = (folder.path / "card.png").string();
  const std::string other = (folder.path / "other.png").string();
  ASSERT_TRUE(gdk_pixbuf_save(picture, card.c_str(), "png", nullptr, nullptr));
  // Both files show the same picture, so reading the wrong one could not be told from its pixels;
  // the refusal is what the link case has to check.
  ASSERT_TRUE(gdk_pixbuf_save(picture, other.c_str(), "png", nullptr, nullptr));
  g_object_unref(picture);
  const auto from_path = [&](const std::string& path) {
    return later("plugin:image|from_path", {{"path", path}});
  };

  // Replaced by a pipe that nobody writes. The picked file is kept aside, so that the pipe
  // cannot take its inode number.
  shell.scope.allow_file(card);
  const std::string kept = (folder.path / "kept.png").string();
  std::filesystem::rename(card, kept);
  ASSERT_EQ(mkfifo(card.c_str(), 0600), 0);
  // Opening a pipe for reading normally waits for a writer, and here none comes. The helper with
  // the watch turns such a wait into a failure instead of a hang.
  EXPECT_EQ(later_unless_held("plugin:image|from_path", {{"path", card}}, card),
            commands::Answer::error("forbidden path: " + card));

  // Replaced by a link to another picture: that one is not read.
  std::filesystem::remove(card);
  std::filesystem::create_symlink(other, card);
  EXPECT_EQ(from_path(card), commands::Answer::error("forbidden path: " + card));
  // Put back, it is read again.
  std::filesystem::remove(card);
  // A rename keeps the inode, so this is again the very file that was picked and no new permission
  // is needed.
  std::filesystem::rename(kept, card);
  const commands::Answer back = from_path(card);
  ASSERT_TRUE(back.ok) << back.text;
  EXPECT_EQ(rgba_of(Json::parse(back.text)), Json(small_rgba()));

  // In a picked folder, any file is in scope, but only a regular one is read.
  const std::filesystem::path picked = folder.path / "picked";
  std::filesystem::create_directory(picked);
  shell.scope.allow_directory(picked.string(), true);
  const std::string pipe = (picked / "pipe.png").string();
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // This path is in scope through its folder, so the refusal is about the kind of file and reads
  // differently from the forbidden path above.
  EXPECT_EQ(later_unless_held("plugin:image|from_path", {{"path", pipe}}, pipe),
            commands::Answer::error("failed to read " + pipe + ": not a regular file"));
  std::filesystem::create_directory(picked / "folder.png");
  EXPECT_EQ(from_path((picked / "folder.png").string()),
            commands::Answer::error("failed to read " + (picked / "folder.png").string() +
                                    ": not a regular file"));

  // A file past 64 MiB is refused by its size, before a byte is read: this one is sparse and
  // holds no image at all.
  const std::string huge = (picked / "huge.png").string();
  // The temporary creates an empty file and closes it at once. With parentheses the same statement
  // would declare a stream variable named huge.
  std::ofstream{huge};
  std::filesystem::resize_file(huge, std::uintmax_t{64} * 1024 * 1024 + 1);
  EXPECT_EQ(from_path(huge),
            commands::Answer::error("the image file is larger than 64 MiB: " + huge));
  std::filesystem::resize_file(huge, std::uintmax_t{64} * 1024 * 1024);
  // At exactly 64 MiB the size is accepted, so the complaint is now about the content: the bound
  // is inclusive.
  EXPECT_EQ(from_path(huge),
            commands::Answer::error("unsupported image format: expected PNG or ICO"));
  // Read or refused, no file is left open.
  EXPECT_EQ(descriptors_open_on(huge), 0u);
  // The picture was moved back under this name earlier, so the count would notice a descriptor
  // kept from any of its reads.
  EXPECT_EQ(descriptors_open_on(card), 0u);
}

TEST_F(PluginCommands, AppQueries) {
  EXPECT_EQ(value("plugin:app|name", Json::object()), "Quorvel");
  EXPECT_EQ(value("plugin:app|bundle_type", Json::object()), nullptr);
  // Registering and removing a listener both answer null; the page gets no handle back.
  EXPECT_EQ(value("plugin:app|register_listener", {{"event", "back-button"}, {"handler", 3}}),
            nullptr);
  EXPECT_EQ(value("plugin:app|remove_listener", {{"event", "back-button"}, {"channelId", 3}}),
            nullptr);
  // The handler is valid here, so the event name alone is refused. The next case has a known event
  // and lacks the handler.
  EXPECT_EQ(error("plugin:app|register_listener", {{"event", "resume"}, {"handler", 3}}),
            "unknown application event resume");
  EXPECT_NE(error("plugin:app|register_listener", {{"event", "back-button"}}).find("handler"),
            std::string::npos);
}

TEST_F(PluginCommands, WindowAndWebViewCommandsNameTheirOwnTarget) {
  // The value is null too, yet the error names the window, so the label is settled before the new
  // size is looked at.
  EXPECT_EQ(error("plugin:window|set_size", {{"label", "other"}, {"value", nullptr}}),
            "window not found");
  // A label that is not a text gets the same answer as one that names no webview.
  EXPECT_EQ(error("plugin:webview|webview_size", {{"label", 3}}), "webview not found");
  EXPECT_EQ(value("plugin:webview|get_all_webviews", {{"label", "main"}}),
            Json::parse(R"([{"label":"main","windowLabel":"main"}])"));
  EXPECT_EQ(value("plugin:window|get_all_windows", {{"label", "main"}}),
            Json::parse(R"(["main"])"));
}

// Every granted command of a registered plug-in runs a handler, except these, which the
// shell refuses in plain words: the phone-only window queries.
TEST_F(PluginCommands, OnlyTheseGrantedCommandsAreRefused) {
  std::set<std::string> refused;
  for (const auto& [key, entries] : shell.context.authority.table.allowed) {
    // 7 is the length of "plugin:", and the count runs up to the bar: in
    // "plugin:window|activity_name" the bar is at 13, which gives the 6 letters of "window".
    std::string_view plugin = std::string_view(key).substr(7, key.find('|') - 7);
    // Plug-ins that are not registered are passed over, so a grant for one of them does not count
    // as refused. A new grant without a handler makes the sets below differ.
    if (is_registered_plugin(plugin) && find_plugin_handler(key) == nullptr) refused.insert(key);
  }
  std::set<std::string> expected = {"plugin:window|activity_name",
                                    "plugin:window|scene_identifier"};
  EXPECT_EQ(refused, expected);
  // Having no handler must still give the page a readable answer that names the command.
  EXPECT_EQ(error("plugin:window|activity_name", Json::object()),
            "Command plugin:window|activity_name is not supported by this shell");
}

}  // namespace
}  // namespace quorvel::shell
