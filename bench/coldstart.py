#!/usr/bin/env python3
"""Cold start of the desktop program beside its floor, in one run.

Measures, for the program (a test build) and for the bare GTK + WebKit baseline window that
loads the same embedded page, the time from exec to the page's first script sending its first
message (each start in a fresh home, so WebKit's caches and storage are empty), and the
proportional set size (PSS) of each process tree once started. With --first-screen it also
measures, in the same run, the time from the program's exec to its first interactive screen
(the first screen of a fresh profile the user can act on), with the program started directly,
as a user starts it: a fresh home whose GTK settings switch animations off (so the page prefers
reduced motion and the start intro does not hide the cost), and the test build's start-up probe
reporting the wall-clock time of the page's first-interactive mark. Needs a display (see
coldstart.sh, which provides Xvfb) and, for the first screen, the stand-in service.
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


def read_line(fd, deadline):
    """One line from the probe pipe, or None when the time runs out or the pipe closes first."""
    data = b""
    while not data.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0:
            return None
        ready, _, _ = select.select([fd], [], [], left)
        if not ready:
            return None
        chunk = os.read(fd, 1)
        if chunk == b"":
            return None
        data += chunk
    return data.decode().strip()


def fresh_home(prefix, quiet_animations=False):
    home = tempfile.mkdtemp(prefix=prefix)
    run = os.path.join(home, "run")
    os.mkdir(run, 0o700)
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CACHE_HOME=os.path.join(home, "cache"), XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_RUNTIME_DIR=run)
    if quiet_animations:
        gtk = os.path.join(home, "config", "gtk-3.0")
        os.makedirs(gtk)
        with open(os.path.join(gtk, "settings.ini"), "w") as f:
            f.write("[Settings]\ngtk-enable-animations=0\n")
    return home, env


def launch(program, env):
    """Starts the program directly with the probe pipe; answers the process, the pipe and the exec time."""
    read_fd, write_fd = os.pipe()
    env = dict(env, VELMORANT_STARTUP_PROBE_FD=str(write_fd))
    began_epoch = time.time()
    began = time.perf_counter()
    proc = subprocess.Popen([program], env=env, pass_fds=(write_fd,), start_new_session=True,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    return proc, read_fd, began, began_epoch


def start_once(program, timeout):
    home, env = fresh_home("velmorant-coldstart-")
    proc, read_fd, began, _ = launch(program, env)
    try:
        if read_line(read_fd, time.monotonic() + timeout) != "ready":
            raise RuntimeError(f"{program} did not report its first page script within {timeout}s")
        elapsed_ms = (time.perf_counter() - began) * 1000.0
        time.sleep(1.0)  # let the page settle before reading memory
        pids = descendants(proc.pid)
        return elapsed_ms, pss_kib(pids), len(pids)
    finally:
        stop_group(proc)
        os.close(read_fd)
        shutil.rmtree(home, ignore_errors=True)


def first_screen_once(program, timeout):
    """Milliseconds from the program's exec to its first interactive screen, and to its first page script."""
    home, env = fresh_home("velmorant-firstscreen-", quiet_animations=True)
    proc, read_fd, began, began_epoch = launch(program, env)
    try:
        deadline = time.monotonic() + timeout
        if read_line(read_fd, deadline) != "ready":
            raise RuntimeError(f"{program} did not report its first page script within {timeout}s")
        script_ms = (time.perf_counter() - began) * 1000.0
        line = read_line(read_fd, deadline)
        if line is None or not line.startswith("interactive "):
            raise RuntimeError(f"{program} showed no interactive screen within {timeout}s")
        return float(line.split()[1]) - began_epoch * 1000.0, script_ms
    finally:
        stop_group(proc)
        os.close(read_fd)
        shutil.rmtree(home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--baseline", required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--timeout", type=float, default=30.0)
    parser.add_argument("--first-screen", action="store_true",
                        help="also time the first interactive screen (needs the stand-in service running)")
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
            first_screen.append(first_screen_once(args.program, args.timeout))

    program_ms = statistics.median(times["program"])
    baseline_ms = statistics.median(times["baseline"])
    ratio = program_ms / baseline_ms
    print(f"cold start, exec to first page script (median of {args.runs}):")
    print(f"  velmorant_desktop  {program_ms:8.1f} ms")
    print(f"  baseline (floor)   {baseline_ms:8.1f} ms")
    print(f"  ratio              {ratio:8.2f}   (target at most 1.25)")
    if first_screen:
        screen_ms = statistics.median(ms for ms, _ in first_screen)
        script_ms = statistics.median(ms for _, ms in first_screen)
        # each run's first screen beside the bare page started just before it: a machine whose load
        # changes between runs moves both alike
        paired = statistics.median(ms / floor for (ms, _), floor in zip(first_screen, times["baseline"]))
        print(f"exec to the first interactive screen, direct launch (median of {args.runs}):")
        print(f"  velmorant_desktop  {screen_ms:8.1f} ms   (its first page script at {script_ms:.1f} ms)")
        print(f"  bare page (floor)  {baseline_ms:8.1f} ms")
        print(f"  ratio              {paired:8.2f}   (median of each run beside its own bare page; target at most 1.5; printed, not enforced)")
    p_pss, p_n = memory["program"][-1]
    b_pss, b_n = memory["baseline"][-1]
    print("resident memory after start (PSS of the process tree):")
    print(f"  velmorant_desktop  {p_pss / 1024:8.1f} MiB in {p_n} processes")
    print(f"  baseline (floor)   {b_pss / 1024:8.1f} MiB in {b_n} processes")


if __name__ == "__main__":
    main()
