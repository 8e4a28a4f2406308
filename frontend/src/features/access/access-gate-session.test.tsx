// @vitest-environment jsdom
// @vitest-environment-options {"url": "http://velmorant.localhost/index.html"}
// The access gate with a service session: a token the service rejects withdraws normal access and
// shows the gate's "Access could not be confirmed" screen instead of the wallet; the rejection of
// a token that is no longer the session's changes nothing. A session published before the gate
// mounted is the gate's: its token asks for the region, and its access is verified again.
import { act, cleanup, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeService, type FakeService } from "../../testing/fake-service";
import { renderAccessGate } from "./testing/render-access-gate";

const W = "0b8f5c1e-4c1a-4b7e-9f0e-6d2a1c3b4e5f";
const SESSION = { accessToken: "token-1", walletId: W, deviceId: "d-1", mfaComplete: true, local: {} };
const sessions = vi.hoisted(() => ({
  listeners: [] as Array<(s: unknown) => void>,
  published: null as unknown,
  verify: async (_session: unknown) => true,
}));
vi.mock("../../session/desktop-session", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  subscribeDesktopSession: (listener: (s: unknown) => void) => {
    sessions.listeners.push(listener);
    return () => sessions.listeners.splice(sessions.listeners.indexOf(listener), 1);
  },
  getPublishedDesktopSession: () => sessions.published,
  verifyCurrentWalletAccess: (session: unknown) => sessions.verify(session),
}));

const { useAccess } = await import("./access-context");
const { apiRequest } = await import("../../api/api-runtime");

const REGION = "GET /api/region/access";
const granted = { normalAccess: true, canCreateWallet: true, recoveryAvailable: true, code: null };

function Content() {
  const access = useAccess();
  return <p data-testid="content">{`normal=${access.normalAccess} current=${access.isNormalAccessCurrent()}`}</p>;
}

async function renderGate() {
  renderAccessGate(<Content />);
  await screen.findByTestId("content");
}

/** A request with this bearer token that the service refuses as an invalid session. */
async function rejectToken(token: string) {
  service.on("GET /api/activity", { status: 401, body: { code: "SESSION_INVALID", error: "session is expired, revoked, or unavailable" } });
  await act(async () => {
    await apiRequest("/activity", { headers: { authorization: `Bearer ${token}` } }).catch(() => {});
  });
}

let service: FakeService;
beforeEach(() => {
  sessions.listeners = [];
  sessions.published = null;
  sessions.verify = async () => true;
  window.__VELMORANT_HOST__ = { invoke: vi.fn(async () => null), listen: vi.fn(async () => () => {}) };
  service = installFakeService();
  service.on(REGION, { body: granted });
});
afterEach(() => {
  cleanup();
  delete window.__VELMORANT_HOST__;
  vi.unstubAllGlobals();
});

describe("access gate with a session", () => {
  it("a rejected token withdraws access and shows that access could not be confirmed", async () => {
    await renderGate();
    act(() => sessions.listeners.forEach((listener) => listener(SESSION)));
    await waitFor(() => expect(screen.getByTestId("content").textContent).toBe("normal=true current=true"));
    expect(service.callsTo(REGION).at(-1)!.headers.get("authorization")).toBe("Bearer token-1");

    await rejectToken("token-1");
    await waitFor(() =>
      expect(screen.getAllByRole("alert").map((alert) => alert.textContent).join(" ")).toContain("Access could not be confirmed. Please try again."),
    );
    expect(screen.queryByTestId("content")).toBeNull();
  });

  it("ignores the rejection of a token that is not the current session's", async () => {
    await renderGate();
    act(() => sessions.listeners.forEach((listener) => listener({ ...SESSION, accessToken: "token-2" })));
    await waitFor(() => expect(screen.getByTestId("content").textContent).toBe("normal=true current=true"));

    await rejectToken("token-1");
    expect(screen.getByTestId("content").textContent).toBe("normal=true current=true");
    expect(screen.queryByRole("alert")).toBeNull();

    await rejectToken("token-2");
    await waitFor(() => expect(screen.queryByTestId("content")).toBeNull());
  });

  it("takes a session published before it mounted, and verifies its access when the window comes back", async () => {
    sessions.published = SESSION;
    const verified: unknown[] = [];
    sessions.verify = async (session) => {
      verified.push(session);
      return true;
    };
    await renderGate();
    await waitFor(() => expect(screen.getByTestId("content").textContent).toBe("normal=true current=true"));
    expect(service.callsTo(REGION).at(-1)!.headers.get("authorization")).toBe("Bearer token-1");
    expect(verified).toEqual([SESSION]);

    // The service no longer confirms the wallet's access (a hold switched on, for example).
    sessions.verify = async (session) => {
      verified.push(session);
      return false;
    };
    act(() => window.dispatchEvent(new Event("focus")));
    await waitFor(() => expect(screen.queryByTestId("content")).toBeNull());
    expect(verified).toEqual([SESSION, SESSION]);
  });
});
