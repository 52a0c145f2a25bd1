// Waiting until every other thread of the process is blocked: what a test reads then cannot
// change until the test itself acts. Linux only (/proc/self/task).
#pragma once

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>

namespace quorvel::commands::testing {

// Per thread: its state letter and how often it has been switched out.
using ThreadSnapshot = std::map<std::string, std::pair<char, long>>;

// The whole of a small /proc file, or what was read before an error: a thread that ends while
// its files are read answers ESRCH, which a stream would throw.
inline std::string read_proc_file(const std::filesystem::path& path) {
  std::string text;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return text;
}

inline ThreadSnapshot snapshot_other_threads() {
  ThreadSnapshot threads;
  const std::string self = std::to_string(::syscall(SYS_gettid));
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
    const std::string tid = entry.path().filename().string();
    if (tid == self) continue;
    const std::string stat = read_proc_file(entry.path() / "stat");
    const std::size_t name_end = stat.rfind(')');
    // A thread that ended while it was read.
    if (name_end == std::string::npos || name_end + 2 >= stat.size()) continue;
    long switches = 0;
    std::istringstream status(read_proc_file(entry.path() / "status"));
    for (std::string line; std::getline(status, line);) {
      std::istringstream fields(line);
      std::string key;
      long value = 0;
      if (fields >> key >> value && key.ends_with("ctxt_switches:")) switches += value;
    }
    threads[tid] = {stat[name_end + 2], switches};
  }
  return threads;
}

// True once two readings in a row find every other thread sleeping, none of them having run in
// between; false if that has not happened by `timeout`.
inline bool wait_until_other_threads_block(std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  ThreadSnapshot last = snapshot_other_threads();
  while (std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
    ThreadSnapshot now = snapshot_other_threads();
    bool asleep = true;
    for (const auto& [tid, thread] : now) asleep = asleep && thread.first == 'S';
    if (asleep && now == last) return true;
    last = std::move(now);
  }
  return false;
}

}  // namespace quorvel::commands::testing
