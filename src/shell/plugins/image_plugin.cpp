// plugin:image and plugin:resources: images held for the page as resources. An image comes
// from RGBA bytes, from PNG or ICO bytes, or from a PNG or ICO file that a dialog returned in
// this run (the file scope of the text-file commands), read and decoded off the main thread;
// its RGBA answer is built off the main thread too.
#include <cstring>

#include "commands/arguments.h"
#include "shell/plugin_commands.h"
#include "shell/plugins/command_groups.h"
#include "shell/plugins/picked_file.h"
#include "shell/plugins/plugin_state.h"
#include "shell/plugins/resource_table.h"
#include "shell/plugins/rgba_answer.h"
#include "shell/shell.h"

namespace quorvel::shell {
namespace {

using Json = nlohmann::json;

// Image files the page may load are small; anything larger is refused before decoding.
constexpr gsize kMaxImageFileBytes = gsize{64} * 1024 * 1024;

// Fills out from a JSON list whose entries must be unsigned integers up to 255: 255 is taken,
// while 256, -1 and 1.0 are refused. A false return means the error has been sent, and out may
// then hold the bytes read before the bad one, so callers must drop it. An empty list succeeds.
bool bytes_arg(const Json& args, const char* key, std::string_view command,
               commands::Resolver& resolve, std::vector<std::uint8_t>& out) {
  auto found = args.find(key);
  if (found == args.end() || !found->is_array()) {
    answer_error(resolve, commands::invalid_args_message(command, key, "expected a list of bytes"));
    return false;
  }
  out.reserve(found->size());
  for (const Json& item : *found) {
    if (!item.is_number_unsigned() || item.get<std::uint64_t>() > 255) {
      answer_error(resolve,
                   commands::invalid_args_message(command, key, "expected a list of bytes"));
      return false;
    }
    out.push_back(static_cast<std::uint8_t>(item.get<std::uint64_t>()));
  }
  return true;
}

// Reads a required number and rejects the call itself on failure, leaving out unchanged. Comparing
// as 64 bits before the cast keeps 4294967296 from wrapping to 0.
bool u32_arg(const Json& args, const char* key, std::string_view command,
             commands::Resolver& resolve, std::uint32_t& out) {
  auto found = args.find(key);
  if (found == args.end() || !found->is_number_unsigned() ||
      found->get<std::uint64_t>() > UINT32_MAX) {
    answer_error(resolve, commands::invalid_args_message(command, key,
                                                         "expected an unsigned 32-bit number"));
    return false;
  }
  out = static_cast<std::uint32_t>(found->get<std::uint64_t>());
  return true;
}

// The pointer refers into the resource table, so it serves the current handler only; work for
// another thread must copy from it, as rgba does. Null means the call has been answered already.
const RgbaImage* image_arg(Shell& shell, const Json& args, std::string_view command,
                           commands::Resolver& resolve) {
  std::uint32_t rid = 0;
  if (!u32_arg(args, "rid", command, resolve, rid)) return nullptr;
  const RgbaImage* image = plugin_state(shell).resources.image(rid);
  if (image == nullptr) answer_error(resolve, bad_resource_message());
  return image;
}

// Stops the decoder as soon as the header names an image larger than the limit.
void on_size_prepared(GdkPixbufLoader* loader, gint width, gint height, gpointer data) {
  // Both sides are widened before multiplying, because 65536 by 65536 is 4294967296 and would
  // overflow an int. The limit is on the product, not on either side.
  if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kMaxImagePixels) {
    *static_cast<bool*>(data) = true;
    gdk_pixbuf_loader_set_size(loader, 0, 0);
  }
}

// Turns a pixbuf with or without alpha into tightly packed RGBA. gdk_pixbuf_add_alpha returns a
// new pixbuf, which is released at the end; pixels without alpha become opaque, and the FALSE
// means the three zeros are not used as a transparent colour.
void copy_rgba(GdkPixbuf* pixbuf, RgbaImage& out) {
  GdkPixbuf* rgba = gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0);
  out.width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(rgba));
  out.height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(rgba));
  const int stride = gdk_pixbuf_get_rowstride(rgba);
  const guchar* pixels = gdk_pixbuf_read_pixels(rgba);
  const std::size_t row_bytes = std::size_t{out.width} * 4;
  out.rgba.resize(row_bytes * out.height);
  // Rows in a pixbuf may end in padding, so each is copied by itself: with width 3 the output
  // advances 12 bytes a row while the source advances by its stride.
  for (std::uint32_t row = 0; row < out.height; ++row) {
    std::memcpy(out.rgba.data() + row * row_bytes, pixels + static_cast<std::size_t>(row) * stride,
                row_bytes);
  }
  g_object_unref(rgba);
}

