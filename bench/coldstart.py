#!/usr/bin/env python3
"""Cold start of the desktop program beside its floor, in one run.

Measures, for the program (a test build) and for the bare GTK + WebKit baseline window that
loads the same embedded page, the time from exec to the page's first script sending its first
message (each start in a fresh home, so WebKit's caches and storage are empty), and the
proportional set size (PSS) of each process tree once started. Needs a display (see
coldstart.sh, which provides Xvfb).
"""
import argparse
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
        try:
            os.killpg(proc.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
        shutil.rmtree(home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--baseline", required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--timeout", type=float, default=30.0)
    args = parser.parse_args()

    start_once(args.baseline, args.timeout)  # warm the file cache for both
    start_once(args.program, args.timeout)
    times = {"program": [], "baseline": []}
    memory = {"program": [], "baseline": []}
    for _ in range(args.runs):
        for name, path in (("baseline", args.baseline), ("program", args.program)):
            ms, pss, count = start_once(path, args.timeout)
            times[name].append(ms)
            memory[name].append((pss, count))

    program_ms = statistics.median(times["program"])
    baseline_ms = statistics.median(times["baseline"])
    ratio = program_ms / baseline_ms
    print(f"cold start, exec to first page script (median of {args.runs}):")
    print(f"  velmorant_desktop  {program_ms:8.1f} ms")
    print(f"  baseline (floor)   {baseline_ms:8.1f} ms")
    print(f"  ratio              {ratio:8.2f}   (target at most 1.25)")
    p_pss, p_n = memory["program"][-1]
    b_pss, b_n = memory["baseline"][-1]
    print("resident memory after start (PSS of the process tree):")
    print(f"  velmorant_desktop  {p_pss / 1024:8.1f} MiB in {p_n} processes")
    print(f"  baseline (floor)   {b_pss / 1024:8.1f} MiB in {b_n} processes")


if __name__ == "__main__":
    main()
