// Builds the monitors' port from what the payment provider holds: one stable object whose members
// call those of the latest render (whose getters read the provider's state and refs).

import { useRef } from "react";
import type { SendMonitorPort } from "./monitor-port";

type Member = (...args: never[]) => unknown;

/** `live` is rebuilt on every render; the port keeps its identity and forwards to the latest one. */
export function useMonitorPort(live: SendMonitorPort): SendMonitorPort {
  const latest = useRef(live);
  latest.current = live;
  const port = useRef<SendMonitorPort | null>(null);
  if (port.current === null) {
    const forward: Record<string, Member> = {};
    for (const name of Object.keys(live) as Array<keyof SendMonitorPort>) {
      forward[name] = (...args: never[]) => (latest.current[name] as Member)(...args);
    }
    port.current = forward as unknown as SendMonitorPort;
  }
  return port.current;
}