// PNG or ICO bytes into RGBA, or the reason they cannot be read.
std::string decode_image(const std::uint8_t* data, std::size_t size, RgbaImage& out) {
  static constexpr std::uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  static constexpr std::uint8_t ico[] = {0, 0, 1, 0};
  // The leading bytes pick the loader, so other formats that GdkPixbuf could read are refused
  // here. Empty input matches neither signature and is refused too, without its data being read.
  const char* type = nullptr;
  if (size >= sizeof png && std::memcmp(data, png, sizeof png) == 0) type = "png";
  if (size >= sizeof ico && std::memcmp(data, ico, sizeof ico) == 0) type = "ico";
  if (type == nullptr) return "unsupported image format: expected PNG or ICO";
  GError* error = nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(type, &error);
  if (loader == nullptr) {
    std::string reason = error != nullptr ? error->message : "no image loader";
    g_clear_error(&error);
    return reason;
  }
  bool too_large = false;
  // The handler writes to a local of this function, which works because the signal fires inside
  // write or close, both called below.
  g_signal_connect(loader, "size-prepared", G_CALLBACK(on_size_prepared), &too_large);
  // A failed write closes the loader itself.
  bool decoded = gdk_pixbuf_loader_write(loader, data, size, &error) &&
                 gdk_pixbuf_loader_close(loader, &error);
  GdkPixbuf* pixbuf = decoded ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  std::string reason;
  // The size flag is tested first: a decode stopped by on_size_prepared may also end without a
  // picture, and would otherwise be reported as a broken image.
  if (too_large) {
    reason = "the image is larger than 4096 x 4096 pixels";
  } else if (pixbuf == nullptr) {
    reason = "the image cannot be decoded";
    if (error != nullptr) reason += std::string(": ") + error->message;
  } else {
    // The loader owns the pixbuf, so its pixels are copied before the loader is released.
    copy_rgba(pixbuf, out);
  }
  g_clear_error(&error);
  g_object_unref(loader);
  return reason;
}

void answer_new_image(Shell& shell, RgbaImage image, commands::Resolver& resolve) {
  answer_json(resolve, plugin_state(shell).resources.add(std::move(image)));
}

void new_image(Shell& shell, const Json& args, commands::Resolver& resolve) {
  constexpr std::string_view command = "plugin:image|new";
  RgbaImage image;
  if (!bytes_arg(args, "rgba", command, resolve, image.rgba) ||
      !u32_arg(args, "width", command, resolve, image.width) ||
      !u32_arg(args, "height", command, resolve, image.height)) {
    return;
  }
  // The sizes come from the page, so they are checked together with the byte count before the
  // image is stored; icon_image later builds a picture from the stored sizes.
  std::string reason = check_rgba(image.width, image.height, image.rgba.size());
  if (!reason.empty()) {
    answer_error(resolve, reason);
    return;
  }
  answer_new_image(shell, std::move(image), resolve);
}

void from_bytes(Shell& shell, const Json& args, commands::Resolver& resolve) {
  std::vector<std::uint8_t> bytes;
  if (!bytes_arg(args, "bytes", "plugin:image|from_bytes", resolve, bytes)) return;
  RgbaImage image;
  std::string reason = decode_image(bytes.data(), bytes.size(), image);
  if (!reason.empty()) {
    answer_error(resolve, reason);
    return;
  }
  answer_new_image(shell, std::move(image), resolve);
}

// The worker is made on first use and shared by from_path and rgba, so a long decode can hold back
// a later list of bytes. Both call this in the handler, before going to the worker, so its
// creation takes no lock.
commands::TaskExecutor& local_lane(Shell& shell) {
  if (!shell.local_lane) {
    shell.local_lane = std::make_unique<commands::TaskExecutor>(1, commands::PoolGrowth::Never);
  }
  return *shell.local_lane;
}

