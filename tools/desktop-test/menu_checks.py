"""Checks of the page's menus in the real program under an X server with openbox (run by
scripts/test-desktop inside xvfb-run). The page builds a menu through plugin:menu, pops it up at
a point of the window and at the pointer; a click on an item and the keyboard each send the
item's id to the page as the event menu-activated, and a check item's new state is read back.
The window's theme query answers the session's light setting while the page draws dark.
Saves SCREENSHOT_DIR/menu-popup.png.

  python3 menu_checks.py BUILD_DIR SCREENSHOT_DIR
"""
import os
import subprocess
import sys

import harness
from driver import ArticleDriver, geometry
from harness import check, run, wait

# A menu over a chain of 28 submenus, each holding the one below twice: 2^28 paths.
DOUBLED_CHAIN = """
const bridge = window.__QUORVEL_BRIDGE__;
const call = async (cmd, args) => {
  const answer = await bridge.invoke(cmd, args);
  if (!answer.ok) throw new Error(cmd + ': ' + answer.error);
  return answer.value;
};
const [leaf] = await call('plugin:menu|new', {kind: 'MenuItem', options: {text: 'Leaf'}});
let below = [(await call('plugin:menu|new', {kind: 'Submenu', options: {text: 'Level 1',
  items: [[leaf, 'MenuItem'], [leaf, 'MenuItem']]}}))[0], 'Submenu'];
for (let level = 2; level <= 28; level++) {
  const [rid] = await call('plugin:menu|new', {kind: 'Submenu', options: {text: 'Level ' + level}});
  await call('plugin:menu|append', {rid, kind: 'Submenu', items: [below, below]});
  below = [rid, 'Submenu'];
}
const [menu] = await call('plugin:menu|new', {kind: 'Menu', options: {items: [below, below]}});
return {
  missing: await bridge.invoke('plugin:menu|get', {rid: menu, kind: 'Menu', id: 'missing'}),
  popup: await bridge.invoke('plugin:menu|popup', {rid: menu, kind: 'Menu'}),
  version: await bridge.invoke('plugin:app|version', {}),
};
"""

# The page side: a menu of a plain item, a check item, a separator, a disabled item and a
# submenu, and a listener that keeps every activation in window.__menuEvents.
BUILD_MENU = """
const bridge = window.__QUORVEL_BRIDGE__;
const call = async (cmd, args) => {
  const answer = await bridge.invoke(cmd, args);
  if (!answer.ok) throw new Error(cmd + ': ' + answer.error);
  return answer.value;
};
window.__menuEvents = [];
await bridge.listen('menu-activated', (id) => window.__menuEvents.push(id));
const item = async (kind, options) => [(await call('plugin:menu|new', {kind, options}))[0], kind];
const hello = await item('MenuItem', {id: 'say-hello', text: 'Say hello', accelerator: 'CmdOrCtrl+H'});
const wrap = await item('Check', {id: 'wrap', text: 'Wrap lines', checked: false});
const line = await item('Predefined', {item: 'Separator'});
const off = await item('MenuItem', {id: 'off', text: 'Not now', enabled: false});
const deep = await item('MenuItem', {id: 'deep', text: 'Deep'});
const more = await item('Submenu', {id: 'more', text: 'More', items: [deep]});
const [menu] = await call('plugin:menu|new', {kind: 'Menu', options: {items: [hello, wrap, line]}});
await call('plugin:menu|append', {rid: menu, kind: 'Menu', items: [off, more]});
window.__menu = {rid: menu, kind: 'Menu'};
window.__wrap = {rid: wrap[0], kind: 'Check'};
return {items: await call('plugin:menu|items', window.__menu),
        refused: await bridge.invoke('plugin:menu|set_as_window_menu', window.__menu)};
"""


def program_windows(pid):
    # The process id alone: with a pattern beside it, xdotool takes a window that matches either.
    out = run("xdotool", "search", "--onlyvisible", "--pid", str(pid))
    return {w for w in out.split() if w}


def menu_windows(pid, before):
    """The program's visible windows that were not there before the popup and lie on the
    screen: the open menu (GTK also maps a 10 x 10 helper window off the screen)."""
    return [w for w in sorted(program_windows(pid) - before) if geometry(w)[0] >= 0]


def popup(w, args):
    return w.s.execute_async(
        "return await window.__QUORVEL_BRIDGE__.invoke('plugin:menu|popup', "
        "Object.assign({}, window.__menu, arguments[0]));",
        args,
    )


def events(w):
    return w.js("return window.__menuEvents;")


