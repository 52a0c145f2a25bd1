# The desktop shell: the application configuration, the asset table of the web UI and the
# GTK 3 + WebKitGTK 4.1 program `quorvel`. Include after add_subdirectory(src), which defines
# quorvel_commands. Skipped with a warning when the GTK, WebKitGTK or Brotli development
# packages are missing (scripts/install-shell-deps installs them).
find_package(PkgConfig REQUIRED)
pkg_check_modules(QUORVEL_GTK QUIET IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(QUORVEL_WEBKIT QUIET IMPORTED_TARGET webkit2gtk-4.1>=2.40)
pkg_check_modules(QUORVEL_BROTLI QUIET IMPORTED_TARGET libbrotlienc libbrotlidec)
pkg_check_modules(QUORVEL_GLIB QUIET IMPORTED_TARGET glib-2.0 gdk-pixbuf-2.0)
pkg_check_modules(QUORVEL_X11 QUIET IMPORTED_TARGET x11)
if(NOT QUORVEL_GTK_FOUND OR NOT QUORVEL_WEBKIT_FOUND OR NOT QUORVEL_BROTLI_FOUND
   OR NOT QUORVEL_GLIB_FOUND OR NOT TARGET quorvel_commands)
  message(WARNING "desktop shell not built: run scripts/install-shell-deps "
                  "(gtk+-3.0, webkit2gtk-4.1 >= 2.40, libbrotli) and build the command layer")
  return()
endif()
find_package(nlohmann_json 3.10 REQUIRED)

# Where the built web UI is read from; the web UI is (re)built there first when it is missing
# or older than web/.
set(QUORVEL_WEB_DIR ${CMAKE_SOURCE_DIR}/web CACHE STRING "Web UI sources (\"-\": do not build the web UI)")
set(QUORVEL_DIST_DIR ${CMAKE_SOURCE_DIR}/dist CACHE PATH "Built web UI embedded into the program")

add_subdirectory(${CMAKE_SOURCE_DIR}/tools/frontend-assets ${CMAKE_BINARY_DIR}/tools/frontend-assets)
add_subdirectory(${CMAKE_SOURCE_DIR}/config ${CMAKE_BINARY_DIR}/config)
add_subdirectory(${CMAKE_SOURCE_DIR}/src/shell ${CMAKE_BINARY_DIR}/src/shell)
