// The page's zoom level. The page never zooms itself: it asks the native side to zoom the webview
// and remembers the accepted percentage in local storage so the next start can ask again.

import { currentHost } from "./host";

export const INTERFACE_SCALE_MIN = 75;
export const INTERFACE_SCALE_MAX = 125;
export const INTERFACE_SCALE_STEP = 5;
export const INTERFACE_SCALE_DEFAULT = 100;
export const INTERFACE_SCALE_STORAGE_KEY = "velmorant.interface-scale.v1";

export interface InterfaceScaleResult {
  /** The percentage now in force. */
  value: number;
  /** The value was written to local storage. */
  saved: boolean;
  /** The native side accepted and applied the value. */
  applied: boolean;
}

let lastApplied = INTERFACE_SCALE_DEFAULT;
let queueTail: Promise<unknown> = Promise.resolve();

/** The value itself when it is a whole percentage from 75 to 125 in steps of 5, else 100. */
export function normalizeInterfaceScale(value: unknown): number {
  if (
    typeof value === "number" &&
    Number.isInteger(value) &&
    value >= INTERFACE_SCALE_MIN &&
    value <= INTERFACE_SCALE_MAX &&
    value % INTERFACE_SCALE_STEP === 0
  ) {
    return value;
  }
  return INTERFACE_SCALE_DEFAULT;
}

/** The stored percentage, normalised; 100 when nothing usable is stored or storage fails. */
export function readStoredInterfaceScale(): number {
  try {
    const stored = window.localStorage.getItem(INTERFACE_SCALE_STORAGE_KEY);
    if (stored === null || !/^\d{2,3}$/.test(stored)) return INTERFACE_SCALE_DEFAULT;
    return normalizeInterfaceScale(Number(stored));
  } catch {
    return INTERFACE_SCALE_DEFAULT;
  }
}

/** The percentage the native side last accepted in this page load. */
export function getInterfaceScale(): number {
  return lastApplied;
}

/**
 * Asks the native side to apply a percentage (normalised first) and stores it once accepted.
 * Requests run strictly one after another. Never rejects: the result says what happened.
 */
export function setInterfaceScale(percent: unknown): Promise<InterfaceScaleResult> {
  const target = normalizeInterfaceScale(percent);
  const task = queueTail.then(() => applyInterfaceScale(target));
  queueTail = task;
  return task;
}

async function applyInterfaceScale(target: number): Promise<InterfaceScaleResult> {
  try {
    const host = currentHost();
    if (host === undefined || typeof host.invoke !== "function") throw new Error("desktop host unavailable");
    await host.invoke("set_interface_scale", { percent: target });
  } catch {
    return { value: lastApplied, saved: false, applied: false };
  }
  lastApplied = target;
  try {
    window.localStorage.setItem(INTERFACE_SCALE_STORAGE_KEY, String(target));
    return { value: target, saved: true, applied: true };
  } catch {
    return { value: target, saved: false, applied: true };
  }
}
