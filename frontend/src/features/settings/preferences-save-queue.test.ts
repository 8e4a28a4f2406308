import { describe, expect, it } from "vitest";
import type { WalletPreferences, WalletPreferencesUpdate } from "../../api/wallet-preferences";
import { PREFERENCES_NOT_LOADED, PreferencesSaveQueue, SAVE_CANCELLED, SESSION_REQUIRED } from "./preferences-save-queue";

const WALLET = "5a0f8c1e-2b7d-4c3a-9e6f-1d2c3b4a5e6f";

interface Deferred {
  body: WalletPreferencesUpdate;
  signal: AbortSignal;
  resolve: (record: WalletPreferences) => void;
  reject: (error: Error) => void;
}

function harness(initial: WalletPreferences | null = { theme: "dark", preferredFiat: "EUR", autoLock: "15m" }) {
  let cache: WalletPreferences | undefined = initial ?? undefined;
  let identity: string | null = WALLET;
  const sent: Deferred[] = [];
  const pending: number[] = [];
  const queue = new PreferencesSaveQueue({
    identity: WALLET,
    currentIdentity: () => identity,
    readCache: () => cache,
    writeCache: (record) => {
      cache = record;
    },
    cancelRefetch: () => {},
    send: (body, signal) => new Promise((resolve, reject) => sent.push({ body, signal, resolve, reject })),
    onPending: (count) => pending.push(count),
  });
  const settle = () => new Promise((r) => setTimeout(r, 0));
  return {
    queue,
    sent,
    pending,
    settle,
    cache: () => cache,
    setIdentity: (next: string | null) => {
      identity = next;
    },
  };
}

describe("PreferencesSaveQueue", () => {
  it("refuses at once without a session or a loaded record", async () => {
    const noSession = new PreferencesSaveQueue({
      identity: null, currentIdentity: () => null, readCache: () => ({}), writeCache: () => {}, cancelRefetch: () => {},
      send: async () => ({}),
    });
    await expect(noSession.save({ theme: "light" })).rejects.toThrow(SESSION_REQUIRED);
    await expect(harness(null).queue.save({ theme: "light" })).rejects.toThrow(PREFERENCES_NOT_LOADED);
  });

  it("sends the second save after the first returns and lays pending changes over each reply", async () => {
    const h = harness();
    const first = h.queue.save({ theme: "light" });
    const second = h.queue.save({ notificationsEnabled: true });
    expect(h.cache()?.theme).toBe("light");
    await h.settle();
    expect(h.sent).toHaveLength(1);
    expect(h.sent[0]!.body).toEqual({ theme: "light", preferredFiat: "EUR" });

    h.sent[0]!.resolve({ theme: "light", preferredFiat: "EUR", autoLock: "15m" });
    await first;
    await h.settle();
    expect(h.cache()).toEqual({ theme: "light", preferredFiat: "EUR", autoLock: "15m", notificationsEnabled: true });
    expect(h.sent).toHaveLength(2);
    expect(h.sent[1]!.body).toEqual({ notificationsEnabled: true, preferredFiat: "EUR" });
    h.sent[1]!.resolve({ theme: "light", preferredFiat: "EUR", autoLock: "15m", notificationsEnabled: true });
    await second;
    expect(h.pending.at(-1)).toBe(0);
    expect(Math.max(...h.pending)).toBe(2);
  });

  it("keeps the chain going after a failure, and sends the patch's own currency", async () => {
    const h = harness();
    const first = h.queue.save({ autoLock: "30m" });
    const second = h.queue.save({ preferredFiat: "JPY" });
    await h.settle();
    h.sent[0]!.reject(new Error("refused"));
    await expect(first).rejects.toThrow("refused");
    await h.settle();
    expect(h.sent[1]!.body).toEqual({ preferredFiat: "JPY" });
    h.sent[1]!.resolve({ theme: "dark", preferredFiat: "JPY", autoLock: "15m" });
    await expect(second).resolves.toMatchObject({ preferredFiat: "JPY" });
  });

  it("undoes a failed theme only when no newer pending change carries a theme", async () => {
    const h = harness();
    const light = h.queue.save({ theme: "light" });
    const dark = h.queue.save({ theme: "dark" });
    const system = h.queue.save({ theme: "system" });
    await h.settle();
    h.sent[0]!.reject(new Error("first failed"));
    await expect(light).rejects.toThrow();
    expect(h.cache()?.theme).toBe("system");

    await h.settle();
    h.sent[1]!.resolve({ theme: "dark", preferredFiat: "EUR" });
    await dark;
    expect(h.cache()?.theme).toBe("system");
    await h.settle();
    h.sent[2]!.reject(new Error("last failed"));
    await expect(system).rejects.toThrow();
    // Back to the last theme the service confirmed.
    expect(h.cache()?.theme).toBe("dark");
  });

  it("a failed save without a theme leaves an optimistic theme of a pending save alone", async () => {
    const h = harness();
    const fiat = h.queue.save({ preferredFiat: "CAD" });
    const theme = h.queue.save({ theme: "light" });
    await h.settle();
    h.sent[0]!.reject(new Error("refused"));
    await expect(fiat).rejects.toThrow();
    expect(h.cache()?.theme).toBe("light");
    await h.settle();
    h.sent[1]!.resolve({ theme: "light", preferredFiat: "EUR" });
    await theme;
  });

  it("cancels queued saves once the session identity changed", async () => {
    const h = harness();
    const first = h.queue.save({ autoLock: "1h" });
    const second = h.queue.save({ theme: "light" });
    await h.settle();
    h.setIdentity("9a0f8c1e-2b7d-4c3a-9e6f-1d2c3b4a5e6f");
    h.sent[0]!.resolve({ theme: "dark", preferredFiat: "EUR", autoLock: "1h" });
    await first;
    await expect(second).rejects.toThrow(SAVE_CANCELLED);
    expect(h.sent).toHaveLength(1);
    expect(h.cache()?.theme).toBe("dark");
  });

  it("leaving the page aborts the running save, drops its answer and restores the confirmed theme", async () => {
    const h = harness();
    const save = h.queue.save({ theme: "light" });
    await h.settle();
    expect(h.cache()?.theme).toBe("light");
    h.queue.end();
    expect(h.sent[0]!.signal.aborted).toBe(true);
    expect(h.cache()?.theme).toBe("dark");
    h.sent[0]!.resolve({ theme: "light", preferredFiat: "EUR" });
    await expect(save).rejects.toThrow(SAVE_CANCELLED);
    expect(h.cache()?.theme).toBe("dark");
  });
});
