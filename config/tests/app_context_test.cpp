/*
 * Checks the application context built from the fixture assets: identity and settings, the single
 * main window, the asset table, the permission table and the default icon. Each test builds its
 * own context, so none depends on another or on their order. The expected values are written out
 * here, so a deliberate change of a setting needs a matching change in its test.
 */
#include "app_context.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include "identity.h"

namespace quorvel::config {
// Declared outside the unnamed namespace so that it has external linkage and can be defined in
// another source file.
FrontendAssets fixture_frontend_assets();
namespace {

TEST(AppContext, PackageAndIdentity) {
  AppContext context = build_app_context(fixture_frontend_assets());
  EXPECT_EQ(context.package_info.name, "Quorvel");
  // The comparison covers all five fields, so an unexpected pre-release or build part fails here
  // too.
  EXPECT_EQ(context.package_info.version, (SemVer{0, 1, 1, "", ""}));
  EXPECT_TRUE(context.package_info.version.pre_release.empty());
  EXPECT_EQ(context.package_info.package_name, "quorvel");
  EXPECT_TRUE(context.package_info.description.starts_with("Quorvel — "));
  EXPECT_EQ(context.config.identifier, "com.quorvel.app");
  EXPECT_EQ(context.config.product_name, "Quorvel");
  EXPECT_FALSE(context.config.main_binary_name);
  EXPECT_TRUE(context.config.plugins.empty());
  EXPECT_EQ(context.pattern, Pattern::Brownfield);
  EXPECT_EQ(context.config.build.dev_url.host, "localhost");
  EXPECT_EQ(context.config.build.dev_url.port, 1420);
  EXPECT_EQ(context.config.bundle.webview_install.mode, WebviewInstallMode::DownloadBootstrapper);
  EXPECT_EQ(context.config.bundle.icons.size(), 5u);
}

TEST(AppContext, OneWindowMain) {
  AppContext context = build_app_context(fixture_frontend_assets());
  // ASSERT stops the test on a wrong count, before windows[0] would read past the end.
  ASSERT_EQ(context.config.app.windows.size(), 1u);
  const WindowSettings& window = context.config.app.windows[0];
  EXPECT_EQ(window.label, "main");
  EXPECT_TRUE(window.create_at_start);
  EXPECT_EQ(window.url, "index.html");
  EXPECT_TRUE(window.center);
  EXPECT_EQ(window.width, 1440);
  EXPECT_EQ(window.height, 1000);
  EXPECT_EQ(window.min_width, 900);
  EXPECT_EQ(window.min_height, 600);
  EXPECT_FALSE(window.max_width);
  EXPECT_FALSE(window.max_height);
  EXPECT_FALSE(window.prevent_overflow);
  EXPECT_FALSE(window.decorations);
  EXPECT_TRUE(window.resizable);
  EXPECT_EQ(window.title, "Quorvel");
  EXPECT_FALSE(window.incognito);
  EXPECT_FALSE(window.data_directory);
  EXPECT_FALSE(window.use_https_scheme);
  EXPECT_FALSE(context.config.app.tray_icon);
  EXPECT_FALSE(context.config.app.security.asset_protocol.enabled);
  EXPECT_FALSE(context.config.app.security.dev_csp);
  EXPECT_FALSE(context.config.app.security.freeze_prototype);
}

TEST(AppContext, KeepsTheAssetTableHandedIn) {
  FrontendAssets assets = fixture_frontend_assets();
  AppContext context = build_app_context(assets);
  ASSERT_TRUE(context.assets);
  // Equal addresses show that the context refers to the same file table and not to a copy with
  // equal content.
  EXPECT_EQ(context.assets->files.data(), assets.files.data());
  EXPECT_EQ(context.assets->files.size(), assets.files.size());
  EXPECT_EQ(context.assets->script_hashes.size(), assets.script_hashes.size());
  EXPECT_NE(find_asset(*context.assets, "/index.html"), nullptr);
}

TEST(AppContext, PermissionAuthority) {
  AppContext context = build_app_context(fixture_frontend_assets());
  // Eleven plug-in manifests plus "core".
  EXPECT_EQ(context.authority.manifests.size(), 12u);
  // "core:default" brings 92 keys, the capability's own window permissions add 9, dialog adds 3
  // and fs adds 2. Grants already covered by "core:default" do not raise the count.
  EXPECT_EQ(context.authority.table.allowed.size(), 106u);
  EXPECT_TRUE(context.authority.table.denied.empty());
  EXPECT_TRUE(context.authority.table.command_scopes.empty());
  EXPECT_EQ(context.authority.table.global_scopes.size(), 1u);
}

TEST(AppContext, DefaultWindowIconIsThe32PixelImagePixelForPixel) {
  AppContext context = build_app_context(fixture_frontend_assets());
  EXPECT_FALSE(context.app_icon);
  const WindowIcon& icon = context.default_window_icon;
  EXPECT_EQ(icon.width, 32u);
  EXPECT_EQ(icon.height, 32u);
  // 32 rows of 32 pixels at 4 bytes each make 4096. The loop below indexes up to 4095, so the size
  // must hold before it starts.
  ASSERT_EQ(icon.rgba.size(), 4096u);

  GError* error = nullptr;
  GdkPixbuf* png = gdk_pixbuf_new_from_file(QUORVEL_ICON_PNG, &error);
  ASSERT_NE(png, nullptr) << (error ? error->message : "");
  // With an alpha channel a pixel takes 4 bytes in the decoded image, which the byte-by-byte
  // comparison relies on.
  ASSERT_TRUE(gdk_pixbuf_get_has_alpha(png));
  const guchar* pixels = gdk_pixbuf_read_pixels(png);
  // Rows of the decoded image may be padded, so its row step comes from the library, while the
  // icon's rows are packed at 128 bytes.
  int stride = gdk_pixbuf_get_rowstride(png);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 128; ++x) {
      ASSERT_EQ(icon.rgba[static_cast<std::size_t>(y * 128 + x)], pixels[y * stride + x])
          << y << "," << x;
    }
  }
  // The loader returned a reference owned by this test.
  g_object_unref(png);
}

}  // namespace
}  // namespace quorvel::config
