import { afterEach, describe, expect, it } from "vitest";
import { installFakeDesktop } from "../../testing/fake-desktop";
import { applyAutoLockPreference } from "./auto-lock";
import { registerNeverPolicy } from "./never-policy";
import { waitUntil } from "../../testing/wait";

let unregister: () => void = () => {};
afterEach(() => unregister());

function arrange(href?: string) {
  const host = installFakeDesktop(href === undefined ? {} : { href });
  const order: string[] = [];
  host.invoke.mockImplementation(async (command: string, args: Record<string, unknown>) => {
    order.push(`${command}:${String(args.policy)}`);
    return null;
  });
  unregister = registerNeverPolicy({
    applySavedNeverPolicy: (walletId) => order.push(`never:${walletId}`),
    cancelPendingNeverPolicy: () => order.push("cancel"),
  });
  return { host, order };
}

describe("applyAutoLockPreference", () => {
  it.each(["15m", "30m", "1h"])("cancels a pending never, then sets %s natively", async (policy) => {
    const { order } = arrange();
    applyAutoLockPreference("w1", policy);
    await waitUntil(() => expect(order).toStrictEqual(["cancel", `set_auto_lock_policy:${policy}`]));
  });

  it("hands never to the signed-policy synchronisation", () => {
    const { order } = arrange();
    applyAutoLockPreference("w1", "never");
    expect(order).toStrictEqual(["never:w1"]);
  });

  it.each<[string, string | null, unknown, string | undefined]>([
    ["without a wallet", null, "30m", undefined],
    ["without a stored value", "w1", undefined, undefined],
    ["with an unknown value", "w1", "5m", undefined],
    ["outside the desktop window", "w1", "30m", "https://wallet.example.com/"],
  ])("does nothing %s", async (_, walletId, autoLock, href) => {
    const { host, order } = arrange(href);
    applyAutoLockPreference(walletId, autoLock);
    await Promise.resolve();
    expect(order).toStrictEqual([]);
    expect(host.invoke).not.toHaveBeenCalled();
  });

  it("swallows a native refusal", async () => {
    const { host } = arrange();
    host.invoke.mockRejectedValueOnce("security core unavailable");
    applyAutoLockPreference("w1", "1h");
    await waitUntil(() => expect(host.invoke).toHaveBeenCalledTimes(1));
  });
});
