"""Checks of the real program under hostile and heavy network use (run by scripts/test-desktop
inside xvfb-run), against the fake model endpoint (build/fake-model-stream) on loopback. It runs
itself again inside a private D-Bus session with a Secret Service, so that a key command has a
store to answer from.

- An endless model stream: the memory of the program and its web processes stays bounded, the
  page answers a bridge call while the stream runs, and the stream ends with one error event after
  delivering an exact prefix of what the server sent (the page checks the records itself).
- A 10 MB stream arrives whole, then one done event; one of exactly 32 MiB too, and one of a
  byte more ends with the error.
- 1,000 concurrent `fetch_text` calls to requests the endpoint holds: at most the running-task
  limit reach the server, the program's threads and descriptors stay bounded, local and key
  commands answer meanwhile; once released every call answers, and a call to a server that never
  answers ends with the command's time-out.
Figures (memory, times, counts) are printed as lines starting with "figure".

  python3 stream_load_checks.py BUILD_DIR SCREENSHOT_DIR
"""
import os
import queue
import re
import subprocess
import sys
import threading
import time

import harness
from driver import ArticleDriver, process_tree
from harness import check, wait

RUNNING_LIMIT = 32  # commands::kMaxRunningTasks
STREAM_TOTAL = 32 * 1024 * 1024  # outbound::kMaxStreamTotal
TOO_LONG = "模型回复超过 32 MiB，已停止接收"
# The memory endless streams may add to the program and its web processes. Without the bound on
# a stream's undelivered events the program grew by 776 MB in 21 s and kept growing; with it the
# web process's heap still takes up to about 600 MB more before its collector frees it.
MEMORY_ROOM = 800 * 1024 * 1024
# What the program's own process may grow from the first endless stream to the last: when each
# event delivered kept its payload it grew by 39 MB a stream.
ENDLESS_STREAMS, OWN_GROWTH = 6, 48 * 1024 * 1024
# Threads and descriptors the program may add beyond the running tasks' own (a worker thread
# each; a socket and curl's wake-up pair each) while the rest wait: GLib's and WebKit's own
# come and go.
THREAD_ROOM, DESCRIPTOR_ROOM = 12, 32
CALLS = 1000
FETCH_TIMEOUT = 30  # fetch_text's total time-out, s
TIMED_OUT = re.compile(
    r"error sending request: Timeout was reached: Operation timed out after \d+ milliseconds"
    r" with 0 bytes received"
)


class Endpoint:
    """fake-model-stream as a process; its lines after the port are read on a thread of their
    own, so that a wait for one can time out."""

    def __init__(self, build):
        self.process = subprocess.Popen(
            [os.path.join(build, "fake-model-stream")],
            stdin=subprocess.PIPE,
            stdout=subprocess.PIPE,
            text=True,
        )
        self.base = f"http://127.0.0.1:{self.process.stdout.readline().strip()}"
        self.arrived = 0
        self._lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self._lines.put(line.strip())

    def _note(self, line):
        if line.startswith("arrived "):
            self.arrived = int(line.split()[1])

    def wait_arrived(self, count, timeout):
        """Waits until `count` held or silent requests have arrived; returns the number seen."""
        deadline = time.time() + timeout
        while self.arrived < count and time.time() < deadline:
            try:
                self._note(self._lines.get(timeout=max(0.0, deadline - time.time())))
            except queue.Empty:
                break
        return self.arrived

    def seen(self):
        """The held or silent requests that have arrived so far."""
        while True:
            try:
                self._note(self._lines.get_nowait())
            except queue.Empty:
                return self.arrived

    def open_held(self):
        self.process.stdin.write("open\n")
        self.process.stdin.flush()

    def stop(self):
        self.process.stdin.close()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()


def resident(pid):
    """Resident bytes summed over the program and its web processes."""
    total = 0
    for member in process_tree(pid):
        try:
            with open(f"/proc/{member}/status") as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        total += int(line.split()[1]) * 1024
        except OSError:
            pass
    return total


def resident_of(pid):
    """Resident bytes of the program's own process."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) * 1024
    return 0


def threads_and_descriptors(pid):
    return len(os.listdir(f"/proc/{pid}/task")), len(os.listdir(f"/proc/{pid}/fd"))


class Sampler:
    """Reads `measure()`, a tuple, every 50 ms on a thread of its own and keeps the largest of
    each of its values. Once the first passes `limit`, `on_over()` runs and sampling ends: a
    program that grows without bound is stopped before it takes the machine's memory."""

    def __init__(self, measure, limit=None, on_over=None):
        self.measure, self.limit, self.on_over = measure, limit, on_over
        self.peak = measure()
        self.over = False
        self.samples = []
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def _run(self):
        while not self._stop.is_set():
            try:
                value = self.measure()
            except OSError:  # the program has gone
                return
            self.samples.append((time.time(), value))
            self.peak = tuple(max(a, b) for a, b in zip(self.peak, value))
            if self.limit is not None and value[0] > self.limit:
                self.over = True
                self.on_over()
                return
            self._stop.wait(0.05)

    def stop(self):
        self._stop.set()
        self._thread.join()
        return self.peak


