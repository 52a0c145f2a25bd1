"""The window keeps drawing while the key commands wait on the Secret Service (run by
scripts/test-desktop inside xvfb-run). It runs itself again inside a private D-Bus session with a
gnome-keyring holding a key for each provider; HOME and the XDG folders point at a
temporary folder. The program starts twice: with the login collection unlocked, and locked, when
the first of the page's start-up reads brings up the keyring's unlock prompt, which is answered
after PROMPT_SECONDS. A preloaded probe (main_thread_probe.c) tells on which thread each Secret
Service call ran, how long the main loop went without a turn and how long the main thread slept. Saves
SCREENSHOT_DIR/keyring-prompt.png: the window, resized while the prompt is up.

  python3 keyring_prompt_checks.py BUILD_DIR SCREENSHOT_DIR
"""
import os
import sys

import harness
from harness import check
import key_read_probe as probe

PROMPT_SECONDS = 3.0
# The prompt keeps the reads waiting for PROMPT_SECONDS; a main thread that waited with them
# would sleep that long without a break. Its sleeps are measured rather than the main loop's
# gaps, which a machine loaded by other work stretches as the thread waits for a CPU.
LONGEST_SLEEP_MS = 1000


def keyring_prompt_run(r):
    build, env, work, shots = r.build, r.env, r.work, r.shots
    env["NO_AT_BRIDGE"] = "1"
    so = probe.build_probe(work)
    if not check("a key is stored for each provider", probe.store_keys(build, env)):
        return
    first = probe.start_up(build, env, so, os.path.join(work, "unlocked.log"))
    check(
        "unlocked: the page reads every key at start-up",
        first.get("key_reads") == len(probe.PROVIDERS),
        str(first),
    )
    check(
        "unlocked: no Secret Service call runs on the main thread",
        first.get("reads_on_main_thread") == 0
        and first.get("secret_service_ms_on_main_thread") == 0,
        str(first),
    )
    check("unlocked: the program exits with 0", first.get("exit_code") == 0, str(first))

    probe.lock_login(env)
    locked = probe.start_up(
        build,
        env,
        so,
        os.path.join(work, "locked.log"),
        PROMPT_SECONDS,
        os.path.join(shots, "keyring-prompt.png"),
    )
    check("locked: the keyring asks to unlock", locked.get("prompt_shown") is True, str(locked))
    check(
        "locked: the reads end once it is unlocked",
        locked.get("key_reads") == len(probe.PROVIDERS),
        str(locked),
    )
    check(
        "locked: no Secret Service call runs on the main thread",
        locked.get("reads_on_main_thread") == 0,
        str(locked),
    )
    check(
        f"locked: the main thread never sleeps for {LONGEST_SLEEP_MS} ms while the prompt is up",
        locked.get("main_thread_watched") is True
        and locked.get("longest_main_thread_sleep_ms_after_first_read", LONGEST_SLEEP_MS)
        < LONGEST_SLEEP_MS,
        str(locked),
    )
    check("locked: the program exits with 0", locked.get("exit_code") == 0, str(locked))


if __name__ == "__main__":
    sys.exit(harness.main("keyring prompt", keyring_prompt_run, secret_service=True))