// The reason a picked image file gives no image, or empty with `out` decoded.
std::string decode_picked_file(const std::string& normal, const ScopeEntry& entry,
                               const std::string& path, RgbaImage& out) {
  // A picked path can still be refused or found too large when it is read; each outcome becomes
  // its own message. The messages show the page's own spelling of the path, not the normalized
  // one.
  PickedFileBytes file = read_picked_file(normal, entry, kMaxImageFileBytes);
  switch (file.outcome) {
    case PickedFileBytes::Outcome::Read:
      return decode_image(file.bytes.data(), file.bytes.size(), out);
    case PickedFileBytes::Outcome::Forbidden: return forbidden_path_message(path);
    case PickedFileBytes::Outcome::TooLarge: return "the image file is larger than 64 MiB: " + path;
    case PickedFileBytes::Outcome::Failed: break;
  }
  return "failed to read " + path + ": " + file.failure;
}

// Read and decoded on a worker, so that neither a slow file nor a large picture holds the
// window; the image is added on the main thread.
void from_path(Shell& shell, const Json& args, commands::Resolver& resolve) {
  const std::string* path = string_arg(args, "path", "plugin:image|from_path", resolve);
  if (path == nullptr) return;
  std::optional<std::string> normal = normalize_path(*path);
  std::optional<ScopeEntry> entry = normal ? shell.scope.find(*normal) : std::nullopt;
  if (!entry) {
    answer_error(resolve, forbidden_path_message(*path));
    return;
  }
  // The worker gets copies of all it reads; the shell pointer is passed along and used again only
  // in the posted function, since the resource table belongs to the main thread.
  local_lane(shell).submit([shell = &shell, queue = shell.queue, normal = std::move(*normal),
                            entry = *entry, path = *path, resolve = std::move(resolve)]() mutable {
    auto image = std::make_shared<RgbaImage>();
    std::string reason = decode_picked_file(normal, entry, path, *image);
    queue->post([shell, image, reason = std::move(reason), resolve = std::move(resolve)]() mutable {
      if (!reason.empty()) {
        answer_error(resolve, std::move(reason));
      } else {
        answer_new_image(*shell, std::move(*image), resolve);
      }
    });
  });
}

// The list of numbers is built on a worker of its own, then answered on the main thread.
void rgba(Shell& shell, const Json& args, commands::Resolver& resolve) {
  const RgbaImage* image = image_arg(shell, args, "plugin:image|rgba", resolve);
  if (image == nullptr) return;
  std::string refusal = rgba_answer_refusal(image->width, image->height, image->rgba.size());
  if (!refusal.empty()) {
    answer_error(resolve, std::move(refusal));
    return;
  }
  // The pixels are copied because the page may close the image while the worker runs, which would
  // end the life of the table's own.
  local_lane(shell).submit(
      [bytes = image->rgba, queue = shell.queue, resolve = std::move(resolve)]() mutable {
        std::string json = byte_list_json(bytes);
        queue->post([json = std::move(json), resolve = std::move(resolve)]() mutable {
          commands::answer_invocation(resolve, commands::Answer::value(std::move(json)));
        });
      });
}

void size(Shell& shell, const Json& args, commands::Resolver& resolve) {
  const RgbaImage* image = image_arg(shell, args, "plugin:image|size", resolve);
  if (image != nullptr)
    answer_json(resolve, Json{{"width", image->width}, {"height", image->height}});
}

void close(Shell& shell, const Json& args, commands::Resolver& resolve) {
  std::uint32_t rid = 0;
  if (!u32_arg(args, "rid", "plugin:resources|close", resolve, rid)) return;
  // One command closes both sorts of resource: images are tried first, and menus only when no
  // image had the id. An id that neither holds is rejected.
  if (!plugin_state(shell).resources.close(rid) &&
      !close_menu_resource(plugin_state(shell).menus, rid)) {
    answer_error(resolve, bad_resource_message());
    return;
  }
  answer_json(resolve, nullptr);
}

}  // namespace

std::vector<PluginCommand> image_commands() {
  return {{"plugin:image|new", new_image},
          {"plugin:image|from_bytes", from_bytes},
          {"plugin:image|from_path", from_path},
          {"plugin:image|rgba", rgba},
          {"plugin:image|size", size}};
}

std::vector<PluginCommand> resources_commands() { return {{"plugin:resources|close", close}}; }

}  // namespace quorvel::shell
