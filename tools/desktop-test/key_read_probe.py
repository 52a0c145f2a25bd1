"""The page's start-up key reads (one per provider) in the real program against a real Secret Service, watched
by a preloaded probe (main_thread_probe.c) that logs late ticks of the GTK main loop, the main
thread's sleeps without a break, and the duration and thread of every Secret Service call. Used by keyring_prompt_checks.py and
bench/desktop_key_reads.py; both run inside an X server and a private D-Bus session.
"""
import json
import os
import subprocess
import time

from harness import KEYRING_PASSWORD as PASSWORD, run, wait

HERE = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(HERE, "..", "..", "config", "providers.json"), encoding="utf-8") as listing:
    PROVIDERS = [row["id"] for row in json.load(listing)["providers"]]
LOGIN = "/org/freedesktop/secrets/collection/login"


def build_probe(work):
    flags = run("pkg-config", "--cflags", "--libs", "glib-2.0", "libsecret-1").split()
    probe = os.path.join(work, "probe.so")
    subprocess.run(
        [
            "cc",
            "-shared",
            "-fPIC",
            "-O2",
            "-o",
            probe,
            os.path.join(HERE, "main_thread_probe.c"),
            *flags,
            "-ldl",
        ],
        check=True,
        timeout=120,
    )
    return probe


def store_keys(build, env):
    """A key for each provider, through the command-line driver; True when all saved."""
    lines = "".join(
        json.dumps({"cmd": "llm_save_key", "args": {"provider": p, "apiKey": f"sk-{p}-0123456789"}})
        + "\n"
        for p in PROVIDERS
    )
    saved = subprocess.run(
        [os.path.join(build, "quorvel-invoke"), "--system-keyring"],
        input=lines,
        env=env,
        capture_output=True,
        text=True,
        timeout=60,
    ).stdout
    return saved.count('{"ok":null}') == len(PROVIDERS)


def lock_login(env):
    run(
        "gdbus",
        "call",
        "--session",
        "--dest",
        "org.freedesktop.secrets",
        "--object-path",
        "/org/freedesktop/secrets",
        "--method",
        "org.freedesktop.Secret.Service.Lock",
        f"[objectpath '{LOGIN}']",
    )


def read_probe(path):
    """The probe's log: gaps and sleeps as (ms at their end, ms), calls as (ms, name, ms,
    thread), and whether the main thread's sleeps were watched."""
    gaps, sleeps, calls, watched = [], [], [], False
    if os.path.exists(path):
        for line in open(path):
            parts = line.split()
            if parts[1] == "watching":
                watched = True
            elif parts[1] == "gap":
                gaps.append((float(parts[0]), float(parts[2])))
            elif parts[1] == "sleep":
                sleeps.append((float(parts[0]), float(parts[2])))
            elif parts[1] == "call":
                calls.append((float(parts[0]), parts[2], float(parts[3]), parts[4]))
    return gaps, sleeps, calls, watched


def reads_logged(path):
    return len([c for c in read_probe(path)[2] if c[1] == "search"])


def summary(log):
    gaps, sleeps, calls, watched = read_probe(log)
    reads = [c for c in calls if c[1] == "search"]
    first = min((c[0] for c in reads), default=0.0)
    # From the first key read on: the page is up by then, so its loading is not counted.
    after = [g[1] for g in gaps if g[0] >= first]
    slept = [s[1] for s in sleeps if s[0] >= first]
    return {
        "key_reads": len(reads),
        "reads_on_main_thread": sum(1 for c in reads if c[3] == "main"),
        "secret_service_ms_on_main_thread": round(sum(c[2] for c in calls if c[3] == "main"), 1),
        "slowest_read_ms": round(max((c[2] for c in reads), default=0.0), 1),
        "longest_main_loop_gap_ms_after_first_read": round(max(after, default=0.0), 1),
        "main_loop_gaps_over_30ms_after_first_read": len(after),
        # A wait for a CPU lengthens a gap; only a main thread blocked on something sleeps.
        "main_thread_watched": watched,
        "longest_main_thread_sleep_ms_after_first_read": round(max(slept, default=0.0), 1),
    }


def window_of(pid):
    out = run(
        "xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid), "--name", "^Quorvel$"
    ).split()
    return out[0] if out else None


def start_up(build, env, probe, log, prompt_seconds=None, screenshot=None):
    """One start of the program, ended once every provider's read is logged. With `prompt_seconds`, the
    collection is expected locked: the unlock prompt is answered after that long, the window
    having been resized to 900 x 600 halfway (and the screen saved to `screenshot`)."""
    process = subprocess.Popen(
        [os.path.join(build, "quorvel")],
        env=dict(env, LD_PRELOAD=probe, QUORVEL_PROBE_LOG=log),
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
    )
    result = {}
    try:
        wid = wait(lambda: window_of(process.pid), timeout=30)
        result["window"] = wid is not None
        if prompt_seconds is not None:
            prompt = wait(
                lambda: run("xdotool", "search", "--onlyvisible", "--class", "gcr-prompter").split()
            )
            result["prompt_shown"] = bool(prompt)
            if prompt:
                time.sleep(prompt_seconds / 2)
                if wid:
                    run("xdotool", "windowsize", wid, "900", "600")
                time.sleep(prompt_seconds / 2)
                if screenshot:
                    run("import", "-window", "root", "-crop", "1200x800+0+0", screenshot)
                run("xdotool", "windowactivate", "--sync", prompt[0])
                run("xdotool", "type", "--delay", "20", PASSWORD)
                run("xdotool", "key", "Return")
        wait(lambda: reads_logged(log) >= len(PROVIDERS), timeout=60)
        time.sleep(1.0)
        result.update(summary(log))
        if wid:
            run("xdotool", "windowactivate", "--sync", wid)
            run("xdotool", "key", "alt+F4")
        try:
            result["exit_code"] = process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            result["exit_code"] = None
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    return result
