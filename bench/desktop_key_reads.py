"""The start-up key reads of the desktop program against a real Secret Service: how long the GTK
main thread stops turning its loop (and so stops drawing the window) while the page's 13
`llm_get_key` calls run. Two cases: 13 stored keys in an unlocked collection, and the same keys
in a locked collection, where the first read brings up the keyring's unlock prompt, answered
after PROMPT_SECONDS. Runs by hand, not as a test (tools/desktop-test/keyring_prompt_checks.py
is the test):

  xvfb-run -a -s "-screen 0 1920x1200x24" dbus-run-session -- python3 bench/desktop_key_reads.py BUILD_DIR

Prints one JSON line per case. Saves BUILD_DIR/key-reads-locked.png: the window, resized while
the prompt is up.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools", "desktop-test"))

from harness import start_keyring, test_env  # noqa: E402
import key_read_probe as probe  # noqa: E402

PROMPT_SECONDS = 3.0


def main():
    build = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="quorvel-keyreads-")
    env = dict(test_env(work), NO_AT_BRIDGE="1")
    wm = subprocess.Popen(
        ["openbox"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL
    )
    time.sleep(1.0)
    try:
        so = probe.build_probe(work)
        if not start_keyring(env) or not probe.store_keys(build, env):
            sys.exit("no Secret Service with the 13 keys")
        unlocked = probe.start_up(build, env, so, os.path.join(work, "unlocked.log"))
        print(json.dumps({"case": "13 stored keys, unlocked collection", **unlocked}), flush=True)
        probe.lock_login(env)
        locked = probe.start_up(
            build,
            env,
            so,
            os.path.join(work, "locked.log"),
            PROMPT_SECONDS,
            os.path.join(build, "key-reads-locked.png"),
        )
        print(
            json.dumps(
                {"case": f"locked collection, prompt answered after {PROMPT_SECONDS} s", **locked}
            ),
            flush=True,
        )
    finally:
        wm.kill()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
