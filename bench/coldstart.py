#!/usr/bin/env python3
"""Cold start of the desktop program beside its floor, in one run.

Measures, for the program (a test build) and for the bare GTK + WebKit baseline window that
loads the same embedded page, the time from exec to the page's first script sending its first
message (each start in a fresh home, so WebKit's caches and storage are empty), and the
proportional set size (PSS) of each process tree once started. With --first-screen it also
measures, in the same run, the time from the program's start to its first interactive screen
(the setup menu of a fresh profile with its first card focusable): the program is started by
WebKitWebDriver in a fresh home whose GTK settings switch animations off (so the page prefers
reduced motion and the start intro does not hide the cost), and the page's own performance mark
gives the moment. Needs a display (see coldstart.sh, which provides Xvfb).
"""
import argparse
import json
import os
import select
import shutil
import signal
import statistics
import subprocess
import tempfile
import time
import urllib.request

FIRST_INTERACTIVE_MARK = "velmorant:first-interactive"

def descendants(pid):
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        out.append(p)
        try:
            with open(f"/proc/{p}/task/{p}/children") as f:
                todo.extend(int(c) for c in f.read().split())
        except OSError:
            pass
    return out


def pss_kib(pids):
    total = 0
    for p in pids:
        try:
            with open(f"/proc/{p}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
                        break
        except OSError:
            pass
    return total


def stop_group(proc):
    """Ends a process started in a session of its own, with everything it started."""
    try:
        os.killpg(proc.pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()


def start_once(program, timeout):
    home = tempfile.mkdtemp(prefix="velmorant-coldstart-")
    run = os.path.join(home, "run")
    os.mkdir(run, 0o700)
    read_fd, write_fd = os.pipe()
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CACHE_HOME=os.path.join(home, "cache"), XDG_RUNTIME_DIR=run,
               VELMORANT_STARTUP_PROBE_FD=str(write_fd))
    began = time.perf_counter()
    proc = subprocess.Popen([program], env=env, pass_fds=(write_fd,), start_new_session=True,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    try:
        ready, _, _ = select.select([read_fd], [], [], timeout)
        if not ready or os.read(read_fd, 16) != b"ready\n":
            raise RuntimeError(f"{program} did not report its first page script within {timeout}s")
        elapsed_ms = (time.perf_counter() - began) * 1000.0
        time.sleep(1.0)  # let the page settle before reading memory
        pids = descendants(proc.pid)
        return elapsed_ms, pss_kib(pids), len(pids)
    finally:
        os.close(read_fd)
        stop_group(proc)
        shutil.rmtree(home, ignore_errors=True)


def clock_ticks_epoch(pid):
    """The process's start time, in seconds since the epoch (clock-tick resolution)."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    start_ticks = int(fields[19])
    with open("/proc/stat") as f:
        boot = next(int(line.split()[1]) for line in f if line.startswith("btime "))
    return boot + start_ticks / os.sysconf("SC_CLK_TCK")


def webdriver(url, method, path, body=None, timeout=30):
    data = None if body is None else json.dumps(body).encode()
    request = urllib.request.Request(url + path, data=data, method=method,
                                     headers={"content-type": "application/json"})
    with urllib.request.urlopen(request, timeout=timeout) as reply:
        return json.loads(reply.read() or b"null")


def free_port():
    import socket
    with socket.socket() as sock:
        sock.bind(("127.0.0.1", 0))
        return sock.getsockname()[1]


def first_screen_once(program, driver_command, timeout):
    """Milliseconds from the program's start to its first interactive screen."""
    home = tempfile.mkdtemp(prefix="velmorant-firstscreen-")
    run = os.path.join(home, "run")
    os.mkdir(run, 0o700)
    gtk = os.path.join(home, "config", "gtk-3.0")
    os.makedirs(gtk)
    with open(os.path.join(gtk, "settings.ini"), "w") as f:
        f.write("[Settings]\ngtk-enable-animations=0\n")
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CACHE_HOME=os.path.join(home, "cache"), XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_RUNTIME_DIR=run)
    port = free_port()
    url = f"http://127.0.0.1:{port}"
    driver = subprocess.Popen([driver_command, f"--port={port}"], env=env, start_new_session=True,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    session = None
    try:
        deadline = time.monotonic() + timeout
        while True:
            try:
                webdriver(url, "GET", "/status", timeout=1)
                break
            except OSError:
                if time.monotonic() > deadline:
                    raise RuntimeError("WebKitWebDriver did not start")
                time.sleep(0.05)
        caps = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {"binary": program, "args": ["--automation"]}}}}
        session = webdriver(url, "POST", "/session", caps, timeout)["value"]["sessionId"]
        target = os.path.realpath(program)
        started = None
        for pid in descendants(driver.pid):
            try:
                if os.path.realpath(f"/proc/{pid}/exe") == target:
                    started = clock_ticks_epoch(pid)
                    break
            except OSError:
                pass
        if started is None:
            raise RuntimeError("the program's process was not found")
        script = ("const m = performance.getEntriesByName(arguments[0])[0];"
                  "return m === undefined ? null : performance.timeOrigin + m.startTime;")
        while True:
            reply = webdriver(url, "POST", f"/session/{session}/execute/sync",
                              {"script": script, "args": [FIRST_INTERACTIVE_MARK]})
            if reply["value"] is not None:
                return reply["value"] - started * 1000.0
            if time.monotonic() > deadline:
                raise RuntimeError(f"{program} showed no interactive screen within {timeout}s")
            time.sleep(0.05)
    finally:
        if session is not None:
            try:
                webdriver(url, "DELETE", f"/session/{session}", timeout=10)
            except OSError:
                pass
        stop_group(driver)
        shutil.rmtree(home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--baseline", required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--timeout", type=float, default=30.0)
    parser.add_argument("--first-screen", action="store_true",
                        help="also time the first interactive screen (needs the stand-in service running)")
    parser.add_argument("--webdriver", default="WebKitWebDriver")
    args = parser.parse_args()

    start_once(args.baseline, args.timeout)  # warm the file cache for both
    start_once(args.program, args.timeout)
    times = {"program": [], "baseline": []}
    memory = {"program": [], "baseline": []}
    first_screen = []
    for _ in range(args.runs):
        for name, path in (("baseline", args.baseline), ("program", args.program)):
            ms, pss, count = start_once(path, args.timeout)
            times[name].append(ms)
            memory[name].append((pss, count))
        if args.first_screen:
            first_screen.append(first_screen_once(args.program, args.webdriver, args.timeout))

    program_ms = statistics.median(times["program"])
    baseline_ms = statistics.median(times["baseline"])
    ratio = program_ms / baseline_ms
    print(f"cold start, exec to first page script (median of {args.runs}):")
    print(f"  velmorant_desktop  {program_ms:8.1f} ms")
    print(f"  baseline (floor)   {baseline_ms:8.1f} ms")
    print(f"  ratio              {ratio:8.2f}   (target at most 1.25)")
    if first_screen:
        screen_ms = statistics.median(first_screen)
        print(f"start to the first interactive screen (setup menu, first card focusable; median of {args.runs}):")
        print(f"  velmorant_desktop  {screen_ms:8.1f} ms")
        print(f"  ratio to the bare-page boot {screen_ms / program_ms:5.2f}   (target at most 1.5; printed, not enforced)")
    p_pss, p_n = memory["program"][-1]
    b_pss, b_n = memory["baseline"][-1]
    print("resident memory after start (PSS of the process tree):")
    print(f"  velmorant_desktop  {p_pss / 1024:8.1f} MiB in {p_n} processes")
    print(f"  baseline (floor)   {b_pss / 1024:8.1f} MiB in {b_n} processes")


if __name__ == "__main__":
    main()
