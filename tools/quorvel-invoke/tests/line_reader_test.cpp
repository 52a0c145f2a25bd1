#include "line_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace quorvel::invoke {
namespace {

// Every line the reader gives for `input` written through a pipe in pieces of `piece` bytes,
// as "text", "<long>" for a line over the limit.
std::vector<std::string> lines_of(const std::string& input, std::size_t limit, std::size_t piece) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  std::thread writer([&] {
    for (std::size_t at = 0; at < input.size(); at += piece) {
      const std::size_t n = std::min(piece, input.size() - at);
      EXPECT_EQ(write(fds[1], input.data() + at, n), static_cast<ssize_t>(n));
    }
    close(fds[1]);
  });
  LineReader reader(fds[0], limit);
  std::vector<std::string> lines;
  for (;;) {
    ReadLine line = reader.next();
    if (line.eof) break;
    lines.push_back(line.too_long ? "<long>" : line.text);
  }
  writer.join();
  close(fds[0]);
  return lines;
}

TEST(LineReader, SplitsLinesWhateverTheReadSizes) {
  const std::string big(300 * 1024, 'x');  // longer than one read block
  struct Case {
    std::string input;
    std::size_t limit;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", 100, {}},
      {"\n", 100, {""}},
      {"a\nbc\n\nd", 100, {"a", "bc", "", "d"}},
      {"a\n" + big + "\nb\n", big.size(), {"a", big, "b"}},
      {big + "\n" + big, big.size(), {big, big}},
      // Over the limit: reported once, and the next line is read as usual.
      {"a\n" + big + "\nb\n", big.size() - 1, {"a", "<long>", "b"}},
      {big + "y", big.size(), {"<long>"}},
      {"abcdef\nabc\n", 3, {"<long>", "abc"}},
  };
  for (const Case& c : cases) {
    for (std::size_t piece : {std::size_t{1} << 20, std::size_t{4096}, std::size_t{7}}) {
      if (piece == 7 && c.input.size() > 4096) continue;
      EXPECT_EQ(lines_of(c.input, c.limit, piece), c.lines)
          << "input of " << c.input.size() << " bytes in pieces of " << piece;
    }
  }
}

// The driver's loop reads when the input is ready and takes only whole lines.
TEST(LineReader, TakesOnlyWholeLinesOfWhatWasRead) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  LineReader reader(fds[0], 100);
  const auto send = [&](const std::string& bytes) {
    ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  };
  EXPECT_FALSE(reader.take());
  send("ab");
  ASSERT_TRUE(reader.read_more());
  EXPECT_FALSE(reader.take());
  send("c\nd\ne");
  ASSERT_TRUE(reader.read_more());
  std::optional<ReadLine> line = reader.take();
  ASSERT_TRUE(line);
  EXPECT_EQ(line->text, "abc");
  line = reader.take();
  ASSERT_TRUE(line);
  EXPECT_EQ(line->text, "d");
  EXPECT_FALSE(reader.take());
  close(fds[1]);
  EXPECT_FALSE(reader.read_more());
  line = reader.take();
  ASSERT_TRUE(line);
  EXPECT_EQ(line->text, "e");
  line = reader.take();
  ASSERT_TRUE(line);
  EXPECT_TRUE(line->eof);
  close(fds[0]);
}

}  // namespace
}  // namespace quorvel::invoke