def menu_run(r):
    w = r.window(ArticleDriver, "menu")
    check(
        "the title bar is there",
        w.s.wait_for("return !!document.querySelector('.titlebar');", timeout=30),
    )
    theme = w.s.execute_async(
        "return await window.__QUORVEL_BRIDGE__.invoke('plugin:window|theme', {});"
    )
    check(
        "the window theme is the system's light setting, not the dark page's colour",
        theme == {"ok": True, "value": "light"},
        str(theme),
    )
    built = w.s.execute_async(BUILD_MENU)
    check(
        "the page builds a menu of five items",
        isinstance(built, dict) and len(built.get("items", [])) == 5,
        str(built),
    )
    check(
        "a window menu bar is refused with the reason",
        isinstance(built, dict)
        and built.get("refused")
        == {
            "ok": False,
            "error": "Command plugin:menu|set_as_window_menu is not supported by "
            "this shell: the window has no native menu bar",
        },
        str(built),
    )

    # At a point of the window: the menu's first item lies just below and right of it.
    x, y, _, _ = geometry(w.wid)
    pid = w.program.process.pid
    before = program_windows(pid)
    opened = popup(w, {"at": {"x": 120, "y": 100}})
    check(
        "the menu pops up at a point of the window",
        opened == {"ok": True, "value": None},
        str(opened),
    )
    shown = wait(lambda: menu_windows(pid, before), timeout=10)
    check("the menu shows in a window of its own", shown)
    if shown:
        mx, my, mw, mh = geometry(shown[0])
        check(
            "the menu opens where the page asked",
            abs(mx - (x + 120)) <= 12 and abs(my - (y + 100)) <= 12,
            f"menu at {mx},{my}, window at {x},{y}",
        )
        path = os.path.join(r.shots, "menu-popup.png")
        subprocess.run(
            [
                "import",
                "-window",
                "root",
                "-crop",
                f"{mw + 200}x{mh + 120}+{mx - 100}+{my - 60}",
                path,
            ],
            timeout=30,
        )
        check("screenshot menu-popup.png", os.path.exists(path))
        run("xdotool", "mousemove", str(mx + 40), str(my + 14))
        run("xdotool", "click", "1")
    check(
        "a click on the first item sends its id to the page",
        wait(lambda: events(w) == ["say-hello"], timeout=10),
        str(events(w)),
    )
    check("the clicked menu closes", wait(lambda: not menu_windows(pid, before), timeout=10))

    # At the pointer, by keyboard: the second item is the check item.
    run("xdotool", "mousemove", str(x + 300), str(y + 250))
    opened = popup(w, {})
    check("the menu pops up at the pointer", opened == {"ok": True, "value": None}, str(opened))
    shown = wait(lambda: menu_windows(pid, before), timeout=10)
    if shown:
        mx, my, _, _ = geometry(shown[0])
        check(
            "the menu opens at the pointer",
            abs(mx - (x + 300)) <= 12 and abs(my - (y + 250)) <= 12,
            f"menu at {mx},{my}",
        )
        run("xdotool", "key", "Down", "Down", "Return")
    check(
        "the keyboard activates the check item",
        wait(lambda: events(w) == ["say-hello", "wrap"], timeout=10),
        str(events(w)),
    )
    checked = w.s.execute_async(
        "return await window.__QUORVEL_BRIDGE__.invoke('plugin:menu|is_checked', window.__wrap);"
    )
    check(
        "the check item is checked after its activation",
        checked == {"ok": True, "value": True},
        str(checked),
    )

    # Escape closes the menu without an event: a page event sent afterwards through the same
    # queue arrives right after the two activations.
    popup(w, {"at": {"x": 120, "y": 100}})
    shown = wait(lambda: menu_windows(pid, before), timeout=10)
    if shown:
        run("xdotool", "key", "Escape")
    check("Escape closes the menu", wait(lambda: not menu_windows(pid, before), timeout=10))
    w.s.execute_async(
        "return await window.__QUORVEL_BRIDGE__.invoke('plugin:event|emit', "
        "{event: 'menu-activated', payload: 'after-escape'});"
    )
    check(
        "a menu closed by Escape sends no event",
        wait(lambda: events(w) == ["say-hello", "wrap", "after-escape"], timeout=10),
        str(events(w)),
    )

    # The submenu by keyboard: past the separator and the disabled item, then into it.
    popup(w, {"at": {"x": 120, "y": 100}})
    shown = wait(lambda: menu_windows(pid, before), timeout=10)
    check("the menu pops up again", shown)
    if shown:
        run("xdotool", "key", "Down", "Down", "Down")
        run("xdotool", "key", "Right")
        check(
            "the submenu opens beside the menu",
            wait(lambda: len(menu_windows(pid, before)) >= 2, timeout=10),
            str(menu_windows(pid, before)),
        )
        run("xdotool", "key", "Return")
    check(
        "the submenu's item sends its id to the page",
        wait(lambda: events(w) == ["say-hello", "wrap", "after-escape", "deep"], timeout=10),
        str(events(w)),
    )
    check("the menus close", wait(lambda: not menu_windows(pid, before), timeout=10))

    # A chain whose paths double at each level: the search answers, the pop-up is refused
    # with the reason, and the window goes on answering.
    chain = w.s.execute_async(DOUBLED_CHAIN)
    check(
        "a search through a doubled chain of 28 submenus answers",
        isinstance(chain, dict) and chain.get("missing") == {"ok": True, "value": None},
        str(chain),
    )
    check(
        "its pop-up is refused with the reason",
        isinstance(chain, dict)
        and chain.get("popup")
        == {
            "ok": False,
            "error": "the menu is too large to pop up: a pop-up shows at most 1000 items, "
            "a submenu held twice counted twice",
        },
        str(chain),
    )
    check(
        "the window answers the next command",
        isinstance(chain, dict) and chain.get("version", {}).get("ok") is True,
        str(chain),
    )
    r.close_window(w, "with menus")


if __name__ == "__main__":
    sys.exit(harness.main("menu", menu_run))
