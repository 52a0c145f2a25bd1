// plugin:menu: the page's menus. The items live in the pure MenuTree (menu_tree.h); a popup
// builds a GTK menu from it, and activating an item sends kMenuEvent with the item's id to the
// page (predefined items do their edit or window action instead).
#include <vector>

#include "commands/arguments.h"
#include "shell/plugin_commands.h"
#include "shell/plugins/command_groups.h"
#include "shell/plugins/menu_tree.h"
#include "shell/plugins/plugin_state.h"
#include "shell/shell.h"

namespace quorvel::shell {
namespace {

using Json = nlohmann::json;

// What one GTK item needs when it is chosen. It holds the node's rid and not a pointer, since the
// page may close the node while the menu is up; the signal connection owns the struct and deletes
// it.
struct Activation {
  Shell* shell;
  std::uint32_t rid;
};

// Runs the action behind a predefined item. Edit commands go to the web view and do nothing
// without one; the rest act on the window. Maximize toggles, whereas Fullscreen only enters, and
// Quit closes the window just as CloseWindow does.
void run_predefined(Shell& shell, PredefinedItem item) {
  const auto edit = [&](const char* command) {
    if (shell.view != nullptr) webkit_web_view_execute_editing_command(shell.view, command);
  };
  switch (item) {
    case PredefinedItem::Separator: return;
    case PredefinedItem::Undo: return edit(WEBKIT_EDITING_COMMAND_UNDO);
    case PredefinedItem::Redo: return edit(WEBKIT_EDITING_COMMAND_REDO);
    case PredefinedItem::Cut: return edit(WEBKIT_EDITING_COMMAND_CUT);
    case PredefinedItem::Copy: return edit(WEBKIT_EDITING_COMMAND_COPY);
    case PredefinedItem::Paste: return edit(WEBKIT_EDITING_COMMAND_PASTE);
    case PredefinedItem::SelectAll: return edit(WEBKIT_EDITING_COMMAND_SELECT_ALL);
    case PredefinedItem::Minimize: return gtk_window_iconify(shell.window);
    case PredefinedItem::Maximize:
      return gtk_window_is_maximized(shell.window) ? gtk_window_unmaximize(shell.window)
                                                   : gtk_window_maximize(shell.window);
    case PredefinedItem::Fullscreen: return gtk_window_fullscreen(shell.window);
    case PredefinedItem::CloseWindow:
    case PredefinedItem::Quit: return gtk_window_close(shell.window);
  }
}

// Looks the node up again by rid, so a change made while the menu was up is respected. Predefined
// items act here and send no event; the others send their id, a Check after storing its new state.
void on_activate(GtkMenuItem* widget, gpointer data) {
  const auto* activation = static_cast<const Activation*>(data);
  Shell& shell = *activation->shell;
  auto found = plugin_state(shell).menus.nodes.find(activation->rid);
  if (found == plugin_state(shell).menus.nodes.end()) return;  // closed while the menu was up
  MenuNode& node = found->second;
  if (node.kind == MenuKind::Predefined) return run_predefined(shell, node.predefined);
  if (node.kind == MenuKind::Check) {
    // GTK has already switched the widget when this handler runs, so its state is copied to the
    // node; the next popup is built from the node and would otherwise show the old mark.
    node.checked = gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(widget)) != FALSE;
  }
  emit_event(shell, std::string(kMenuEvent), to_json_text(node.id));
}

// Gives an item a box of picture and text in place of GTK's plain label, which is how an Icon item
// gets its picture. The accelerator label only draws the keys; it binds no shortcut.
GtkWidget* labelled(GtkWidget* item, const MenuNode& node, GtkWidget* image) {
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  if (image != nullptr) gtk_box_pack_start(GTK_BOX(box), image, FALSE, FALSE, 0);
  GtkWidget* label = gtk_accel_label_new(node.text.c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0.0F);
  if (node.accelerator) {
    guint key = 0;
    GdkModifierType modifiers{};
    // Accelerators are stored as the page wrote them, so they are translated at each build:
    // "Ctrl+S" becomes "<Control>s", which GTK parses into a key and modifiers.
    gtk_accelerator_parse(gtk_accelerator(*node.accelerator).value_or("").c_str(), &key,
                          &modifiers);
    gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), key, modifiers);
  }
  gtk_box_pack_end(GTK_BOX(box), label, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(item), box);
  return item;
}

// Null when the node names no icon or its image has been closed; the item is then built without a
// picture.
GtkWidget* icon_image(Shell& shell, const MenuNode& node) {
  const RgbaImage* icon = node.icon ? plugin_state(shell).resources.image(*node.icon) : nullptr;
  if (icon == nullptr) return nullptr;
  // g_bytes_new copies the pixels, so the picture does not depend on the resource staying open.
  // Each unref below drops this function's own reference once the next object has taken what it
  // needs.
  GBytes* bytes = g_bytes_new(icon->rgba.data(), icon->rgba.size());
  GdkPixbuf* pixbuf =
      gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon->width),
                                static_cast<int>(icon->height), static_cast<int>(icon->width) * 4);
  g_bytes_unref(bytes);
  GdkPixbuf* scaled = gdk_pixbuf_scale_simple(pixbuf, 16, 16, GDK_INTERP_BILINEAR);
  g_object_unref(pixbuf);
  GtkWidget* image = gtk_image_new_from_pixbuf(scaled);
  g_object_unref(scaled);
  return image;
}

