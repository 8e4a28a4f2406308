// A monitor port for unit tests: plain state the monitors read and change, and a read whose
// answers the test gives per path (or holds open until the test releases them).

import { vi } from "vitest";
import type { PaymentIdentity } from "../payment-identity";
import type { ServiceRecord } from "../payment-service";
import type { BroadcastRouteReceipt } from "../route-receipts";
import type { TransferReceipt } from "../transfer-receipt";
import { NO_AUTHORIZATION, type AuthorizationFlags, type OpenedOriginal, type ReadOptions, type SendMonitorPort } from "./monitor-port";

export interface FakePortState {
  walletId: string | null;
  session: string | null;
  recoveryOnly: boolean;
  query: { payment: string | null; kind: string | null };
  foreground: PaymentIdentity | null;
  statusText: string;
  routeRecord: ServiceRecord | null;
  successReceipt: TransferReceipt | null;
  broadcastReceipt: BroadcastRouteReceipt | null;
  trackedApproval: ServiceRecord | null;
  submitting: boolean;
  checking: boolean;
  resetting: boolean;
  authorization: AuthorizationFlags;
  guardOk: boolean;
  nativeState: string | null;
  firstCheckLoading: boolean;
  opened: OpenedOriginal;
  openedAnswer: { identity: PaymentIdentity; answer: ServiceRecord } | null;
}

type Answer = unknown | ((options: ReadOptions) => unknown);

export interface FakePort {
  port: SendMonitorPort;
  state: FakePortState;
  answers: Map<string, Answer>;
  read: ReturnType<typeof vi.fn>;
  resets: Array<{ record: ServiceRecord; watched: PaymentIdentity }>;
  refreshes: () => number;
  fresh: () => number;
}

export function fakeMonitorPort(initial: Partial<FakePortState> = {}): FakePort {
  const state: FakePortState = {
    walletId: null,
    session: null,
    recoveryOnly: false,
    query: { payment: null, kind: null },
    foreground: null,
    statusText: "",
    routeRecord: null,
    successReceipt: null,
    broadcastReceipt: null,
    trackedApproval: null,
    submitting: false,
    checking: false,
    resetting: false,
    authorization: NO_AUTHORIZATION,
    guardOk: true,
    nativeState: null,
    firstCheckLoading: false,
    opened: { loading: false, receipt: null },
    openedAnswer: null,
    ...initial,
  };
  if (initial.session === undefined) state.session = state.walletId;
  const answers = new Map<string, Answer>();
  const resets: FakePort["resets"] = [];
  let refreshCount = 0;
  let freshCount = 0;
  const read = vi.fn(async (_walletId: string, path: string, otherWallet: string, options: ReadOptions = {}) => {
    if (!answers.has(path)) throw new Error(`no answer for ${path}`);
    const answer = answers.get(path);
    const value = typeof answer === "function" ? await (answer as (o: ReadOptions) => unknown)(options) : answer;
    if (value instanceof Error) throw value;
    void otherWallet;
    return value;
  });
  const port: SendMonitorPort = {
    walletId: () => state.walletId,
    sessionIdentity: () => state.session,
    recoveryOnly: () => state.recoveryOnly,
    query: () => state.query,
    foreground: () => state.foreground,
    routeRecord: () => state.routeRecord,
    successReceipt: () => state.successReceipt,
    broadcastReceipt: () => state.broadcastReceipt,
    trackedApproval: () => state.trackedApproval,
    submitting: () => state.submitting,
    checking: () => state.checking,
    resetting: () => state.resetting,
    authorization: () => state.authorization,
    assertGuard: () => {
      if (!state.guardOk) throw new Error("Normal payments are unavailable.");
    },
    nativeState: () => (state.nativeState === null ? null : Promise.resolve(state.nativeState)),
    setForeground: (identity) => void (state.foreground = identity),
    setStatusText: (text) => void (state.statusText = text),
    setRouteRecord: (record) => void (state.routeRecord = record),
    setSuccessReceipt: (receipt) => void (state.successReceipt = receipt),
    setBroadcastReceipt: (receipt) => void (state.broadcastReceipt = receipt),
    setTrackedApproval: (record) => void (state.trackedApproval = record),
    setFirstCheckLoading: (on) => void (state.firstCheckLoading = on),
    setOpenedOriginal: (next) => void (state.opened = typeof next === "function" ? next(state.opened) : next),
    setOpenedAnswer: (entry) => void (state.openedAnswer = entry),
    freshPayment: () => void (freshCount += 1),
    refreshWallet: () => void (refreshCount += 1),
    resetWithPresentation: async (record, watched) => void resets.push({ record, watched }),
    read,
  };
  return { port, state, answers, read, resets, refreshes: () => refreshCount, fresh: () => freshCount };
}

/** A promise the test settles itself. */
export function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}