# A model stream whose text the page checks as it comes: the endpoint's records of 30 bytes,
# numbered from 0 (see stream_server_main.cpp). Once 1 MiB has arrived the page asks the shell
# for its themes and notes how far the stream was when the answer came.
RECORD_STREAM = """
    const [url, id] = arguments;
    const bridge = window.__QUORVEL_BRIDGE__;
    const record = (n) => `data: {"delta":"${String(n).padStart(10, '0')}"}\\n\\n`;
    const load = {length: 0, chunks: 0, records: 0, rest: '', wrong: null, ends: [],
                  afterEnd: 0, answer: undefined, probe: null, started: performance.now()};
    window.__load = load;
    const take = (text) => {
        if (load.ends.length) load.afterEnd += 1;
        load.length += text.length;
        load.chunks += 1;
        if (load.wrong !== null) return;
        const rest = load.rest + text;
        let at = 0;
        while (rest.length - at >= 30) {
            if (rest.substr(at, 30) !== record(load.records)) {
                load.wrong = {record: load.records, got: rest.substr(at, 30)};
                return;
            }
            load.records += 1;
            at += 30;
        }
        load.rest = rest.slice(at);
        if (load.probe === null && load.length >= 1024 * 1024) {
            load.probe = {askedAt: load.length};
            bridge.invoke('list_themes', {}).then((answer) => {
                load.probe.answeredAt = load.length;
                load.probe.ended = load.ends.length > 0;
                load.probe.ok = answer.ok && Array.isArray(answer.value) && answer.value.length > 0;
            });
        }
    };
    load.stops = [
        await bridge.listen(`llm-chunk-${id}`, take),
        ...await Promise.all(['done', 'error'].map((kind) => bridge.listen(`llm-${kind}-${id}`,
            (payload) => {
                load.ends.push([kind, payload]);
                load.endedAfter = performance.now() - load.started;
            }))),
    ];
    bridge.invoke('llm_stream', {url, apiKey: 'k', body: '{"stream":true}', eventId: id})
        .then((answer) => { load.answer = answer; });
    return true;
"""

# What the page has seen of the stream; `whole` when every full record and the rest so far are
# the endpoint's.
STREAM_STATE = """
    const load = window.__load;
    const record = (n) => `data: {"delta":"${String(n).padStart(10, '0')}"}\\n\\n`;
    return {length: load.length, chunks: load.chunks, ends: load.ends, afterEnd: load.afterEnd,
            answer: load.answer === undefined ? null : load.answer, probe: load.probe,
            wrong: load.wrong, endedAfter: load.endedAfter,
            whole: load.wrong === null && record(load.records).startsWith(load.rest)};
"""


def run_stream(s, url, event_id, timeout, gone=lambda: False):
    """Starts a record stream and waits until it has answered; returns the page's state of it,
    whose "answer" is None when it did not end in `timeout` s, or None when `gone()` (the
    program was stopped)."""
    try:
        s.execute_async(RECORD_STREAM, url, event_id)
        wait(
            lambda: gone() or s.execute("return window.__load.answer !== undefined;"),
            timeout=timeout,
            step=0.25,
        )
        if gone():
            return None
        state = s.execute(STREAM_STATE)
        s.execute("window.__load.stops.forEach((stop) => stop()); return true;")
        return state
    except Exception:
        if gone():
            return None
        raise


def mib(value):
    return f"{value / (1024 * 1024):.1f} MiB"


