// @vitest-environment jsdom
// @vitest-environment-options {"url": "http://velmorant.localhost/index.html"}
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeService, type FakeService } from "../../testing/fake-service";
import { TestProviders } from "../../testing/test-providers";
import type { ProfileNameServices } from "./authorize-profile-name";

const WALLET = "5a0f8c1e-2b7d-4c3a-9e6f-1d2c3b4a5e6f";
const session = { walletId: WALLET, deviceId: "d", accessToken: "T", mfaComplete: true, local: {} };

vi.mock("../../session/desktop-session", () => ({
  getWalletSessionIdentitySnapshot: () => WALLET,
  getDesktopSession: async () => session,
  subscribeDesktopSession: () => () => {},
}));

const { PROFILE_NAME_ATTEMPT_MS, ProfileNameDialog } = await import("./profile-name-dialog");

let service: FakeService;

beforeEach(() => {
  service = installFakeService();
  service.on("GET /api/auth/totp/status", { body: { enabled: false, available: true } });
  window.__VELMORANT_HOST__ = { invoke: async () => null, listen: async () => () => {} } as never;
});

afterEach(() => {
  delete window.__VELMORANT_HOST__;
  vi.unstubAllGlobals();
});

function fakeServices(post: ProfileNameServices["post"]): ProfileNameServices {
  return {
    session: async () => session,
    identity: () => WALLET,
    cancel: vi.fn(async () => null),
    prove: vi.fn(async () => ({ nativeNonce: "ab".repeat(32), signature: "SIG" })),
    apply: vi.fn(async (name: string) => name),
    post,
    salt: () => "0".repeat(64),
  };
}

function open(services: ProfileNameServices) {
  const onClose = vi.fn();
  const view = render(
    <TestProviders>
      <ProfileNameDialog walletId={WALLET} currentName="Old Name" label="Display Name" onClose={onClose} services={services} />
    </TestProviders>,
  );
  return { onClose, view, user: userEvent.setup() };
}

async function toStepTwo(user: ReturnType<typeof userEvent.setup>, name: string) {
  const field = screen.getByLabelText("Display Name");
  await user.clear(field);
  await user.type(field, name);
  await user.click(screen.getByRole("button", { name: "Save" }));
  const password = await screen.findByLabelText("Vault Password");
  await waitFor(() => expect((password as HTMLInputElement).disabled).toBe(false));
  await user.type(password, "pw");
}

describe("the profile-name dialog", () => {
  it("enables the first step only for a name the rule accepts", async () => {
    const { user } = open(fakeServices(vi.fn()));
    const field = screen.getByLabelText("Display Name");
    const save = screen.getByRole("button", { name: "Save" }) as HTMLButtonElement;
    expect(save.disabled).toBe(false);
    await user.clear(field);
    await user.type(field, "Alice!");
    expect(save.disabled).toBe(true);
    await user.clear(field);
    await user.type(field, "Alice  Smith");
    expect(save.disabled).toBe(false);
  });

  it("reports the stored name and whether it was synchronised", async () => {
    const post = vi.fn(async (path: string) =>
      path.endsWith("challenge")
        ? { mfaRequired: false, proof: "P", challengeSignature: "S", challengeId: "C" }
        : path.endsWith("authorize")
          ? { payload: "G", signature: "GS" }
          : { synchronized: true, revision: "012" },
    );
    const { onClose, user } = open(fakeServices(post));
    await toStepTwo(user, "New Name");
    await user.click(screen.getByRole("button", { name: "Authorize & save" }));
    await waitFor(() => expect(onClose).toHaveBeenCalledWith({ name: "New Name", synchronized: false }));
  });

  it("closing while the service is asked aborts the request, drops the native proof and reports nothing", async () => {
    let signal: AbortSignal | undefined;
    const post = vi.fn((_path: string, _token: string, _body: Record<string, unknown>, s: AbortSignal) => {
      signal = s;
      return new Promise<unknown>(() => {});
    });
    const services = fakeServices(post);
    const { onClose, user, view } = open(services);
    await toStepTwo(user, "New Name");
    await user.click(screen.getByRole("button", { name: "Authorize & save" }));
    await waitFor(() => expect(post).toHaveBeenCalled());
    // Cancel is ignored while the attempt runs.
    await user.click(screen.getByRole("button", { name: "Cancel" }));
    expect(onClose).not.toHaveBeenCalled();
    const cancels = (services.cancel as ReturnType<typeof vi.fn>).mock.calls.length;
    view.unmount();
    expect(signal?.aborted).toBe(true);
    expect((services.cancel as ReturnType<typeof vi.fn>).mock.calls.length).toBeGreaterThan(cancels);
    expect(onClose).not.toHaveBeenCalled();
  });

  it("shows the password text for a wrong password and clears the inputs", async () => {
    const post = vi.fn(async () => ({ mfaRequired: false, proof: "P", challengeSignature: "S", challengeId: "C" }));
    const services = { ...fakeServices(post), prove: vi.fn(async () => Promise.reject("PROFILE_PASSWORD_INCORRECT")) };
    const { onClose, user } = open(services);
    await toStepTwo(user, "New Name");
    await user.click(screen.getByRole("button", { name: "Authorize & save" }));
    expect(await screen.findByText("The password you entered is incorrect. Please try again.")).toBeTruthy();
    expect((screen.getByLabelText("Vault Password") as HTMLInputElement).value).toBe("");
    expect(onClose).not.toHaveBeenCalled();
  });
});

