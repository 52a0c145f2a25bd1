"""Checks of how the window looks in the real program under an X server (run by
scripts/test-desktop inside xvfb-run). The start colour, under openbox: the page's colour theme
is kept by the shell, and a window started after the writer chose the light theme shows no dark
frame from the moment it maps; without compositing the window casts no shadow. The shadow, under
metacity with its compositor (a window manager that takes GTK's shadow margins): a soft shadow
and no frame, the page filling the window, resize edges and title-bar drag at work, no shadow
while maximized. Saves SCREENSHOT_DIR/window-start-light.png (the first frame) and
window-shadow-*.png.

  python3 window_look_checks.py BUILD_DIR SCREENSHOT_DIR
"""
import ctypes
import os
import shutil
import subprocess
import sys

import harness
from driver import ArticleDriver, geometry
from harness import check, run, wait

HINT = os.path.join("com.quorvel.app", "window-theme")
# Frames taken back to back from the moment the window maps: the first ones show the shell's
# own colour, as the page's first frame comes later (a dark start colour shows in all four).
EARLY_FRAMES = 4


def colour_at(path, *operations, x=0, y=0):
    """The colour of pixel (x, y) of the image after `operations`, as (r, g, b) of 0 to 255."""
    channels = " ".join(f"%[fx:int(255*p{{{x},{y}}}.{c})]" for c in "rgb")
    out = subprocess.run(
        ["convert", path, *operations, "-format", channels, "info:"],
        capture_output=True,
        text=True,
        timeout=30,
    ).stdout.split()
    return tuple(int(v) for v in out) if len(out) == 3 else None


def mean_colour(path):
    return colour_at(path, "-scale", "1x1!")


def is_dark(colour):
    r, g, b = colour
    return 0.2126 * r + 0.7152 * g + 0.0722 * b < 128


def frames_from_map(r, name, count):
    """A starter for ArticleDriver's `on_map`: captures the window `count` times back to back
    into the work folder; the paths land in the returned list."""
    paths = []

    def capture(wid):
        for i in range(count):
            path = os.path.join(r.work, f"{name}-{i}.png")
            subprocess.run(["import", "-window", wid, path], capture_output=True, timeout=30)
            if os.path.exists(path):
                paths.append(path)

    return paths, capture


def hint(r):
    path = os.path.join(r.env["XDG_CONFIG_HOME"], HINT)
    if not os.path.exists(path):
        return None
    with open(path, encoding="utf-8") as f:
        return f.read()


def frame_extents(wid):
    """GTK's shadow margins of the window (left, right, top, bottom), or None."""
    out = run("xprop", "-id", wid, "_GTK_FRAME_EXTENTS")
    if "=" not in out:
        return None
    return tuple(int(v) for v in out.split("=")[1].split(","))


def page_size(w):
    return w.js("return [innerWidth, innerHeight];")


def start_colour_checks(r):
    first = r.window(ArticleDriver, "start-first")
    check(
        "the theme button is there", first.wait_css(".titlebar [data-action='theme']", timeout=30)
    )
    check(
        "on first start the shell keeps the page's dark theme",
        wait(lambda: hint(r) == "dark\n", timeout=15),
        repr(hint(r)),
    )
    first.click(".titlebar [data-action='theme']")
    check(
        "the writer's switch to the light theme is kept for the next start",
        wait(lambda: hint(r) == "light\n", timeout=15),
        repr(hint(r)),
    )
    r.close_window(first, "on the first start")

    paths, capture = frames_from_map(r, "start-light", EARLY_FRAMES)
    light = r.window(ArticleDriver, "start-light", on_map=capture)
    colours = [mean_colour(p) for p in paths]
    check(
        "the window is captured as soon as it maps",
        len(colours) == EARLY_FRAMES and all(colours),
        str(colours),
    )
    check(
        "on the light theme no frame from the window's mapping on is dark",
        colours and all(c and not is_dark(c) for c in colours),
        str(colours),
    )
    if paths:
        shutil.copy(paths[0], os.path.join(r.shots, "window-start-light.png"))
    check(
        "the theme button is there in the light window",
        light.wait_css(".titlebar [data-action='theme']", timeout=30),
    )
    check(
        "the page then draws the light theme",
        light.js("return document.documentElement.dataset.theme;") == "light",
    )
    _, _, width, height = geometry(light.wid)
    check(
        "without compositing the window casts no shadow and the page fills it",
        frame_extents(light.wid) is None and page_size(light) == [width, height],
        f"{frame_extents(light.wid)} {page_size(light)} in {width} x {height}",
    )
    r.close_window(light, "on the light start")