GtkWidget* build_item(Shell& shell, std::uint32_t rid, const MenuNode& node) {
  GtkWidget* item = nullptr;
  switch (node.kind) {
    case MenuKind::Menu: return nullptr;  // never an item
    case MenuKind::Submenu: item = labelled(gtk_menu_item_new(), node, nullptr); break;
    case MenuKind::MenuItem: item = labelled(gtk_menu_item_new(), node, nullptr); break;
    case MenuKind::Check:
      item = labelled(gtk_check_menu_item_new(), node, nullptr);
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), node.checked);
      break;
    case MenuKind::Icon: item = labelled(gtk_menu_item_new(), node, icon_image(shell, node)); break;
    case MenuKind::Predefined:
      item = node.predefined == PredefinedItem::Separator
                 ? gtk_separator_menu_item_new()
                 : labelled(gtk_menu_item_new(), node, nullptr);
      break;
  }
  gtk_widget_set_sensitive(item, node.enabled);
  gtk_widget_set_name(item, node.id.c_str());
  // A submenu item only opens its menu, so it gets no handler. The handler is connected after the
  // check mark is set above, because gtk_check_menu_item_set_active emits activate on a change and
  // would send the page an event for a click that never happened.
  if (node.kind != MenuKind::Submenu) {
    g_signal_connect_data(
        item, "activate", G_CALLBACK(on_activate), new Activation{&shell, rid},
        [](gpointer data, GClosure*) { delete static_cast<Activation*>(data); }, GConnectFlags{});
  }
  return item;
}

// The GTK menu of `menu`, with a GTK menu of its own for each submenu item, built with a stack of
// its own; parse_popup has held the pop-up to its bounds.
GtkWidget* build_menu(Shell& shell, const MenuNode& menu) {
  // One menu being filled: its widget, its node and the index of the next item to add. Node
  // pointers hold because the tree is not changed during the build.
  struct Level {
    GtkWidget* widget;
    const MenuNode* node;
    std::size_t next;
  };
  GtkWidget* outer = gtk_menu_new();
  std::vector<Level> levels{{outer, &menu, 0}};
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next == level.node->items.size()) {
      gtk_widget_show_all(level.widget);
      levels.pop_back();
      continue;
    }
    const std::uint32_t child = level.node->items[level.next++];
    auto found = plugin_state(shell).menus.nodes.find(child);
    if (found == plugin_state(shell).menus.nodes.end()) continue;
    GtkWidget* item = build_item(shell, child, found->second);
    if (item == nullptr) continue;
    gtk_menu_shell_append(GTK_MENU_SHELL(level.widget), item);
    if (found->second.kind == MenuKind::Submenu) {
      GtkWidget* submenu = gtk_menu_new();
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), submenu);
      // A submenu is filled before its parent goes on: for items A, S holding B, and C, the order
      // is A, S, B, C. The push may move the stack's storage, so level must not be used after it.
      levels.push_back({submenu, &found->second, 0});
    }
  }
  return outer;
}

GdkDevice* pointer_of(GdkWindow* target) {
  return gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(target)));
}

// The pointer's place in the web view, for a menu without a position.
GdkRectangle pointer_rect(GdkWindow* target) {
  gint x = 0;
  gint y = 0;
  gdk_window_get_device_position(target, pointer_of(target), &x, &y, nullptr);
  return {x, y, 1, 1};
}

// The menu takes the pointer and the keyboard for an event; a bridge message has none of its
// own, so the popup names a press of the pointer at this moment.
GdkEvent* trigger_event(GdkWindow* target) {
  GdkEvent* event = gdk_event_new(GDK_BUTTON_PRESS);
  // The event owns a reference to its window, because gdk_event_free releases one.
  event->button.window = GDK_WINDOW(g_object_ref(target));
  event->button.send_event = TRUE;
  event->button.time = GDK_CURRENT_TIME;
  event->button.button = 1;
  gdk_event_set_device(event, pointer_of(target));
  return event;
}