describe("the profile-name dialog when its 15-second timer fires", () => {
  afterEach(() => vi.restoreAllMocks());

  const FAILED = "Name change not authorized or saved. Check your credentials and try again.";
  it.each<[string, { name: string; synchronized: boolean } | null]>([
    ["nowhere", { name: "New Name", synchronized: true }],
    ["challenge", null],
    ["prove", null],
    ["authorize", null],
    ["apply", { name: "New Name", synchronized: false }],
    ["synchronize", { name: "New Name", synchronized: false }],
  ])("during %s reports the outcome", async (stage, outcome) => {
    // The attempt's timer is held here and fired by hand at the chosen stage.
    let attemptTimer: (() => void) | null = null;
    const realSetTimeout = globalThis.setTimeout;
    vi.spyOn(globalThis, "setTimeout").mockImplementation(((callback: () => void, ms?: number, ...rest: unknown[]) => {
      if (ms !== PROFILE_NAME_ATTEMPT_MS) return realSetTimeout(callback, ms, ...rest);
      attemptTimer = callback;
      return 0;
    }) as typeof setTimeout);
    const fire = (at: string) => {
      if (at === stage) attemptTimer?.();
    };
    const post = vi.fn(async (path: string, _token: string, _body: Record<string, unknown>, signal: AbortSignal) => {
      const at = path.slice(path.lastIndexOf("/") + 1);
      fire(at);
      if (signal.aborted) throw new DOMException("aborted", "AbortError");
      if (at === "challenge") return { mfaRequired: false, proof: "P", challengeSignature: "S", challengeId: "C" };
      if (at === "authorize") return { payload: "G", signature: "GS" };
      return { synchronized: true, revision: "1" };
    });
    const services: ProfileNameServices = {
      ...fakeServices(post),
      prove: vi.fn(async () => {
        fire("prove");
        return { nativeNonce: "ab".repeat(32), signature: "SIG" };
      }),
      apply: vi.fn(async (name: string) => {
        fire("apply");
        return name;
      }),
    };
    const { onClose, user } = open(services);
    await toStepTwo(user, "New Name");
    fireEvent.click(screen.getByRole("button", { name: "Authorize & save" }));
    if (outcome === null) {
      expect((await screen.findByRole("alert")).textContent).toContain(FAILED);
      expect(onClose).not.toHaveBeenCalled();
      expect((screen.getByLabelText("Display Name") as HTMLInputElement).value).toBe("New Name");
      expect((screen.getByLabelText("Vault Password") as HTMLInputElement).value).toBe("");
      expect(services.apply).not.toHaveBeenCalled();
    } else {
      await waitFor(() => expect(onClose).toHaveBeenCalledWith(outcome));
    }
  });
});