def compositor_running():
    """Whether a compositing manager holds the screen's _NET_WM_CM_S0 selection, as GTK asks."""
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XGetSelectionOwner.restype = ctypes.c_ulong
    x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        return False
    try:
        return x11.XGetSelectionOwner(display, x11.XInternAtom(display, b"_NET_WM_CM_S0", 0)) != 0
    finally:
        x11.XCloseDisplay(display)


def start_metacity(r):
    """metacity with its compositor in place of openbox, over a grey root for the shadow to
    show on; True once both are up. Its processes stop at the end of the run."""
    backdrop = os.path.join(r.work, "backdrop.png")
    subprocess.run(["convert", "-size", "8x8", "xc:gray60", backdrop], timeout=30)
    subprocess.run(["display", "-window", "root", backdrop], timeout=30)
    wm = subprocess.Popen(
        ["metacity", "--replace", "--sm-disable", "--compositor=xrender"],
        env=r.env,
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
    )
    r.at_end(wm.kill)
    return wait(
        lambda: compositor_running()
        and "_GTK_FRAME_EXTENTS" in run("xprop", "-root", "_NET_SUPPORTED"),
        timeout=30,
    )


def pixel(path, x, y):
    return colour_at(path, x=x, y=y)


def visible_frame(wid):
    """The window's area without GTK's shadow margins: (x, y, width, height)."""
    x, y, width, height = geometry(wid)
    left, right, top, bottom = frame_extents(wid) or (0, 0, 0, 0)
    return x + left, y + top, width - left - right, height - top - bottom


def bridge(w, cmd, args=None):
    return w.s.execute_async(
        "return await window.__QUORVEL_BRIDGE__.invoke(arguments[0], arguments[1]);",
        cmd,
        args or {},
    )


def shadow_shot(r, w, name=None):
    """The screen around the window as window-shadow-NAME.png (NAME the page's colour theme by
    default); answers the path of the whole screen's capture."""
    name = name or w.js("return document.documentElement.dataset.theme;")
    x, y, width, height = visible_frame(w.wid)
    w.s.execute_async(
        "await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));"
    )
    screen = os.path.join(r.work, f"screen-{name}.png")
    subprocess.run(["import", "-window", "root", screen], timeout=30)
    shot = os.path.join(r.shots, f"window-shadow-{name}.png")
    subprocess.run(
        [
            "convert",
            screen,
            "-crop",
            f"{width + 80}x{height + 80}+{x - 40}+{y - 40}",
            "+repage",
            shot,
        ],
        timeout=30,
    )
    return screen