def endless_checks(s, program, endpoint):
    """One endless stream checked in full, then more of them back to back: the program's own
    memory must not grow from one to the next (each event of a page once kept its payload).
    A program whose memory passes the bound is stopped; returns whether it still runs."""
    pid = program.process.pid
    own = lambda: resident_of(pid)  # noqa: E731
    before = resident(pid)
    memory = Sampler(
        lambda: (resident(pid), own()), limit=before + MEMORY_ROOM, on_over=program.process.kill
    )
    gone = lambda: memory.over  # noqa: E731
    started = time.time()
    state = run_stream(s, endpoint.base + "/endless", "endless-0", 120, gone)
    took = time.time() - started
    own_after_first = None if gone() else own()
    ended = state is not None and state["answer"] is not None
    check(
        "the endless stream ends with exactly one error event, the 32 MiB message",
        ended and state["ends"] == [["error", TOO_LONG]] and state["afterEnd"] == 0,
        f"ends {state['ends']}, {state['afterEnd']} chunks after them" if ended else "no end",
    )
    if ended:
        check(
            "llm_stream answers null at its end",
            state["answer"] == {"ok": True, "value": None},
            str(state["answer"]),
        )
        check(
            "its text is the endpoint's records in order, up to 32 MiB",
            state["whole"] and STREAM_TOTAL - 1024 * 1024 < state["length"] <= STREAM_TOTAL,
            f"{state['length']} characters in {state['chunks']} chunks, wrong: {state['wrong']}",
        )
        probe = state["probe"] or {}
        check(
            "the page answers a bridge call while the stream runs",
            probe.get("ok") is True and probe.get("ended") is False,
            str(probe),
        )
    streams = [ended]
    while streams[-1] and len(streams) < ENDLESS_STREAMS:
        again = run_stream(s, endpoint.base + "/endless", f"endless-{len(streams)}", 120, gone)
        streams.append(
            again is not None
            and again["answer"] is not None
            and again["ends"] == [["error", TOO_LONG]]
        )
    all_took = time.time() - started
    peak = memory.stop()
    own_after_last = None if gone() else own()
    steady = [value[0] for at, value in memory.samples if at > started + all_took / 2]
    print(
        f"figure endless stream: the first ended after {took:.1f} s; {len(streams)} streams in"
        f" {all_took:.1f} s; program and web processes {mib(before)} before, peak {mib(peak[0])},"
        f" second half {mib(min(steady, default=0))}..{mib(max(steady, default=0))};"
        f" program alone peak {mib(peak[1])}",
        flush=True,
    )
    check(
        "under endless streams the memory of the program and its web processes stays bounded",
        not gone() and peak[0] - before <= MEMORY_ROOM,
        f"grew from {mib(before)} to {mib(peak[0])}" + (", the program stopped" if gone() else ""),
    )
    if gone():
        return False
    check(
        f"{ENDLESS_STREAMS} endless streams in a row each end with the 32 MiB error",
        len(streams) == ENDLESS_STREAMS and all(streams),
        str(streams),
    )
    check(
        "the program's own memory does not grow from one endless stream to the next",
        own_after_last - own_after_first <= OWN_GROWTH,
        f"{mib(own_after_first)} after the first, {mib(own_after_last)} after the last",
    )
    return True


def big_checks(s, endpoint):
    started = time.time()
    state = run_stream(s, endpoint.base + "/big", "big", 120)
    took = time.time() - started
    ended = state["answer"] is not None and state["ends"] != []
    if ended:
        print(
            f"figure 10 MB stream: {took:.1f} s in the check, {state['endedAfter'] / 1000:.1f} s"
            f" from the call to its end in the page, {state['chunks']} chunks",
            flush=True,
        )
    check(
        "a 10 MB stream arrives whole, then one done event",
        ended
        and state["whole"]
        and state["length"] == 10_000_000
        and state["ends"] == [["done", None]]
        and state["afterEnd"] == 0,
        str({k: state[k] for k in ("length", "ends", "afterEnd", "wrong", "whole", "answer")}),
    )


def total_checks(s, endpoint):
    """The stream's total to the byte: a stream of exactly that many bytes arrives whole, one
    byte more ends with the error having delivered no more than the total."""
    state = run_stream(s, endpoint.base + "/at-total", "at-total", 120)
    ended = state["answer"] is not None and state["ends"] != []
    check(
        "a stream of exactly 32 MiB arrives whole, then one done event",
        ended
        and state["whole"]
        and state["length"] == STREAM_TOTAL
        and state["ends"] == [["done", None]]
        and state["afterEnd"] == 0,
        str({k: state[k] for k in ("length", "ends", "afterEnd", "wrong", "whole", "answer")}),
    )
    state = run_stream(s, endpoint.base + "/past-total", "past-total", 120)
    ended = state["answer"] is not None and state["ends"] != []
    check(
        "a stream of 32 MiB and one byte ends with the 32 MiB error after an exact prefix",
        ended
        and state["whole"]
        and state["length"] <= STREAM_TOTAL
        and state["ends"] == [["error", TOO_LONG]]
        and state["afterEnd"] == 0,
        str({k: state[k] for k in ("length", "ends", "afterEnd", "wrong", "whole", "answer")}),
    )


