// Event names and the page's listeners.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace quorvel::shell {

// Non-empty, and only ASCII letters, digits, "-", "/", ":" and "_".
bool is_valid_event_name(std::string_view name);

// "invalid event name: NAME" (or empty text when the name is valid).
std::string event_name_error(std::string_view name);

// The listeners that the page registered, by handler id. Main thread only.
class EventListeners {
 public:
  void listen(std::uint64_t handler, std::string name);
  void unlisten(std::uint64_t handler);
  bool has_listener(std::string_view name) const;
  std::size_t size() const { return by_handler_.size(); }
  // A new page document starts without listeners.
  void clear() { by_handler_.clear(); }

 private:
  std::map<std::uint64_t, std::string> by_handler_;
};

}  // namespace quorvel::shell