def shadow_checks(r):
    if not check("metacity runs with its compositor", start_metacity(r)):
        return
    w = r.window(ArticleDriver, "shadow")
    check("the title bar's drag area is there", w.wait_css(".titlebar-drag", timeout=30))
    run("xdotool", "windowactivate", "--sync", w.wid)
    extents = frame_extents(w.wid)
    check(
        "on a compositing desktop the window has shadow margins on every side",
        extents is not None and all(v > 0 for v in extents),
        str(extents),
    )
    x, y, width, height = visible_frame(w.wid)
    check(
        "the page fills the window: no title bar or border of the toolkit",
        page_size(w) == [width, height],
        f"{page_size(w)} in {width} x {height}",
    )
    decorated = bridge(w, "plugin:window|is_decorated")
    inner, outer = bridge(w, "plugin:window|inner_size"), bridge(w, "plugin:window|outer_size")
    position = bridge(w, "plugin:window|inner_position")
    check(
        "the window answers that it has no frame, the shadow not counted in its size or place",
        decorated == {"ok": True, "value": False}
        and inner == outer
        and inner.get("value") == {"width": width, "height": height}
        and position.get("value") == {"x": x, "y": y},
        f"{decorated} {inner} {outer} {position} for {(x, y, width, height)}",
    )

    # The compositor shows the page's frame some time after the page drew it: the screen is read
    # again until its top row shows the title bar, or the wait fails with the last reading.
    readings = []

    def top_row_is_the_title_bar():
        screen = shadow_shot(r, w)
        bar = w.js(
            "const s = getComputedStyle(document.querySelector('.titlebar'));"
            " return s.backgroundColor.match(/\\d+/g).slice(0, 3).map(Number);"
        )
        readings[:] = [screen, pixel(screen, x + width // 2, y), bar]
        return list(readings[1]) == bar

    top_shown = wait(top_row_is_the_title_bar, timeout=20)
    screen, top, bar = readings
    backdrop = pixel(screen, x + width // 2, min(y + height + extents[3] + 8, 1199))
    below = pixel(screen, x + width // 2, y + height + 3)
    check(
        "the window's top row is the page's title bar, not a border",
        bool(top_shown),
        f"{top} vs {bar}",
    )
    check(
        "below the window a shadow darkens the desktop",
        below and backdrop and sum(below) < sum(backdrop) - 60,
        f"{below} below, {backdrop} beyond",
    )
    theme = w.js("return document.documentElement.dataset.theme;")
    w.click(".titlebar [data-action='theme']")
    check(
        "the theme button switches the colour theme",
        w.s.wait_for(f"return document.documentElement.dataset.theme !== '{theme}';"),
    )
    shadow_shot(r, w)

    # The resize corner at the bottom right, inside the window.
    run("xdotool", "mousemove", str(x + width - 3), str(y + height - 3))
    run("xdotool", "mousedown", "1")
    run("xdotool", "mousemove", str(x + width + 60), str(y + height + 40))
    grown = w.s.wait_for(f"return innerWidth >= {width + 50} && innerHeight >= {height + 30};")
    run("xdotool", "mouseup", "1")
    check("the resize corner still resizes the window", grown, str(page_size(w)))

    bridge(w, "plugin:window|set_size", {"value": {"Logical": {"width": 900, "height": 600}}})
    check(
        "the page takes 900 x 600",
        w.s.wait_for("return innerWidth === 900 && innerHeight === 600;"),
    )
    x, y, width, height = visible_frame(w.wid)
    box = w.js(
        "const r = document.querySelector('.titlebar-drag').getBoundingClientRect();"
        " return [r.left, r.top, r.width, r.height];"
    )
    grab = (x + int(box[0] + box[2] / 2), y + int(box[1] + box[3] / 2))
    w.js(
        "window.__downs = 0; document.addEventListener('mousedown', () => {"
        " window.__downs += 1; }, true); return true;"
    )
    run("xdotool", "mousemove", str(grab[0]), str(grab[1]))
    run("xdotool", "mousedown", "1")
    # The page saw the press, and the drag it asked for has been handled: the shell answers the
    # page's calls in order. Then the pointer moves as a hand would, in steps.
    pressed = w.s.wait_for("return window.__downs >= 1;")
    w.s.execute_async("return await window.__QUORVEL_BRIDGE__.invoke('plugin:app|version', {});")
    for step in range(1, 11):
        run("xdotool", "mousemove", str(grab[0] + 8 * step), str(grab[1] + 5 * step))
    run("xdotool", "mouseup", "1")
    dragged = pressed and wait(lambda: visible_frame(w.wid)[:2] == (x + 80, y + 50), timeout=10)
    check(
        "the page's title bar still drags the window",
        bool(dragged),
        f"at {visible_frame(w.wid)[:2]}, expected {(x + 80, y + 50)}",
    )
    shadow_shot(r, w, "900")

    w.click(".titlebar-button[data-action='maximize']")
    maximized = wait(lambda: frame_extents(w.wid) == (0, 0, 0, 0), timeout=15)
    check(
        "maximized, the window casts no shadow and fills the screen",
        maximized and w.s.wait_for("return innerWidth === screen.availWidth;"),
        f"{frame_extents(w.wid)} {page_size(w)}",
    )
    w.click(".titlebar-button[data-action='maximize']")
    check(
        "restored, the shadow is back",
        wait(lambda: (frame_extents(w.wid) or (0,))[0] > 0, timeout=15),
        str(frame_extents(w.wid)),
    )
    r.close_window(w, "with a shadow")


def window_look_run(r):
    start_colour_checks(r)
    shadow_checks(r)


if __name__ == "__main__":
    sys.exit(harness.main("window look", window_look_run))
