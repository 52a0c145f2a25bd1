/*
 * Tests both directions of the driver's line format. Parsed arguments are turned back into JSON
 * text so that a plain string comparison shows what was kept. Output goes through real pipes,
 * which exercises partial writes and a failing descriptor as well as the text itself.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "commands/json_write.h"
#include "input_line.h"

namespace quorvel::invoke {
namespace {

std::string args_json(const InputLine& line) {
  std::string out;
  commands::append_json_value(out, line.args);
  return out;
}

TEST(InputLine, ReadsCommandAndArguments) {
  InputLineResult r =
      parse_input_line(R"({"cmd":"llm_get_key","args":{"provider":"openai","x":1,"x":2}})");
  ASSERT_TRUE(r.line) << r.error;
  EXPECT_EQ(r.line->command, "llm_get_key");
  // Passed on as given, duplicates included, so the command layer sees them.
  EXPECT_EQ(args_json(*r.line), R"({"provider":"openai","x":1,"x":2})");
  r = parse_input_line(R"({"cmd":"list_themes"})");
  ASSERT_TRUE(r.line);
  EXPECT_EQ(args_json(*r.line), "{}");
  // Null counts as absent, and `args` may come before `cmd`.
  r = parse_input_line(R"({"args":null,"cmd":"list_themes"})");
  ASSERT_TRUE(r.line);
  EXPECT_EQ(args_json(*r.line), "{}");
}

TEST(InputLine, RefusesBadLines) {
  struct Case {
    std::string line;
    const char* error_prefix;
  };
  // The last two cases fail inside the parser: \xFF cannot occur in UTF-8, and of 200 nested
  // arrays the 129th bracket is the first one refused, hence column 129.
  const Case cases[] = {
      {"not json", "invalid input line: parse error"},
      {"[1]", "invalid input line: expected a JSON object"},
      {R"({"args":{}})", "invalid input line: `cmd` must be a string"},
      {R"({"cmd":5})", "invalid input line: `cmd` must be a string"},
      {R"({"cmd":"x","args":[1]})", "invalid input line: `args` must be a JSON object"},
      {R"({"cmd":"x","args":"{}"})", "invalid input line: `args` must be a JSON object"},
      {std::string("{\"cmd\":\"\xFF\"}"), "invalid input line: parse error"},
      {std::string(200, '[') + std::string(200, ']'),
       "invalid input line: parse error at line 1, column 129: JSON nesting deeper"},
  };
  for (const Case& c : cases) {
    InputLineResult r = parse_input_line(c.line);
    EXPECT_FALSE(r.line) << c.line;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // check that reads no further into the message.
    EXPECT_EQ(r.error.rfind(c.error_prefix, 0), 0u) << r.error;
  }
}

TEST(OutputLines, AreCompactJson) {
  EXPECT_EQ(ok_line("null"), R"({"ok":null})");
  EXPECT_EQ(err_line("Command x not found"), R"({"err":"Command x not found"})");
  EXPECT_EQ(event_line("llm-chunk-1", R"("piece")"),
            R"({"event":"llm-chunk-1","payload":"piece"})");
}

TEST(OutputLines, AnswerLinesMatchTheirBuilders) {
  // A value larger than a pipe holds, so that it leaves in several partial writes.
  const std::string big = R"({"html":")" + std::string(300 * 1024, 'x') + R"("})";
  // Covers an object, null, an error whose quotes and line feed need escaping, and the value that
  // overfills the pipe.
  const commands::Answer answers[] = {
      commands::Answer::value(R"({"html":"<p>a</p>","errors":[]})"),
      commands::Answer::null(),
      commands::Answer::error("Command \"x\" not found\n"),
      commands::Answer::value(big),
  };
  for (const commands::Answer& answer : answers) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string written;
    // The reader has to run beside the write: once the pipe is full, writev blocks until somebody
    // takes bytes out, so reading afterwards on the same thread would hang on the big value.
    std::thread drain([&] {
      char block[4096];
      for (ssize_t got; (got = read(fds[0], block, sizeof block)) > 0;) {
        written.append(block, static_cast<std::size_t>(got));
      }
    });
    EXPECT_TRUE(write_answer_line(fds[1], answer));
    // Closing the only write end makes read return 0, which ends the drain loop; joining before
    // this would wait forever.
    close(fds[1]);
    drain.join();
    close(fds[0]);
    // After the join, `written` belongs to this thread alone and can be compared.
    EXPECT_EQ(written, (answer.ok ? ok_line(answer.text) : err_line(answer.text)) + "\n");
  }
}

TEST(OutputLines, RefusedWriteIsReported) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[1]);
  // The descriptor number is already closed, so the write fails with EBADF. Closing the read end
  // instead would raise SIGPIPE, which by default ends the process.
  EXPECT_FALSE(write_output_line(fds[1], "{\"ok\":null}"));
  close(fds[0]);
}

}  // namespace
}  // namespace quorvel::invoke
