#include "commands/network_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace quorvel::commands {

namespace {

using ModuleEntry = const NetworkModule* (*)();

bool same_layout(const NetworkModule& found) {
  const NetworkModule ours;
  return found.version == ours.version && found.context_size == ours.context_size &&
         found.args_size == ours.args_size && found.answer_size == ours.answer_size &&
         found.commands != nullptr && found.make_system_store != nullptr;
}

// The loader's message of the last failure, or `fallback`. Asking a second time lets the loader
// free what it kept of it.
std::string take_dl_error(const std::string& fallback) {
  const char* reason = ::dlerror();
  std::string text = reason != nullptr ? reason : fallback;
  ::dlerror();
  return text;
}

LoadedNetworkModule open_module() {
  LoadedNetworkModule loaded;
  const std::string prefix = "the network module could not be loaded: ";
  std::error_code failure;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failure);
  if (failure) {
    loaded.error = prefix + "the program's own path is unknown: " + failure.message();
    return loaded;
  }
  const std::string path = (program.parent_path() / kNetworkModuleFile).string();
  // Never closed: its code stays in use by the answers and stores it made.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    loaded.error = prefix + take_dl_error(path);
    return loaded;
  }
  auto entry = reinterpret_cast<ModuleEntry>(::dlsym(handle, kNetworkModuleSymbol));
  if (entry == nullptr) take_dl_error(path);
  const NetworkModule* module = entry != nullptr ? entry() : nullptr;
  if (module == nullptr || !same_layout(*module)) {
    loaded.error = prefix + path + " belongs to another build of the program";
    return loaded;
  }
  loaded.module = module;
  return loaded;
}

}  // namespace

const LoadedNetworkModule& network_module() {
  static const LoadedNetworkModule loaded = open_module();
  return loaded;
}

}  // namespace quorvel::commands
