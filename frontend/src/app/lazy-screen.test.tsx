// @vitest-environment jsdom
// A screen in a chunk of its own: drawn in the same render once its chunk has loaded (no suspended
// frame), behind a suspense boundary before that, and a failed load is tried again by the next visit.
import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { lazyScreen } from "./lazy-screen";

afterEach(cleanup);

function Greeting({ name }: { name: string }) {
  return <p>hello {name}</p>;
}

describe("lazyScreen", () => {
  it("renders a loaded screen in the very render that mounts it, loading its chunk once", async () => {
    const loadComponent = vi.fn(async () => Greeting);
    const { Screen, load } = lazyScreen(loadComponent);
    await Promise.all([load(), load()]);
    render(<Screen name="send" />);
    // No await between the render and the check: nothing suspended.
    expect(screen.getByText("hello send")).toBeTruthy();
    expect(loadComponent).toHaveBeenCalledTimes(1);
  });

  it("suspends a screen whose chunk has not loaded, then shows it, sharing the load", async () => {
    let finish: (component: typeof Greeting) => void = () => {};
    const loadComponent = vi.fn(() => new Promise<typeof Greeting>((resolve) => (finish = resolve)));
    const { Screen, load } = lazyScreen(loadComponent);
    render(<Screen name="activity" />);
    expect(screen.queryByText("hello activity")).toBeNull();
    const background = load();
    await act(async () => {
      finish(Greeting);
      await background;
    });
    expect(await screen.findByText("hello activity")).toBeTruthy();
    expect(loadComponent).toHaveBeenCalledTimes(1);
  });

  it("loads the chunk again after a failed load", async () => {
    const loadComponent = vi.fn<() => Promise<typeof Greeting>>().mockRejectedValueOnce(new Error("chunk unavailable")).mockResolvedValueOnce(Greeting);
    const { Screen, load } = lazyScreen(loadComponent);
    await expect(load()).rejects.toThrow("chunk unavailable");
    await load();
    render(<Screen name="again" />);
    expect(screen.getByText("hello again")).toBeTruthy();
    expect(loadComponent).toHaveBeenCalledTimes(2);
  });
});
