import { describe, expect, it, vi } from "vitest";
import { HEARTBEAT_INTERVAL_MS, createActivityReporter } from "./activity-reporter";

function reporter(overrides: { visible?: boolean; signedIn?: boolean; fails?: boolean } = {}) {
  let clock = 5_000;
  const heartbeat = vi.fn(async () => {
    if (overrides.fails) throw new Error("core unavailable");
    return null;
  });
  const report = createActivityReporter({
    now: () => clock,
    isVisible: () => overrides.visible ?? true,
    isSignedIn: () => overrides.signedIn ?? true,
    heartbeat,
  });
  return { report, heartbeat, advance: (ms: number) => (clock += ms) };
}

const trusted = { isTrusted: true };

describe("activity heartbeats", () => {
  it("sends at most one per second of the monotonic clock", () => {
    const { report, heartbeat, advance } = reporter();
    const sentAt: number[] = [];
    let elapsed = 0;
    for (const step of [0, 200, 500, 299, 1, 999, 1, 5_000, 10]) {
      advance(step);
      elapsed += step;
      if (report(trusted)) sentAt.push(elapsed);
    }
    expect(sentAt).toEqual([0, 1_000, 2_000, 7_000]);
    expect(heartbeat).toHaveBeenCalledTimes(4);
    for (let i = 1; i < sentAt.length; i += 1) expect(sentAt[i]! - sentAt[i - 1]!).toBeGreaterThanOrEqual(HEARTBEAT_INTERVAL_MS);
  });

  it.each([
    ["an untrusted event", { isTrusted: false }, {}],
    ["a hidden document", trusted, { visible: false }],
    ["no full session", trusted, { signedIn: false }],
  ])("sends nothing for %s", (_name, event, overrides) => {
    const { report, heartbeat } = reporter(overrides);
    expect(report(event)).toBe(false);
    expect(heartbeat).not.toHaveBeenCalled();
  });

  it("an ignored event does not use up the second", () => {
    const { report, heartbeat } = reporter();
    report({ isTrusted: false });
    expect(report(trusted)).toBe(true);
    expect(heartbeat).toHaveBeenCalledTimes(1);
  });

  it("ignores a failing heartbeat", async () => {
    const { report } = reporter({ fails: true });
    expect(report(trusted)).toBe(true);
    await Promise.resolve();
  });
});
