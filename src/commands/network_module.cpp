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
    const char* reason = ::dlerror();
    loaded.error = prefix + (reason != nullptr ? reason : path);
    return loaded;
  }
  auto entry = reinterpret_cast<ModuleEntry>(::dlsym(handle, kNetworkModuleSymbol));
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
