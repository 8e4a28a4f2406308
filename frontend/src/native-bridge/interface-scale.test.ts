import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeDesktop } from "../testing/fake-desktop";
import { waitUntil } from "../testing/wait";

type Scale = typeof import("./interface-scale");

// Each test starts from a fresh module: the last applied value and the queue are module state.
async function freshModule(): Promise<Scale> {
  vi.resetModules();
  return import("./interface-scale");
}

function deferred<T = unknown>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

beforeEach(() => vi.resetModules());
afterEach(() => vi.unstubAllGlobals());

describe("normalizeInterfaceScale", () => {
  it.each([
    [75, 75],
    [80, 80],
    [100, 100],
    [110, 110],
    [125, 125],
    [70, 100],
    [76, 100],
    [77, 100],
    [124, 100],
    [130, 100],
    [0, 100],
    [-100, 100],
    [102.5, 100],
    [Number.NaN, 100],
    [Number.POSITIVE_INFINITY, 100],
    ["110", 100],
    [null, 100],
    [undefined, 100],
    [{}, 100],
  ])("%s -> %s", async (input, expected) => {
    const { normalizeInterfaceScale } = await freshModule();
    expect(normalizeInterfaceScale(input)).toBe(expected);
  });
});

describe("readStoredInterfaceScale", () => {
  it.each([
    ["110", 110],
    ["75", 75],
    ["125", 125],
    ["080", 80],
    ["112", 100],
    ["130", 100],
    ["70", 100],
    ["0100", 100],
    ["11a", 100],
    ["1e2", 100],
    [" 110", 100],
    ["", 100],
  ])("stored %j -> %s", async (stored, expected) => {
    installFakeDesktop({ storage: { "velmorant.interface-scale.v1": stored } });
    const { readStoredInterfaceScale } = await freshModule();
    expect(readStoredInterfaceScale()).toBe(expected);
  });

  it("gives 100 when nothing is stored or storage throws", async () => {
    installFakeDesktop();
    expect((await freshModule()).readStoredInterfaceScale()).toBe(100);
    installFakeDesktop({ storage: { "velmorant.interface-scale.v1": "110" }, storageThrows: true });
    expect((await freshModule()).readStoredInterfaceScale()).toBe(100);
  });
});

describe("setInterfaceScale", () => {
  it("applies, remembers and stores an accepted value", async () => {
    const fake = installFakeDesktop();
    const scale = await freshModule();
    expect(scale.getInterfaceScale()).toBe(100);
    await expect(scale.setInterfaceScale(110)).resolves.toEqual({ value: 110, saved: true, applied: true });
    expect(fake.invoke).toHaveBeenCalledWith("set_interface_scale", { percent: 110 });
    expect(scale.getInterfaceScale()).toBe(110);
    expect(fake.storage.get("velmorant.interface-scale.v1")).toBe("110");
  });

  it("sends the normalised value: 77 becomes 100", async () => {
    const fake = installFakeDesktop();
    const scale = await freshModule();
    await scale.setInterfaceScale(77);
    expect(fake.invoke).toHaveBeenCalledWith("set_interface_scale", { percent: 100 });
  });

  it("keeps the previous value and stores nothing when the native side refuses", async () => {
    const fake = installFakeDesktop();
    const scale = await freshModule();
    await scale.setInterfaceScale(90);
    fake.invoke.mockRejectedValueOnce("Unable to apply interface scale");
    await expect(scale.setInterfaceScale(120)).resolves.toEqual({ value: 90, saved: false, applied: false });
    expect(scale.getInterfaceScale()).toBe(90);
    expect(fake.storage.get("velmorant.interface-scale.v1")).toBe("90");
  });

  it("reports applied but not saved when storage cannot be written", async () => {
    installFakeDesktop({ writeThrows: true });
    const scale = await freshModule();
    await expect(scale.setInterfaceScale(115)).resolves.toEqual({ value: 115, saved: false, applied: true });
    expect(scale.getInterfaceScale()).toBe(115);
  });

  it("never rejects, also without a host object", async () => {
    installFakeDesktop({ host: false });
    const scale = await freshModule();
    await expect(scale.setInterfaceScale(110)).resolves.toEqual({ value: 100, saved: false, applied: false });
  });

  it("runs requests strictly one after another", async () => {
    const fake = installFakeDesktop();
    const first = deferred();
    const second = deferred();
    fake.invoke.mockImplementationOnce(() => first.promise).mockImplementationOnce(() => second.promise);
    const scale = await freshModule();

    const a = scale.setInterfaceScale(90);
    const b = scale.setInterfaceScale(120);
    await waitUntil(() => expect(fake.invoke).toHaveBeenCalledTimes(1));
    await Promise.resolve();
    expect(fake.invoke).toHaveBeenCalledTimes(1);
    expect(fake.invoke).toHaveBeenLastCalledWith("set_interface_scale", { percent: 90 });

    first.resolve(null);
    await expect(a).resolves.toEqual({ value: 90, saved: true, applied: true });
    await waitUntil(() => expect(fake.invoke).toHaveBeenCalledTimes(2));
    expect(fake.invoke).toHaveBeenLastCalledWith("set_interface_scale", { percent: 120 });

    second.resolve(null);
    await expect(b).resolves.toEqual({ value: 120, saved: true, applied: true });
    expect(scale.getInterfaceScale()).toBe(120);
  });

  it("a failed request does not stop the queue", async () => {
    const fake = installFakeDesktop();
    const first = deferred();
    fake.invoke.mockImplementationOnce(() => first.promise);
    const scale = await freshModule();
    const a = scale.setInterfaceScale(90);
    const b = scale.setInterfaceScale(105);
    first.reject("Invalid interface scale");
    await expect(a).resolves.toEqual({ value: 100, saved: false, applied: false });
    await expect(b).resolves.toEqual({ value: 105, saved: true, applied: true });
  });
});
