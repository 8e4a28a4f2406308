// A window crowded onto one core: the program and its web processes pinned to a core that a busy
// loop also runs on, so the window handles input as slowly as on a loaded machine. The core is
// chosen per lane of the run, so lanes side by side never crowd the same one.

import { spawn, execFile } from "node:child_process";
import { readFileSync, readdirSync } from "node:fs";
import { promisify } from "node:util";

const execFileAsync = promisify(execFile);

/** The cores this process may run on (its affinity list). */
export function allowedCores(): number[] {
  const list = /^Cpus_allowed_list:\s*(.+)$/m.exec(readFileSync("/proc/self/status", "utf8"))?.[1] ?? "0";
  const cores: number[] = [];
  for (const part of list.trim().split(",")) {
    const [from, to] = part.split("-").map(Number);
    for (let core = from!; core <= (to ?? from!); core += 1) cores.push(core);
  }
  return cores;
}

/**
 * The core this lane crowds: lanes take cores from the top of the allowed list down (lane 1 the
 * last one), so two lanes share one only when there are more lanes than cores.
 */
export function laneCore(): number {
  const cores = allowedCores();
  const lane = Math.max(1, Number(process.env.VELMORANT_E2E_LANE ?? "1") || 1);
  return cores[cores.length - 1 - ((lane - 1) % cores.length)]!;
}

/** This process and every process it started, at any depth. */
export function processTree(root: number): number[] {
  const children = new Map<number, number[]>();
  for (const entry of readdirSync("/proc")) {
    if (!/^[0-9]+$/.test(entry)) continue;
    let stat: string;
    try {
      stat = readFileSync(`/proc/${entry}/stat`, "utf8");
    } catch {
      continue; // ended meanwhile
    }
    const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
    children.set(parent, [...(children.get(parent) ?? []), Number(entry)]);
  }
  const tree: number[] = [];
  const queue = [root];
  while (queue.length > 0) {
    const pid = queue.shift()!;
    tree.push(pid);
    queue.push(...(children.get(pid) ?? []));
  }
  return tree;
}

/** The command names of these processes (for messages: which ones were pinned). */
export function commandNames(pids: readonly number[]): string[] {
  return pids.map((pid) => {
    try {
      return `${readFileSync(`/proc/${pid}/comm`, "utf8").trim()} (${pid})`;
    } catch {
      return `(${pid} ended)`;
    }
  });
}

/** Pins every thread of these processes to one core. */
export async function pinToCore(pids: readonly number[], core: number): Promise<void> {
  for (const pid of pids) await execFileAsync("taskset", ["-a", "-p", "-c", String(core), String(pid)]);
}

export interface BusyLoop {
  pid: number;
  /** Ends the loop (again is harmless). */
  stop: () => void;
}

/**
 * A shell loop that spins on this core until stopped. It is stopped when this process exits, and
 * it ends by itself once this process is gone, however that happened.
 */
export function startBusyLoop(core: number): BusyLoop {
  const loop = `while kill -0 ${process.pid} 2>/dev/null; do :; done`;
  const child = spawn("taskset", ["-c", String(core), "sh", "-c", loop], { stdio: "ignore" });
  if (child.pid === undefined) throw new Error("the busy loop did not start");
  const stop = () => {
    if (child.exitCode === null && child.signalCode === null) child.kill("SIGKILL");
    process.off("exit", stop);
  };
  process.on("exit", stop);
  return { pid: child.pid, stop };
}