# One call to a server that never answers, then CALLS to requests the endpoint holds.
FETCHES = """
    const [base, calls] = arguments;
    const bridge = window.__QUORVEL_BRIDGE__;
    const fetches = {answered: 0, wrong: [], silent: undefined, silentAfter: null};
    window.__fetches = fetches;
    const started = performance.now();
    bridge.invoke('fetch_text', {url: `${base}/silent`}).then((answer) => {
        fetches.silent = answer;
        fetches.silentAfter = performance.now() - started;
    });
    for (let i = 0; i < calls; i++) {
        bridge.invoke('fetch_text', {url: `${base}/held`}).then((answer) => {
            fetches.answered += 1;
            if (!(answer.ok && answer.value === 'released') && fetches.wrong.length < 3) {
                fetches.wrong.push(answer);
            }
        });
    }
    return true;
"""

# Local and key commands while the network calls wait.
OTHERS = """
    const bridge = window.__QUORVEL_BRIDGE__;
    const themes = await bridge.invoke('list_themes', {});
    const rendered = await bridge.invoke('gzh_render', {args: {
        markdown: '# 标题\\n\\n正文', theme_id: 'ruvo-green', keyword_mode: 'heuristic', author: '',
        bio: '', fullwidth_punct: true, auto_number: true, toc: true, ai_keywords: []}});
    const key = await bridge.invoke('llm_key_status', {provider: 'openai'});
    return {themes: themes.ok && themes.value.length > 0,
            rendered: rendered.ok && rendered.value.html.includes('标题'),
            key: key, answered: window.__fetches.answered};
"""


def fetch_checks(s, program, endpoint):
    pid = program.process.pid
    before = threads_and_descriptors(pid)
    counts = Sampler(lambda: threads_and_descriptors(pid))
    s.execute(FETCHES, endpoint.base, CALLS)
    arrived = endpoint.wait_arrived(RUNNING_LIMIT, 60)
    check(
        f"the first {RUNNING_LIMIT} network calls reach the server",
        arrived == RUNNING_LIMIT,
        f"{arrived} arrived",
    )
    others = s.execute_async(OTHERS)
    check(
        "local and key commands answer while the network calls wait",
        isinstance(others, dict)
        and others["themes"]
        and others["rendered"]
        and others["key"] == {"ok": True, "value": False}
        and others["answered"] == 0,
        str(others),
    )
    # The rest wait in the program: none has reached the server by the time the commands above
    # have answered.
    seen = endpoint.seen()
    check(
        f"no more than {RUNNING_LIMIT} calls run at once",
        seen == RUNNING_LIMIT,
        f"{seen} reached the server",
    )
    endpoint.open_held()
    answered = s.wait_for(f"return window.__fetches.answered === {CALLS};", timeout=120)
    fetches = s.execute("return window.__fetches;")
    check(
        f"once released, all {CALLS} calls answer with the server's text",
        answered and not fetches["wrong"],
        f"{fetches['answered']} answered, wrong: {fetches['wrong']}",
    )
    peak = counts.stop()
    print(
        f"figure {CALLS} concurrent fetch_text: threads {before[0]} before, peak {peak[0]};"
        f" descriptors {before[1]} before, peak {peak[1]}",
        flush=True,
    )
    check(
        "the program's threads stay within the running limit",
        peak[0] <= before[0] + RUNNING_LIMIT + THREAD_ROOM,
        f"{before[0]} before, peak {peak[0]}",
    )
    check(
        "its open descriptors stay within the running limit",
        peak[1] <= before[1] + 3 * RUNNING_LIMIT + DESCRIPTOR_ROOM,
        f"{before[1]} before, peak {peak[1]}",
    )


def silent_check(s):
    """The call to /silent of FETCHES, which started first: it ends when fetch_text's total
    time-out, counted from its start, runs out."""
    timed_out = s.wait_for(
        "return window.__fetches.silent !== undefined;", timeout=FETCH_TIMEOUT * 3
    )
    fetches = s.execute("return window.__fetches;")
    silent = fetches["silent"] or {}
    check(
        "the call to a server that never answers ends with fetch_text's time-out",
        timed_out
        and silent.get("ok") is False
        and TIMED_OUT.fullmatch(silent.get("error", "")) is not None
        and fetches["silentAfter"] >= FETCH_TIMEOUT * 1000,
        f"{silent} after {fetches['silentAfter']} ms",
    )


def stream_load_run(r):
    endpoint = Endpoint(r.build)
    r.at_end(endpoint.stop)
    w = r.window(ArticleDriver, "load")
    if not check(
        "the bridge is there",
        w.s.wait_for("return typeof window.__QUORVEL_BRIDGE__ === 'object'", timeout=60),
    ):
        return
    fetch_checks(w.s, w.program, endpoint)
    if not endless_checks(w.s, w.program, endpoint):
        return
    big_checks(w.s, endpoint)
    total_checks(w.s, endpoint)
    silent_check(w.s)
    r.close_window(w, "under load")


if __name__ == "__main__":
    sys.exit(harness.main("stream load", stream_load_run, secret_service=True))