void popup(Shell& shell, const Json& args, commands::Resolver& resolve) {
  std::string error;
  std::optional<PopupRequest> request = parse_popup(plugin_state(shell).menus, args, error);
  if (!request) return answer_error(resolve, error);
  GdkWindow* target =
      shell.view != nullptr ? gtk_widget_get_window(GTK_WIDGET(shell.view)) : nullptr;
  if (target == nullptr) return answer_error(resolve, "the window is not shown");
  GtkWidget* menu = build_menu(shell, plugin_state(shell).menus.nodes.at(request->rid));
  gtk_menu_attach_to_widget(GTK_MENU(menu), GTK_WIDGET(shell.view), nullptr);
  // A closed menu is dropped; the next popup builds a new one from the tree.
  g_signal_connect(menu, "deactivate", G_CALLBACK(+[](GtkMenuShell* shell_widget, gpointer) {
                     // Destruction waits for an idle callback because GTK emits deactivate before
                     // the chosen item's activate; destroying the menu here would lose the choice.
                     g_idle_add_full(
                         G_PRIORITY_DEFAULT_IDLE,
                         [](gpointer widget) {
                           gtk_widget_destroy(static_cast<GtkWidget*>(widget));
                           return G_SOURCE_REMOVE;
                         },
                         shell_widget, nullptr);
                   }),
                   nullptr);
  // parse_popup sets x and y together, so testing x is enough. Fractions are cut off, 12.7 to 12,
  // and the equal gravities put the menu's top left corner at that point.
  GdkRectangle at =
      request->x ? GdkRectangle{static_cast<int>(*request->x), static_cast<int>(*request->y), 1, 1}
                 : pointer_rect(target);
  GdkEvent* trigger = trigger_event(target);
  // A tool tip of the element that opened the menu would stay drawn over it.
  hide_view_tooltip(shell);
  gtk_menu_popup_at_rect(GTK_MENU(menu), target, &at, GDK_GRAVITY_NORTH_WEST,
                         GDK_GRAVITY_NORTH_WEST, trigger);
  gdk_event_free(trigger);
  answer_json(resolve, nullptr);
}

// An icon names an image of plugin:image; the tree checks the rest.
void set_icon(Shell& shell, const Json& args, commands::Resolver& resolve) {
  auto icon = args.find("icon");
  // Only a well-formed id is looked up here; a null, missing or malformed icon goes on to the
  // tree, which clears the icon or refuses the value.
  if (icon != args.end() && icon->is_number_unsigned() &&
      icon->get<std::uint64_t>() <= UINT32_MAX &&
      plugin_state(shell).resources.image(icon->get<std::uint32_t>()) == nullptr) {
    return answer_error(resolve, "the icon " + std::to_string(icon->get<std::uint64_t>()) +
                                     " is not an image resource");
  }
  MenuAnswer answer = run_menu_command(plugin_state(shell).menus, "set_icon", args, [&shell] {
    return plugin_state(shell).resources.reserve();
  });
  if (!answer.error.empty()) return answer_error(resolve, answer.error);
  answer_json(resolve, answer.value);
}

// A PluginHandler is a bare function pointer and cannot carry a command name, so the name is a
// template argument and each command gets a function of its own. New ids come from the image
// table's reserve, called only when a node is created.
template <const char* Name>
void tree_command(Shell& shell, const Json& args, commands::Resolver& resolve) {
  MenuAnswer answer = run_menu_command(plugin_state(shell).menus, Name, args, [&shell] {
    return plugin_state(shell).resources.reserve();
  });
  if (!answer.error.empty()) return answer_error(resolve, answer.error);
  answer_json(resolve, answer.value);
}

// A string literal cannot be a template argument, so each name gets a constant array first. append
// gives k_append and c_append with the key plugin:menu|append; the prefixes also allow new, a
// keyword.
#define QUORVEL_MENU_COMMAND(name)   \
  constexpr char k_##name[] = #name; \
  constexpr PluginCommand c_##name{"plugin:menu|" #name, tree_command<k_##name>};
QUORVEL_MENU_COMMAND(append)
QUORVEL_MENU_COMMAND(create_default)
QUORVEL_MENU_COMMAND(get)
QUORVEL_MENU_COMMAND(insert)
QUORVEL_MENU_COMMAND(is_checked)
QUORVEL_MENU_COMMAND(is_enabled)
QUORVEL_MENU_COMMAND(items)
QUORVEL_MENU_COMMAND(new)
QUORVEL_MENU_COMMAND(prepend)
QUORVEL_MENU_COMMAND(remove)
QUORVEL_MENU_COMMAND(remove_at)
QUORVEL_MENU_COMMAND(set_accelerator)
QUORVEL_MENU_COMMAND(set_as_app_menu)
QUORVEL_MENU_COMMAND(set_as_help_menu_for_nsapp)
QUORVEL_MENU_COMMAND(set_as_window_menu)
QUORVEL_MENU_COMMAND(set_as_windows_menu_for_nsapp)
QUORVEL_MENU_COMMAND(set_checked)
QUORVEL_MENU_COMMAND(set_enabled)
QUORVEL_MENU_COMMAND(set_text)
QUORVEL_MENU_COMMAND(text)
#undef QUORVEL_MENU_COMMAND

}  // namespace

std::vector<PluginCommand> menu_commands() {
  return {c_append,
          c_create_default,
          c_get,
          c_insert,
          c_is_checked,
          c_is_enabled,
          c_items,
          c_new,
          {"plugin:menu|popup", popup},
          c_prepend,
          c_remove,
          c_remove_at,
          c_set_accelerator,
          c_set_as_app_menu,
          c_set_as_help_menu_for_nsapp,
          c_set_as_window_menu,
          c_set_as_windows_menu_for_nsapp,
          c_set_checked,
          c_set_enabled,
          {"plugin:menu|set_icon", set_icon},
          c_set_text,
          c_text};
}

}  // namespace quorvel::shell
