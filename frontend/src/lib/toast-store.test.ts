import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { TOAST_REMOVE_DELAY_MS, createToastStore, type ToastStore } from "./toast-store";

let store: ToastStore;

beforeEach(() => {
  vi.useFakeTimers();
  store = createToastStore();
});

afterEach(() => vi.useRealTimers());

const ids = () => store.getState().toasts.map((t) => [t.id, t.open]);

describe("toast store", () => {
  it("keeps one toast, the newest, with ids counting from 1", () => {
    const first = store.toast({ title: "One" });
    const second = store.toast({ title: "Two", variant: "destructive" });
    expect([first.id, second.id]).toStrictEqual(["1", "2"]);
    expect(store.getState().toasts).toHaveLength(1);
    expect(store.getState().toasts[0]).toMatchObject({ id: "2", title: "Two", variant: "destructive", open: true });
  });

  it("merges an update into the toast with that id only", () => {
    const shown = store.toast({ title: "One", description: "first" });
    shown.update({ description: "changed" });
    store.dispatch({ type: "UPDATE_TOAST", toast: { id: "99", title: "nobody" } });
    expect(store.getState().toasts[0]).toMatchObject({ id: shown.id, title: "One", description: "changed", open: true });
  });

  it("closes a dismissed toast at once and removes it after the delay, once", () => {
    const shown = store.toast({ title: "One" });
    shown.dismiss();
    shown.dismiss();
    expect(ids()).toStrictEqual([["1", false]]);
    vi.advanceTimersByTime(TOAST_REMOVE_DELAY_MS - 1);
    expect(ids()).toStrictEqual([["1", false]]);
    vi.advanceTimersByTime(1);
    expect(ids()).toStrictEqual([]);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("closes through onOpenChange(false) and ignores onOpenChange(true)", () => {
    store.toast({ title: "One" });
    store.getState().toasts[0]!.onOpenChange(true);
    expect(ids()).toStrictEqual([["1", true]]);
    store.getState().toasts[0]!.onOpenChange(false);
    expect(ids()).toStrictEqual([["1", false]]);
  });

  it("dismisses every toast without an id, and removes all without an id", () => {
    store.toast({ title: "One" });
    store.dismiss();
    expect(ids()).toStrictEqual([["1", false]]);
    store.toast({ title: "Two" });
    store.dispatch({ type: "REMOVE_TOAST" });
    expect(ids()).toStrictEqual([]);
  });

  it("calls every listener synchronously, in registration order, until it unsubscribes", () => {
    const heard: string[] = [];
    const stopA = store.subscribe(() => heard.push(`a${store.getState().toasts.length}`));
    store.subscribe(() => heard.push(`b${store.getState().toasts.length}`));
    store.toast({ title: "One" });
    expect(heard).toStrictEqual(["a1", "b1"]);
    stopA();
    store.dispatch({ type: "REMOVE_TOAST" });
    expect(heard).toStrictEqual(["a1", "b1", "b0"]);
  });

  it("runs the id counter modulo 2^53 - 1", () => {
    const near = createToastStore(2 ** 53 - 3);
    expect([near.toast({}).id, near.toast({}).id, near.toast({}).id]).toStrictEqual(["9007199254740990", "0", "1"]);
  });
});
