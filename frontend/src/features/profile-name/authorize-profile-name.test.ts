import { describe, expect, it, vi } from "vitest";
import { ProfileNameError, authorizeProfileName, type ProfileNameServices } from "./authorize-profile-name";
import { profileNameCommitment } from "./commitment";

const WALLET = "5a0f8c1e-2b7d-4c3a-9e6f-1d2c3b4a5e6f";
const SALT = "0123456789abcdef".repeat(4);
const NONCE = "ab".repeat(32);

function services(overrides: Partial<ProfileNameServices> & { replies?: Record<string, unknown> } = {}) {
  const replies: Record<string, unknown> = {
    "/auth/profile-name/challenge": { mfaRequired: false, proof: "P", challengeSignature: "S", challengeId: "C" },
    "/auth/profile-name/authorize": { payload: "GRANT", signature: "GSIG" },
    "/auth/profile-name/synchronize": { synchronized: true, revision: "7" },
    ...overrides.replies,
  };
  const posts: Array<[string, Record<string, unknown>]> = [];
  const order: string[] = [];
  const s: ProfileNameServices = {
    session: async () => ({ walletId: WALLET, accessToken: "T", mfaComplete: true }),
    identity: () => WALLET,
    cancel: vi.fn(async () => {
      order.push("cancel");
    }),
    prove: vi.fn(async () => {
      order.push("prove");
      return { nativeNonce: NONCE, signature: "DEVSIG" };
    }),
    apply: vi.fn(async (name: string) => {
      order.push("apply");
      return name;
    }),
    post: vi.fn(async (path: string, _token: string, body: Record<string, unknown>) => {
      order.push(path.split("/").pop()!);
      posts.push([path, body]);
      const reply = replies[path];
      if (reply instanceof Error) throw reply;
      return reply;
    }),
    salt: () => SALT,
    ...overrides,
  };
  return { s, posts, order };
}

const attempt = (extra: Partial<Parameters<typeof authorizeProfileName>[0]> = {}) => ({
  walletId: WALLET,
  name: "Zoë Smith",
  password: "pw",
  factor: null,
  mfaRequired: false,
  signal: new AbortController().signal,
  stillValid: () => true,
  ...extra,
});

describe("authorizeProfileName", () => {
  it("relays commitment, proof and grant in order and reports the synchronised name", async () => {
    const { s, posts, order } = services();
    await expect(authorizeProfileName(attempt(), s)).resolves.toEqual({ name: "Zoë Smith", synchronized: true });
    expect(order).toEqual(["cancel", "challenge", "prove", "authorize", "apply", "synchronize", "cancel"]);
    expect(posts[0]![1]).toEqual({ nameCommitment: await profileNameCommitment("Zoë Smith", SALT) });
    expect(s.prove).toHaveBeenCalledWith("P", "S", "Zoë Smith", SALT, "pw");
    expect(posts[1]![1]).toEqual({ challengeId: "C", proof: "P", signature: "DEVSIG", nativeNonce: NONCE, synchronize: true });
    expect(posts[2]![1]).toEqual({ name: "Zoë Smith", salt: SALT, payload: "GRANT", signature: "GSIG" });
  });

  it("sends the chosen second factor when the challenge asks for one", async () => {
    const { s, posts } = services({ replies: { "/auth/profile-name/challenge": { mfaRequired: true, proof: "P", challengeSignature: "S", challengeId: "C" } } });
    await authorizeProfileName(attempt({ mfaRequired: true, factor: { kind: "backup", code: "ABCDEF0123" } }), s);
    expect(posts[1]![1]).toMatchObject({ backupCode: "ABCDEF0123" });
    expect(posts[1]![1]).not.toHaveProperty("totpCode");
  });

  it("fails with the service's requirement when it differs from the dialog's, before any proof", async () => {
    const { s } = services({ replies: { "/auth/profile-name/challenge": { mfaRequired: true, proof: "P", challengeSignature: "S", challengeId: "C" } } });
    const failure = await authorizeProfileName(attempt(), s).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(ProfileNameError);
    expect(failure).toMatchObject({ failure: "failed", requirement: true });
    expect(s.prove).not.toHaveBeenCalled();
  });

  it.each([
    ["a bare text", "PROFILE_PASSWORD_INCORRECT", "password"],
    ["an error", new Error("PROFILE_PASSWORD_INCORRECT"), "password"],
    ["a security hold", "PROFILE_SECURITY_HOLD", "failed"],
  ])("maps a native refusal as %s", async (_, refusal, expected) => {
    const { s } = services({ prove: vi.fn(async () => Promise.reject(refusal)) });
    await expect(authorizeProfileName(attempt(), s)).rejects.toMatchObject({ failure: expected });
    expect(s.apply).not.toHaveBeenCalled();
  });

  it("stores nothing it did not ask for: another name from the native side fails", async () => {
    const { s, order } = services({ apply: vi.fn(async () => "Someone Else") });
    await expect(authorizeProfileName(attempt(), s)).rejects.toMatchObject({ failure: "failed" });
    expect(order).not.toContain("synchronize");
  });

  it.each([
    [{ synchronized: true, revision: "0" }],
    [{ synchronized: true, revision: "012" }],
    [{ synchronized: true, revision: 3 }],
    [{ synchronized: false, revision: "3" }],
    [new Error("service down")],
  ])("keeps the stored name but reports it unsynchronised for %j", async (reply) => {
    const { s } = services({ replies: { "/auth/profile-name/synchronize": reply } });
    await expect(authorizeProfileName(attempt(), s)).resolves.toEqual({ name: "Zoë Smith", synchronized: false });
  });

  it("stops when the dialog closed or the identity changed, and still drops the native proof", async () => {
    let valid = true;
    const { s, order } = services({
      post: vi.fn(async () => {
        valid = false;
        return { mfaRequired: false, proof: "P", challengeSignature: "S", challengeId: "C" };
      }),
    });
    await expect(authorizeProfileName(attempt({ stillValid: () => valid }), s)).rejects.toMatchObject({ failure: "failed" });
    expect(s.prove).not.toHaveBeenCalled();
    expect(order.at(-1)).toBe("cancel");
  });

  it("refuses a malformed grant", async () => {
    const { s } = services({ replies: { "/auth/profile-name/authorize": { payload: "GRANT" } } });
    await expect(authorizeProfileName(attempt(), s)).rejects.toMatchObject({ failure: "failed" });
    expect(s.apply).not.toHaveBeenCalled();
  });
});
