"""The start-up key reads of the desktop program against a real Secret Service: how long the GTK
main thread stops turning its loop (and so stops drawing the window) while the page's 13
`llm_get_key` calls run. Two cases: 13 stored keys in an unlocked collection, and the same keys
in a locked collection, where the first read brings up the keyring's unlock prompt, which is
answered after PROMPT_SECONDS. Runs by hand, not as a test:

  xvfb-run -a -s "-screen 0 1920x1200x24" dbus-run-session -- python3 bench/desktop_key_reads.py BUILD_DIR

The probe (bench/main_thread_probe.c, preloaded) logs late ticks of the main loop and the
duration and thread of every Secret Service call. Saves BUILD_DIR/key-reads-locked.png: the
window, resized while the prompt is up.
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

from desktop_checks import wait  # noqa: E402

PROVIDERS = ["ollama", "openai", "anthropic", "deepseek", "copilot", "minimax", "siliconflow",
             "stepfun", "openrouter", "nvidia", "bailian", "volcengine", "custom"]
PASSWORD = "bench-password"
PROMPT_SECONDS = 3.0


def run(*args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, timeout=60, **kwargs)


def build_probe(work):
    flags = run("pkg-config", "--cflags", "--libs", "glib-2.0", "libsecret-1").stdout.split()
    probe = os.path.join(work, "probe.so")
    result = run("cc", "-shared", "-fPIC", "-O2", "-o", probe,
                 os.path.join(HERE, "main_thread_probe.c"), *flags, "-ldl")
    if result.returncode != 0:
        sys.exit("probe build failed:\n" + result.stderr)
    return probe


def window_of(pid, name):
    out = run("xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", name).stdout.split()
    return out[0] if out else None


def read_probe(path):
    gaps, calls = [], []
    if not os.path.exists(path):
        return gaps, calls
    for line in open(path):
        parts = line.split()
        if parts[1] == "gap":
            gaps.append((float(parts[0]), float(parts[2])))
        elif parts[1] == "call":
            calls.append((float(parts[0]), parts[2], float(parts[3]), parts[4]))
    return gaps, calls


def searches(path):
    return [c for c in read_probe(path)[1] if c[1] == "search"]


def start_program(build, env, probe, log):
    env = dict(env, LD_PRELOAD=probe, QUORVEL_PROBE_LOG=log)
    process = subprocess.Popen([os.path.join(build, "quorvel")], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wid = wait(lambda: window_of(process.pid, "^Quorvel$"))
    return process, wid


def summary(name, log, window_from):
    gaps, calls = read_probe(log)
    reads = [c for c in calls if c[1] == "search"]
    first = min((c[0] for c in reads), default=0.0)
    # Gaps from the first key read on: the page is up by then, so its loading is not counted.
    after = [g for g in gaps if g[0] >= first]
    longest = max((g[1] for g in after), default=0.0)
    on_main = sum(c[2] for c in calls if c[3] == "main")
    print(json.dumps({
        "case": name,
        "key_reads": len(reads),
        "reads_on_main_thread": sum(1 for c in reads if c[3] == "main"),
        "secret_service_ms_on_main_thread": round(on_main, 1),
        "slowest_read_ms": round(max((c[2] for c in reads), default=0.0), 1),
        "longest_main_loop_gap_ms_after_first_read": round(longest, 1),
        "main_loop_gaps_over_30ms_after_first_read": len(after),
        "window_mapped": window_from is not None,
    }, ensure_ascii=False), flush=True)


def close(process, wid):
    if wid:
        run("xdotool", "windowactivate", "--sync", wid)
        run("xdotool", "key", "alt+F4")
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def main():
    build = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="quorvel-keyreads-")
    env = dict(os.environ, NO_AT_BRIDGE="1")
    for key, sub in (("HOME", ""), ("XDG_DATA_HOME", "data"), ("XDG_CONFIG_HOME", "config"),
                     ("XDG_CACHE_HOME", "cache"), ("XDG_RUNTIME_DIR", "run")):
        path = os.path.join(work, "home", sub)
        os.makedirs(path, mode=0o700, exist_ok=True)
        env[key] = path
    probe = build_probe(work)
    wm = subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    keyring = subprocess.run(["gnome-keyring-daemon", "--unlock", "--components=secrets"], env=env,
                             input=PASSWORD, capture_output=True, text=True, timeout=30)
    for line in keyring.stdout.splitlines():
        key, _, value = line.partition("=")
        if key:
            env[key] = value
    try:
        lines = "".join(json.dumps({"cmd": "llm_save_key", "args": {"provider": p, "apiKey": f"sk-{p}-0123456789"}}) + "\n"
                        for p in PROVIDERS)
        saved = run(os.path.join(build, "quorvel-invoke"), "--system-keyring", input=lines, env=env).stdout
        if saved.count('{"ok":null}') != len(PROVIDERS):
            sys.exit("storing the 13 keys failed:\n" + saved)

        log = os.path.join(work, "unlocked.log")
        process, wid = start_program(build, env, probe, log)
        wait(lambda: len(searches(log)) >= len(PROVIDERS))
        time.sleep(1.0)
        summary("13 stored keys, unlocked collection", log, wid)
        close(process, wid)

        run("gdbus", "call", "--session", "--dest", "org.freedesktop.secrets", "--object-path",
            "/org/freedesktop/secrets", "--method", "org.freedesktop.Secret.Service.Lock",
            "[objectpath '/org/freedesktop/secrets/collection/login']", env=env)
        log = os.path.join(work, "locked.log")
        process, wid = start_program(build, env, probe, log)
        prompt = wait(lambda: run("xdotool", "search", "--onlyvisible", "--class", "gcr-prompter").stdout.split())
        if prompt:
            time.sleep(PROMPT_SECONDS / 2)
            if wid:
                run("xdotool", "windowsize", wid, "1000", "700")
            time.sleep(PROMPT_SECONDS / 2)
            run("import", "-window", "root", "-resize", "900x600", os.path.join(build, "key-reads-locked.png"))
            run("xdotool", "windowactivate", "--sync", prompt[0])
            run("xdotool", "type", "--delay", "20", PASSWORD)
            run("xdotool", "key", "Return")
        wait(lambda: len(searches(log)) >= len(PROVIDERS), timeout=60)
        time.sleep(1.0)
        print(json.dumps({"case": "locked collection", "prompt_shown": bool(prompt),
                          "prompt_seconds": PROMPT_SECONDS}), flush=True)
        summary("13 stored keys, locked collection, prompt answered", log, wid)
        close(process, wid)
    finally:
        wm.kill()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
