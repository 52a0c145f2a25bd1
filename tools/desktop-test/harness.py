"""What every desktop check file shares: the results and their count, the test's HOME and XDG
folders, openbox, the fake services of web/tests/fakes as processes, a private D-Bus session with
a Secret Service, and the run's end: what is left running is stopped, the program logs are shown
when a check failed, and the summary line and the exit code follow the results.

A check file holds only its checks and ends with

  if __name__ == "__main__":
      sys.exit(harness.main("card", card_run))

where `card_run(run)` gets a `Run` (its build folder, screenshot folder, work folder and env).
"""
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FAKES = os.path.join(ROOT, "web", "tests", "fakes")
KEYRING_PASSWORD = "probe-password"
results = []


def check(name, ok, detail=""):
    results.append(bool(ok))
    print(
        ("PASS " if ok else "FAIL ") + name + ("" if ok or not detail else f": {detail}"),
        flush=True,
    )
    return ok


def run(*args):
    return subprocess.run(args, capture_output=True, text=True, timeout=30).stdout


def wait(predicate, timeout=20.0, step=0.2):
    deadline = time.time() + timeout
    while time.time() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    return None


def free_port_pair():
    """A loopback port p with p + 1 also free: the inspector server and the WebDriver. Fixed
    ports would collide with another run of these checks on the same machine."""
    for _ in range(50):
        with socket.socket() as first:
            first.bind(("127.0.0.1", 0))
            port = first.getsockname()[1]
            if port >= 65535:
                continue
            try:
                with socket.socket() as second:
                    second.bind(("127.0.0.1", port + 1))
                    return port
            except OSError:
                continue
    raise RuntimeError("no free pair of loopback ports")


def policy_violations(text):
    return [
        line
        for line in text.splitlines()
        if "Content Security Policy" in line or "Refused to" in line
    ]


def test_env(work):
    env = dict(os.environ)
    for key, sub in (
        ("HOME", ""),
        ("XDG_DATA_HOME", "data"),
        ("XDG_CONFIG_HOME", "config"),
        ("XDG_CACHE_HOME", "cache"),
        ("XDG_STATE_HOME", "state"),
        ("XDG_RUNTIME_DIR", "run"),
    ):
        path = os.path.join(work, "home", sub)
        os.makedirs(path, mode=0o700, exist_ok=True)
        env[key] = path
    return env


def start_keyring(env):
    """gnome-keyring with its login collection unlocked, on the session bus of this process; its
    variables go into `env`."""
    started = subprocess.run(
        ["gnome-keyring-daemon", "--unlock", "--components=secrets"],
        env=env,
        input=KEYRING_PASSWORD,
        capture_output=True,
        text=True,
        timeout=30,
    )
    for line in started.stdout.splitlines():
        key, _, value = line.partition("=")
        if key:
            env[key] = value
    return wait(
        lambda: "true"
        in run(
            "gdbus",
            "call",
            "--session",
            "--dest",
            "org.freedesktop.DBus",
            "--object-path",
            "/org/freedesktop/DBus",
            "--method",
            "org.freedesktop.DBus.NameHasOwner",
            "org.freedesktop.secrets",
        ),
        timeout=15,
    )


def scripted(*scripts):
    """The fake model server's arguments for scripted answers, each "MODEL=JSON"."""
    return [arg for script in scripts for arg in ("--script", script)]


class FakeService:
    """A fake service of web/tests/fakes as a process of its own on loopback; it stops by itself
    when idle, and its requests land in a log file. `hello` is the line it printed at start."""

    def __init__(self, work, script, *args):
        self.log = os.path.join(work, script.removesuffix(".mjs") + "-requests.jsonl")
        self.process = subprocess.Popen(
            ["node", os.path.join(FAKES, script), "--log", self.log, "--idle-ms", "300000", *args],
            stdout=subprocess.PIPE,
            text=True,
        )
        self.hello = json.loads(self.process.stdout.readline())
        self.origin = self.hello["origin"]

    def requests(self, path=None, method=None, prefix=""):
        """The requests received so far, oldest first: all, or those to `path`, or those of
        `method` whose path starts with `prefix`."""
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="utf-8") as f:
            items = [json.loads(line) for line in f if line.strip()]
        return [
            r
            for r in items
            if (path is None or r["path"] == path)
            and (method is None or r["method"] == method)
            and r["path"].startswith(prefix)
        ]

    def stop(self):
        self.process.kill()


