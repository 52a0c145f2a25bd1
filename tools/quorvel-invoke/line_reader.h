// Splits a file descriptor's bytes into lines, reading in large blocks. A line that fills its
// buffer alone is handed over by moving the buffer, so a long line is never copied.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace quorvel::invoke {

struct ReadLine {
  bool eof = false;       // no line: the input has ended
  bool too_long = false;  // the line was longer than the limit; its bytes are dropped
  std::string text;       // without its '\n'
};

class LineReader {
 public:
  LineReader(int fd, std::size_t limit) : fd_(fd), limit_(limit) {}

  // The next line, reading as much as it takes; the last one may lack its '\n'. A line above
  // the limit is read to its end and reported as too long, holding at most about twice
  // `limit` bytes meanwhile.
  ReadLine next();

  // For a caller that waits for the descriptor itself: the next line among the bytes read so
  // far (or the end of input once it has been read), else nothing; and one read of more bytes,
  // false once the input has ended.
  std::optional<ReadLine> take();
  bool read_more();

 private:
  int fd_;
  std::size_t limit_;
  std::string buffer_;
  std::size_t start_ = 0;  // first unread byte in buffer_
  std::size_t scan_ = 0;   // bytes from start_ already searched for '\n'
  bool dropping_ = false;  // the bytes of an over-long line are being skipped
  bool ended_ = false;
};

}  // namespace quorvel::invoke
