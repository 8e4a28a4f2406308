// @vitest-environment jsdom
// @vitest-environment-options {"url": "http://velmorant.localhost/index.html"}
import { act, cleanup, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { Route, Router, Switch, useLocation } from "wouter";
import { memoryLocation } from "wouter/memory-location";
import { ErrorBoundary } from "./error-boundary";
import { UpdateProvider } from "../features/updates/update-provider";
import { TestProviders } from "../testing/test-providers";
import { AppRoutes } from "./app-routes";
import { parseRoutePattern } from "./routes";

afterEach(cleanup);

function renderAt(path: string, children = <AppRoutes />) {
  const location = memoryLocation({ path, record: true });
  render(
    <TestProviders>
      <Router hook={location.hook} parser={parseRoutePattern}>
        <UpdateProvider>{children}</UpdateProvider>
      </Router>
    </TestProviders>,
  );
  return location;
}

describe("routes", () => {
  // The screens that load with their first visit, loaded once up front (a cold load of their
  // modules can take long on a busy runner).
  beforeAll(async () => {
    await Promise.all([
      import("./send-route"),
      import("../features/activity"),
      import("../features/send/panels/payments-in-progress-panel"),
    ]);
  }, 120_000);

  it.each([
    ["/", "dashboard"],
    ["/Send/", "send"],
    ["/activity/analytics", "analytics"],
    ["/ACTIVITY", "activity"],
    ["/updates/", "updates"],
    ["/nowhere", "not-found"],
  ])("%s shows %s inside the layout", async (path, screenName) => {
    renderAt(path);
    // Some screens load with their first visit.
    await waitFor(() => expect(document.querySelector(`[data-screen="${screenName}"]`)).not.toBeNull());
    expect(screen.getByRole("navigation")).toBeTruthy();
  });

  it.each(["/wallet-setup", "/wallet-setup/authenticator"])("%s shows the setup page without the layout", (path) => {
    renderAt(path);
    expect(document.querySelector('[data-screen="wallet-setup"]')).not.toBeNull();
    expect(screen.queryByRole("navigation")).toBeNull();
  });
});

describe("the routes' error boundary", () => {
  function Failing(): never {
    throw new Error("receive exploded");
  }
  function Shell() {
    const [path] = useLocation();
    return (
      <ErrorBoundary resetKey={path}>
        <Switch>
          <Route path="/receive" component={Failing} />
          <Route path="/">
            <p>dashboard</p>
          </Route>
        </Switch>
      </ErrorBoundary>
    );
  }

  it("shows the fallback for a failing screen and recovers on navigation", () => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    const location = renderAt("/receive", <Shell />);
    expect(screen.getByRole("heading", { name: "Something went wrong" })).toBeTruthy();
    expect(screen.getByText("This part of the app hit an error. The rest of the app is still running.")).toBeTruthy();
    expect(logged).toHaveBeenCalledWith("ErrorBoundary caught an error:", expect.objectContaining({ message: "receive exploded" }), expect.anything());
    act(() => location.navigate("/"));
    expect(screen.getByText("dashboard")).toBeTruthy();
  });

  it.each([
    ["a text", "plain failure", "plain failure"],
    ["an object", { code: 7 }, '{"code":7}'],
    ["a cycle", (() => { const o: Record<string, unknown> = {}; o.self = o; return o; })(), "[object Object]"],
  ])("normalises %s", async (_name, thrown, message) => {
    const { toError } = await import("./error-boundary");
    expect(toError(thrown).message).toBe(message);
  });

  it("Try again draws the children again", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    let fail = true;
    function Flaky() {
      if (fail) throw new Error("once");
      return <p>recovered</p>;
    }
    renderAt("/", <ErrorBoundary><Flaky /></ErrorBoundary>);
    fail = false;
    act(() => screen.getByRole("button", { name: "Try again" }).click());
    expect(screen.getByText("recovered")).toBeTruthy();
  });
});
