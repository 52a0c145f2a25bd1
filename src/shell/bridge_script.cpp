/*
 * Builds the JavaScript that gives the page its bridge, and the random token that the script sends
 * with its messages. The script is a fixed template with two markers, filled in on a fresh copy
 * for each call. In the page, listen, alert and confirm go out to the shell through invoke, while
 * deliver runs the other way and hands events to the handlers that listen has stored.
 */
#include "shell/bridge_script.h"

#include <sys/random.h>

#include <cerrno>

#include <array>
#include <stdexcept>

namespace quorvel::shell {
namespace {

// invoke resolves to an object with `ok` even when posting throws or is rejected, so its callers
// test `ok`. listen stores the handler before it asks the shell, so an event that comes ahead of
// the reply still finds it. deliver walks a copy of the handlers, which may therefore add or
// remove others as they run, and rethrows an error from a timer so that the rest still get the
// event.
constexpr std::string_view kTemplate = R"JS((function () {
  'use strict';
  if (window.top !== window) return;
  const channel = window.webkit && window.webkit.messageHandlers &&
    window.webkit.messageHandlers.quorvel;
  if (!channel) return;
  const token = '@TOKEN@';
  const post = channel.postMessage.bind(channel);
  const handlers = new Map();
  let nextHandler = 1;

  const failure = (error) =>
    ({ ok: false, error: String(error && error.message ? error.message : error) });

  function invoke(cmd, args) {
    try {
      const message = { token, cmd: String(cmd), args: args === undefined ? {} : args };
      return Promise.resolve(post(message)).then(
        (reply) => (reply && typeof reply.ok === 'boolean' ? reply : failure('malformed reply')),
        failure);
    } catch (error) {
      return Promise.resolve(failure(error));
    }
  }

  async function listen(event, handler) {
    const name = String(event);
    const id = nextHandler++;
    handlers.set(id, { name, handler });
    const reply = await invoke('plugin:event|listen', { event: name, handler: id });
    if (!reply.ok) {
      handlers.delete(id);
      throw reply.error;
    }
    let active = true;
    return () => {
      if (!active) return;
      active = false;
      handlers.delete(id);
      invoke('plugin:event|unlisten', { event: name, eventId: id });
    };
  }

  function deliver(name, payload) {
    let value;
    if (payload !== '') {
      try { value = JSON.parse(payload); } catch (error) { return; }
    }
    for (const entry of Array.from(handlers.values())) {
      if (entry.name !== name) continue;
      try { entry.handler(value); } catch (error) { setTimeout(() => { throw error; }); }
    }
  }

  const define = (key, value) => Object.defineProperty(window, key,
    { value, enumerable: false, writable: false, configurable: false });
  define('__QUORVEL_BRIDGE__', Object.freeze({ invoke, listen, drawing: '@DRAWING@' }));
  define('__QUORVEL_EVENT__', deliver);
  const text = (message) => (message === undefined ? '' : String(message));
  window.alert = function alert(message) {
    invoke('plugin:dialog|message', { message: text(message) });
  };
  // The confirmation is the shell's to grant; its refusal means "no", never a dialog.
  window.confirm = function confirm(message) {
    invoke('plugin:dialog|confirm', { message: text(message) }).then((reply) => {
      if (!reply.ok) console.error(reply.error);
    });
    return false;
  };
})();
)JS";

}  // namespace

std::string bridge_script(std::string_view token, Drawing drawing) {
  std::string script(kTemplate);
  auto fill = [&script](std::string_view marker, std::string_view value) {
    // Replaces the first occurrence only. The marker must be in the template, since replace throws
    // when given the position of a failed find.
    script.replace(script.find(marker), marker.size(), value);
  };
  // The value lands unescaped between single quotes in the script, so it must hold no quote,
  // backslash or line break. The hexadecimal digits of random_token meet this.
  fill("@TOKEN@", token);
  fill("@DRAWING@", drawing == Drawing::Gpu ? "gpu" : "software");
  return script;
}

std::string random_token() {
  std::array<unsigned char, 16> bytes{};
  std::size_t got = 0;
  // getrandom may return fewer bytes than asked for, or be interrupted by a signal before it
  // returns any, so the loop goes on from `got` until all 16 are there.
  while (got < bytes.size()) {
    ssize_t n = getrandom(bytes.data() + got, bytes.size() - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error("no random source for the bridge token");
    got += static_cast<std::size_t>(n);
  }
  static const char digits[] = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    // High half first: the byte 0xa7 becomes "a7", so 16 bytes give 32 digits.
    token += digits[b >> 4];
    token += digits[b & 15];
  }
  return token;
}

}  // namespace quorvel::shell
