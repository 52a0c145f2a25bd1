#include "line_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quorvel::invoke {

namespace {
constexpr std::size_t kMinRead = std::size_t{64} * 1024;
}

bool LineReader::read_more() {
  if (ended_) return false;
  // The unread bytes move to the front, so that a line which needed more reads starts the
  // buffer and can be handed over whole.
  if (start_ != 0) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  const std::size_t used = buffer_.size();
  // Grow geometrically so that a long line costs a bounded number of moves per byte.
  const std::size_t room = std::max(kMinRead, used);
  buffer_.resize(used + room);
  for (;;) {
    ssize_t got = ::read(fd_, buffer_.data() + used, room);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      buffer_.resize(used);
      ended_ = true;
      return false;
    }
    buffer_.resize(used + static_cast<std::size_t>(got));
    return true;
  }
}

std::optional<ReadLine> LineReader::take() {
  ReadLine line;
  const std::size_t pending = buffer_.size() - start_;
  if (scan_ < pending) {
    const char* from = buffer_.data() + start_;
    const void* found = std::memchr(from + scan_, '\n', pending - scan_);
    if (found != nullptr) {
      const auto length = static_cast<std::size_t>(static_cast<const char*>(found) - from);
      if (dropping_ || length > limit_) {
        line.too_long = true;
      } else if (start_ == 0 && length + 1 == buffer_.size()) {
        buffer_.resize(length);
        line.text = std::move(buffer_);
        buffer_.clear();
        scan_ = 0;
        return line;
      } else {
        line.text.assign(from, length);
      }
      dropping_ = false;
      start_ += length + 1;
      scan_ = 0;
      return line;
    }
    scan_ = pending;
  }
  if (scan_ > limit_) {
    // Drop what is held of an over-long line and keep looking for its end.
    dropping_ = true;
    buffer_.clear();
    start_ = 0;
    scan_ = 0;
  }
  if (!ended_) return std::nullopt;
  const std::size_t rest = buffer_.size() - start_;
  if (rest == 0 && !dropping_) {
    line.eof = true;
  } else if (dropping_ || rest > limit_) {
    line.too_long = true;
  } else if (start_ == 0) {
    line.text = std::move(buffer_);
  } else {
    line.text.assign(buffer_, start_, rest);
  }
  buffer_.clear();
  start_ = 0;
  scan_ = 0;
  dropping_ = false;
  return line;
}

ReadLine LineReader::next() {
  for (;;) {
    if (std::optional<ReadLine> line = take()) return std::move(*line);
    read_more();
  }
}

}  // namespace quorvel::invoke
