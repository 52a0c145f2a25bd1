"""Checks of how the window looks in the real program under an X server with openbox (run by
scripts/test-desktop inside xvfb-run). The start colour: the page's colour theme is kept by the
shell, and a window started after the writer chose the light theme shows no dark frame from the
moment it maps. Saves SCREENSHOT_DIR/window-start-light.png (the first frame).

  python3 window_look_checks.py BUILD_DIR SCREENSHOT_DIR
"""
import os
import shutil
import subprocess
import sys

import harness
from driver import ArticleDriver
from harness import check, wait

HINT = os.path.join("com.quorvel.app", "window-theme")
# Frames taken back to back from the moment the window maps: the first ones show the shell's
# own colour, as the page's first frame comes later (a dark start colour shows in all four).
EARLY_FRAMES = 4


def mean_colour(path):
    """The image's mean colour as (r, g, b), each 0 to 255."""
    out = subprocess.run(
        [
            "convert",
            path,
            "-scale",
            "1x1!",
            "-format",
            "%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]",
            "info:",
        ],
        capture_output=True,
        text=True,
        timeout=30,
    ).stdout.split()
    return tuple(int(v) for v in out) if len(out) == 3 else None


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


def start_colour_checks(r):
    first = r.window(ArticleDriver, "start-first")
    first.wait_css(".titlebar [data-action='theme']", timeout=30)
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
    light.wait_css(".titlebar [data-action='theme']", timeout=30)
    check(
        "the page then draws the light theme",
        light.js("return document.documentElement.dataset.theme;") == "light",
    )
    r.close_window(light, "on the light start")


def window_look_run(r):
    start_colour_checks(r)


if __name__ == "__main__":
    sys.exit(harness.main("window look", window_look_run))