class Run:
    """One run of a check file: its folders and env, and what is to be stopped at its end."""

    def __init__(self, build, shots, work, env):
        self.build, self.shots, self.work, self.env = build, shots, work, env
        self.logs = []
        self._stops = []

    def fake(self, script, *args):
        """Starts the fake service `script` of web/tests/fakes with `args`."""
        fake = FakeService(self.work, script, *args)
        self._stops.append(fake.stop)
        return fake

    def window(self, driver_class, name, **kwargs):
        """Starts the program under automation as `driver_class` (ArticleDriver or a subclass)
        on free ports, logging to NAME.log; it is abandoned at the end if still running."""
        driver = driver_class(self.build, self.env, self.work, free_port_pair(), name, **kwargs)
        self.logs.append(f"{name}.log")
        self._stops.append(driver.abandon)
        return driver

    def close_window(self, driver, where):
        """The end of a window's checks: no policy violation `where`, and a clean exit."""
        violations = policy_violations(driver.program.output())
        check(f"no policy violation {where}", not violations, "; ".join(violations[:3]))
        code = driver.close()
        check("the program exits with 0", code == 0, f"exit code {code}")

    def at_end(self, stop):
        """Runs `stop()` at the end of the run, before what was started earlier stops."""
        self._stops.append(stop)

    def stop(self):
        for stop in reversed(self._stops):
            stop()
        self._stops.clear()


def _summary(label):
    passed = sum(1 for r in results if r)
    failed = len(results) - passed
    print(f"{label}: {passed} passed, {failed} failed", flush=True)
    return 0 if failed == 0 and passed > 0 else 1


def _run(label, checks, build, shots, work, user_dirs, logs, secret_service):
    env = test_env(work)
    if user_dirs:
        # The user's folders as xdg-user-dirs writes them.
        with open(
            os.path.join(env["XDG_CONFIG_HOME"], "user-dirs.dirs"), "w", encoding="utf-8"
        ) as f:
            f.write(user_dirs)
    current = Run(build, shots, work, env)
    current.logs.extend(logs)
    wm = subprocess.Popen(
        ["openbox"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL
    )
    time.sleep(1.0)
    try:
        if not secret_service or check(
            "a Secret Service runs in the test session", start_keyring(env)
        ):
            checks(current)
    except Exception as error:  # a broken step fails the run with its reason
        check(f"the {label} checks ran to the end", False, repr(error))
    finally:
        current.stop()
        wm.kill()
        if not all(results):
            for name in current.logs:
                path = os.path.join(work, name)
                if os.path.exists(path):
                    print(f"--- {name}", open(path, errors="replace").read()[-3000:], sep="\n")
    return _summary(label)


def main(label, checks, user_dirs=None, logs=(), secret_service=False):
    """Runs `checks(run)` inside the X server of xvfb-run with openbox, HOME and the XDG folders
    in a temporary work folder, and `user_dirs` as the user's folders file. With
    `secret_service` the script starts itself again inside a private D-Bus session with its work
    folder as third argument, where gnome-keyring's login collection is unlocked first. `logs`
    are files of the work folder shown when a check failed (beside those of the windows).
      python3 SCRIPT BUILD_DIR SCREENSHOT_DIR
    """
    build, shots = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    if secret_service and len(sys.argv) > 3:
        return _run(label, checks, build, shots, sys.argv[3], user_dirs, logs, secret_service)
    work = tempfile.mkdtemp(prefix=f"quorvel-{label.replace(' ', '-')}-")
    try:
        if not secret_service:
            return _run(label, checks, build, shots, work, user_dirs, logs, secret_service)
        env = test_env(work)
        for key in ("DBUS_SESSION_BUS_ADDRESS", "GNOME_KEYRING_CONTROL", "SSH_AUTH_SOCK"):
            env.pop(key, None)
        return subprocess.run(
            [
                "dbus-run-session",
                "--",
                sys.executable,
                os.path.abspath(sys.argv[0]),
                build,
                shots,
                work,
            ],
            env=env,
            timeout=600,
        ).returncode
    finally:
        shutil.rmtree(work, ignore_errors=True)
