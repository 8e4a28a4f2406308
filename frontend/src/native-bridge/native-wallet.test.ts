import { afterEach, describe, expect, it, vi } from "vitest";
import type { TransferIntent, WithdrawalIntent } from "./native-records";
import {
  NATIVE_BOUNDARY_UNAVAILABLE,
  nativeWallet,
  toNativeTransactionIntent,
  toNativeWithdrawalIntent,
} from "./native-wallet";
import { installFakeDesktop } from "../testing/fake-desktop";

afterEach(() => vi.unstubAllGlobals());

const transfer: TransferIntent = {
  protocolVersion: 1,
  network: "velmorant-test",
  senderWalletId: "0f8fad5b-d9cb-469f-a165-70867728950e",
  recipient: "velmo1qqqsyqcyq5rqwzqfpg9scrgwpugpzysn",
  amountSats: "125000",
  feeBps: 25,
  serviceFeeSats: "312",
  feeRateGbpMinorPerBtc: "5412300",
  tierId: "standard",
  completionDelaySeconds: 0,
  timingText: "Instant",
  internalFeeEnabled: true,
  feePolicyVersion: "7",
  paymentIntentId: "7c9e6679-7425-40de-944b-e07fc1f90ae7",
  nonce: "e4eaaaf2-d142-11e1-b3e4-080027620cdd",
  issuedAt: "2026-12-16T06:00:00.000Z",
  expiresAt: "2026-12-16T06:10:00.000Z",
};

const withdrawal: WithdrawalIntent = {
  protocolVersion: 1,
  network: "velmorant-signet",
  senderWalletId: "0f8fad5b-d9cb-469f-a165-70867728950e",
  recipient: "tb1qw508d6qejxtdg4y5r3zarvary0c5xw7kxpjzsx",
  amountSats: "50000",
  feeBps: 30,
  paymentIntentId: "7c9e6679-7425-40de-944b-e07fc1f90ae7",
  nonce: "e4eaaaf2-d142-11e1-b3e4-080027620cdd",
  issuedAt: "2026-12-16T06:00:00.000Z",
  expiresAt: "2026-12-16T06:10:00.000Z",
  quoteId: "quote-1",
  tierId: "standard",
  policyVersion: "3",
  serviceFeeSats: "150",
  networkFeeSats: "420",
  serviceFeeCapGbpMinor: "500",
  feeRateGbpMinorPerBtc: "5412300",
};

const envelope = { payloadBase64: "eyJ9", signatureBase64: "c2ln" };

type Row = [member: keyof typeof nativeWallet, params: unknown[], command: string, args: Record<string, unknown>];

// Every command member: call parameters, the command invoked and its argument object.
const members: Row[] = [
  ["readContactsV2", ["local", "server", "device"], "read_contacts_v2",
    { localWalletId: "local", serverWalletId: "server", devicePublicKey: "device" }],
  ["writeContactsV2", ["local", "server", "device", "rev", "[]"], "write_contacts_v2",
    { localWalletId: "local", serverWalletId: "server", devicePublicKey: "device", expected: "rev", contacts: "[]" }],
  ["prepareRestore", ["words", "pw", "name", "pass", "pw2"], "prepare_wallet_restore",
    { mnemonic: "words", password: "pw", walletName: "name", passphrase: "pass", passwordConfirmation: "pw2" }],
  ["commitRestore", ["attempt", "payload", "signature"], "commit_wallet_restore",
    { attemptId: "attempt", payloadBase64: "payload", signatureBase64: "signature" }],
  ["cancelRestore", ["attempt"], "cancel_wallet_restore", { attemptId: "attempt" }],
  ["create", ["pw", "name", "pw2"], "create_wallet", { password: "pw", walletName: "name", passwordConfirmation: "pw2" }],
  ["restore", ["words", "pw", "name", "pass"], "restore_wallet",
    { mnemonic: "words", passphrase: "pass", password: "pw", walletName: "name" }],
  ["unlock", ["wallet", "pw"], "unlock_wallet", { walletId: "wallet", password: "pw" }],
  ["migrateBip39Passphrase", ["pass", "pw"], "migrate_bip39_passphrase", { passphrase: "pass", password: "pw" }],
  ["lock", [], "lock_wallet", {}],
  ["list", [], "list_local_wallets", {}],
  ["switch", ["wallet"], "switch_wallet", { walletId: "wallet" }],
  ["profileDisplayName", [], "profile_display_name", {}],
  ["cancelProfileName", [], "cancel_profile_name", {}],
  ["proveProfileName", ["proof", "challenge-sig", "Ada", "salt", "pw"], "prove_profile_name",
    { proof: "proof", challengeSignature: "challenge-sig", name: "Ada", salt: "salt", password: "pw" }],
  ["applyProfileName", ["Ada", "salt", "payload", "sig"], "apply_profile_name",
    { name: "Ada", salt: "salt", payload: "payload", signature: "sig" }],
  ["cancelCreation", ["wallet"], "cancel_wallet_creation", { walletId: "wallet" }],
  ["verifyRecoveryWords", ["wallet", [3, 9, 21], ["abandon", "ability", "able"]], "verify_recovery_words",
    { walletId: "wallet", indices: [3, 9, 21], words: ["abandon", "ability", "able"] }],
  ["remove", ["wallet", "pw"], "remove_local_wallet", { walletId: "wallet", password: "pw" }],
  ["importWatchOnlyWallet", ["tb1q", "address", "signet", "Watch"], "import_watch_only_wallet",
    { source: "tb1q", sourceFormat: "address", network: "signet", walletName: "Watch" }],
  ["exportPortableBackup", ["bpw", "bpw2", "vpw"], "export_portable_backup", { backupPassword: "bpw", passwordConfirmation: "bpw2", vaultPassword: "vpw" }],
  ["importPortableBackup", ["{}", "bpw", "lpw", "name", "lpw2"], "import_portable_backup",
    { backup: "{}", backupPassword: "bpw", localPassword: "lpw", walletName: "name", passwordConfirmation: "lpw2" }],
  ["exportRecoveryPackage", ["vpw"], "export_recovery_package", { vaultPassword: "vpw" }],
  ["importRecoveryPackage", ["pkg", "key", "lpw", "name"], "import_recovery_package",
    { package: "pkg", recoveryKey: "key", localPassword: "lpw", walletName: "name" }],
  ["publicInfo", [], "get_public_wallet_info", {}],
  ["publicBitcoinAccount", ["signet"], "get_public_bitcoin_account", { network: "signet" }],
  ["bindServerWallet", ["local", "server"], "bind_server_wallet", { localWalletId: "local", serverWalletId: "server" }],
  ["signChallenge", ["challenge"], "sign_auth_challenge", { challenge: "challenge" }],
  ["signRecoveryDeviceEnrollment", ["server", "device", "nonce", "2026-12-16T06:10:00Z"], "sign_recovery_device_enrollment",
    { walletId: "server", devicePublicKey: "device", nonce: "nonce", expiresAt: "2026-12-16T06:10:00Z" }],
  ["authorizeSend", ["{\"kind\":\"private\"}", "pw"], "authorize_send", { binding: "{\"kind\":\"private\"}", password: "pw" }],
  ["signAuthorizedTransaction", [transfer, "binding", "cap", "auth"], "sign_authorized_transaction",
    { intent: toNativeTransactionIntent(transfer), binding: "binding", capability: "cap", authorization: "auth" }],
  ["signAuthorizedBitcoinWithdrawal", [withdrawal, "binding", "cap", "auth"], "sign_authorized_bitcoin_withdrawal",
    { intent: toNativeWithdrawalIntent(withdrawal), binding: "binding", capability: "cap", authorization: "auth" }],
  ["signAuthorizedCanonicalAuthorization", ["policy", "binding", "cap", "auth"], "sign_authorized_canonical_authorization",
    { canonicalPayload: "policy", binding: "binding", capability: "cap", authorization: "auth" }],
  ["signAuthorizedApprovedBitcoin", [envelope, "cHNidP8=", "binding", "cap", "auth"], "sign_authorized_approved_bitcoin",
    { envelope, psbt: "cHNidP8=", binding: "binding", capability: "cap", authorization: "auth" }],
  ["setAutoLockPolicy", ["30m"], "set_auto_lock_policy", { policy: "30m" }],
  ["proveAutoLockNever", ["proof", "pw"], "prove_auto_lock_never", { proof: "proof", password: "pw" }],
  ["beginAutoLockPolicySync", [], "begin_auto_lock_policy_sync", {}],
  ["applySignedAutoLockPolicy", ["payload", "sig"], "apply_signed_auto_lock_policy", { payload: "payload", signature: "sig" }],
  ["activityHeartbeat", [], "activity_heartbeat", {}],
  ["securityEventLock", [], "security_event_lock", {}],
  ["status", [], "security_status", {}],
];

const signatureMembers = new Set([
  "signChallenge",
  "signRecoveryDeviceEnrollment",
  "signAuthorizedTransaction",
  "signAuthorizedBitcoinWithdrawal",
  "signAuthorizedCanonicalAuthorization",
]);

function call(member: keyof typeof nativeWallet, params: unknown[]): Promise<unknown> {
  return (nativeWallet[member] as (...args: unknown[]) => Promise<unknown>)(...params);
}

describe("nativeWallet", () => {
  it("offers exactly one function per command and the event subscription, in order", () => {
    const names = Object.keys(nativeWallet);
    expect(names).toHaveLength(42);
    expect(names.filter((n) => n !== "onSecurityChange")).toEqual(members.map(([m]) => m));
    expect(names.indexOf("onSecurityChange")).toBe(5);
    for (const name of names) expect(typeof nativeWallet[name as keyof typeof nativeWallet]).toBe("function");
    expect(Object.isFrozen(nativeWallet)).toBe(true);
  });

  it.each(members)("%s invokes its command with its argument object", async (member, params, command, args) => {
    const fake = installFakeDesktop();
    const reply = signatureMembers.has(member) ? { signature: "c2lnbmF0dXJl" } : { reply: member };
    fake.invoke.mockResolvedValueOnce(reply);
    const result = await call(member, params);
    expect(fake.invoke).toHaveBeenCalledTimes(1);
    expect(fake.invoke.mock.calls[0]).toStrictEqual([command, args]);
    expect(result).toStrictEqual(signatureMembers.has(member) ? "c2lnbmF0dXJl" : reply);
  });

  it.each(members)("%s rejects outside the desktop window without invoking", async (member, params) => {
    for (const href of ["https://wallet.example.com/", "http://localhost:5173/"]) {
      const fake = installFakeDesktop({ href, flag: true });
      const outcome = call(member, params);
      await expect(outcome).rejects.toThrow(Error);
      await expect(outcome).rejects.toThrow(NATIVE_BOUNDARY_UNAVAILABLE);
      expect(fake.invoke).not.toHaveBeenCalled();
    }
  });

  it("rejects every member when the page has no host object", async () => {
    installFakeDesktop({ host: false });
    await expect(nativeWallet.status()).rejects.toThrow(NATIVE_BOUNDARY_UNAVAILABLE);
    await expect(nativeWallet.lock()).rejects.toThrow(NATIVE_BOUNDARY_UNAVAILABLE);
  });

  it("passes a native refusal through as the plain failure text", async () => {
    const fake = installFakeDesktop();
    fake.invoke.mockRejectedValueOnce("vault authentication failed");
    await expect(nativeWallet.unlock("wallet", "pw")).rejects.toBe("vault authentication failed");
    fake.invoke.mockRejectedValueOnce("SEND_AUTH_EXPIRED");
    await expect(nativeWallet.signAuthorizedApprovedBitcoin(envelope, "p", "b", "c", "a")).rejects.toBe(
      "SEND_AUTH_EXPIRED",
    );
  });

  it("turns a host that throws synchronously into a rejection", async () => {
    const fake = installFakeDesktop();
    fake.invoke.mockImplementationOnce(() => {
      throw new Error("bridge broken");
    });
    await expect(nativeWallet.status()).rejects.toThrow("bridge broken");
  });

  it("restore defaults the wallet name and the passphrase", async () => {
    const fake = installFakeDesktop();
    await nativeWallet.restore("words", "pw");
    expect(fake.invoke).toHaveBeenCalledWith("restore_wallet", {
      mnemonic: "words",
      passphrase: "",
      password: "pw",
      walletName: "Restored Wallet",
    });
  });

  it("signature members give the bare signature, or undefined when the reply lacks one", async () => {
    const fake = installFakeDesktop();
    fake.invoke.mockResolvedValueOnce({ signature: "abc" });
    await expect(nativeWallet.signChallenge("c")).resolves.toBe("abc");
    fake.invoke.mockResolvedValueOnce({});
    await expect(nativeWallet.signChallenge("c")).resolves.toBeUndefined();
    fake.invoke.mockResolvedValueOnce(null);
    await expect(nativeWallet.signChallenge("c")).resolves.toBeUndefined();
  });

  it("the approved-PSBT member gives the whole reply text", async () => {
    const fake = installFakeDesktop();
    fake.invoke.mockResolvedValueOnce("cHNidP8BAHECAAAAAQ==");
    await expect(nativeWallet.signAuthorizedApprovedBitcoin(envelope, "p", "b", "c", "a")).resolves.toBe(
      "cHNidP8BAHECAAAAAQ==",
    );
  });

  it("does not stringify, trim or encode arguments", async () => {
    const fake = installFakeDesktop();
    await nativeWallet.unlock("  wallet ", " pässwörd\n");
    await nativeWallet.writeContactsV2("l", "s", "d", null, "[]");
    await nativeWallet.writeContactsV2("l", "s", "d", undefined, "[]");
    expect(fake.invoke.mock.calls[0]).toStrictEqual(["unlock_wallet", { walletId: "  wallet ", password: " pässwörd\n" }]);
    expect(fake.invoke.mock.calls[1]?.[1]).toStrictEqual({
      localWalletId: "l", serverWalletId: "s", devicePublicKey: "d", expected: null, contacts: "[]",
    });
    expect(JSON.stringify(fake.invoke.mock.calls[2]?.[1])).toBe(
      '{"localWalletId":"l","serverWalletId":"s","devicePublicKey":"d","contacts":"[]"}',
    );
  });
});

describe("onSecurityChange", () => {
  it("hears the native security event and hands over its payload only", async () => {
    const fake = installFakeDesktop();
    const stop = vi.fn();
    let handler: ((event: { event: string; id: number; payload: unknown }) => void) | undefined;
    fake.listen.mockImplementationOnce(async (_event: string, h: typeof handler) => {
      handler = h;
      return stop;
    });
    const heard: string[] = [];
    const unsubscribe = await nativeWallet.onSecurityChange((event) => heard.push(event));
    expect(fake.listen).toHaveBeenCalledWith("native-security-change", expect.any(Function));
    handler?.({ event: "native-security-change", id: 7, payload: "LOCKED" });
    handler?.({ event: "native-security-change", id: 7, payload: "IDLE_LOCKED" });
    expect(heard).toEqual(["LOCKED", "IDLE_LOCKED"]);
    unsubscribe();
    expect(stop).toHaveBeenCalledTimes(1);
    expect(fake.invoke).not.toHaveBeenCalled();
  });

  it("passes a failed subscription on as a rejection", async () => {
    const fake = installFakeDesktop();
    fake.listen.mockRejectedValueOnce("Command plugin:event|listen not found");
    await expect(nativeWallet.onSecurityChange(() => {})).rejects.toBe("Command plugin:event|listen not found");
  });

  it("outside the desktop window resolves to a no-op and never calls back", async () => {
    const fake = installFakeDesktop({ href: "https://wallet.example.com/", flag: true });
    const callback = vi.fn();
    const unsubscribe = await nativeWallet.onSecurityChange(callback);
    expect(typeof unsubscribe).toBe("function");
    expect(() => unsubscribe()).not.toThrow();
    expect(fake.listen).not.toHaveBeenCalled();
    expect(callback).not.toHaveBeenCalled();
  });
});

describe("transfer intent conversion", () => {
  const baseKeys = [
    "protocol_version", "network", "sender_wallet_id", "recipient", "amount_sats", "fee_bps", "service_fee_sats",
    "fee_rate_gbp_minor_per_btc", "tier_id", "completion_delay_seconds", "timing_text", "internal_fee_enabled",
    "fee_policy_version",
  ];
  const tailKeys = ["payment_intent_id", "nonce", "issued_at", "expires_at"];

  it("maps every member to its snake_case key, in order, without the exemption", () => {
    const native = toNativeTransactionIntent(transfer);
    expect(Object.keys(native)).toEqual([...baseKeys, ...tailKeys]);
    expect(native).toStrictEqual({
      protocol_version: 1,
      network: "velmorant-test",
      sender_wallet_id: transfer.senderWalletId,
      recipient: transfer.recipient,
      amount_sats: "125000",
      fee_bps: 25,
      service_fee_sats: "312",
      fee_rate_gbp_minor_per_btc: "5412300",
      tier_id: "standard",
      completion_delay_seconds: 0,
      timing_text: "Instant",
      internal_fee_enabled: true,
      fee_policy_version: "7",
      payment_intent_id: transfer.paymentIntentId,
      nonce: transfer.nonce,
      issued_at: transfer.issuedAt,
      expires_at: transfer.expiresAt,
    });
  });

  it.each([
    [0, false],
    ["0", true],
    ["12", true],
  ])("sends both exemption members when the revision is %j", (revision, exempt) => {
    const native = toNativeTransactionIntent({ ...transfer, feeExemptionRevision: revision, feeExempt: exempt });
    expect(Object.keys(native)).toEqual([...baseKeys, "fee_exemption_revision", "fee_exempt", ...tailKeys]);
    expect(native.fee_exemption_revision).toBe(revision);
    expect(native.fee_exempt).toBe(exempt);
  });

  it("sends neither exemption member when the revision is undefined, whatever feeExempt says", () => {
    const native = toNativeTransactionIntent({ ...transfer, feeExemptionRevision: undefined, feeExempt: true });
    expect("fee_exemption_revision" in native).toBe(false);
    expect("fee_exempt" in native).toBe(false);
  });

  it("drops members it does not know and omits listed members that are undefined", () => {
    const sloppy = { ...transfer, extra: "dropped", timingText: undefined } as unknown as TransferIntent;
    const native = toNativeTransactionIntent(sloppy);
    expect("extra" in native).toBe(false);
    expect("timing_text" in native).toBe(false);
    expect(JSON.stringify(native)).not.toContain("timing_text");
  });

  it("is what signAuthorizedTransaction sends", async () => {
    const fake = installFakeDesktop();
    fake.invoke.mockResolvedValueOnce({ signature: "s" });
    await nativeWallet.signAuthorizedTransaction({ ...transfer, feeExemptionRevision: 0, feeExempt: true }, "b", "c", "a");
    const args = fake.invoke.mock.calls[0]?.[1] as { intent: Record<string, unknown> };
    expect(args.intent.fee_exemption_revision).toBe(0);
    expect(args.intent.fee_exempt).toBe(true);
    expect(args.intent).not.toHaveProperty("feeExemptionRevision");
  });
});

describe("withdrawal intent conversion", () => {
  it("maps all seventeen members in the native order", () => {
    const native = toNativeWithdrawalIntent(withdrawal);
    expect(native).toStrictEqual({
      protocol_version: 1,
      network: "velmorant-signet",
      sender_wallet_id: withdrawal.senderWalletId,
      recipient: withdrawal.recipient,
      amount_sats: "50000",
      fee_bps: 30,
      payment_intent_id: withdrawal.paymentIntentId,
      nonce: withdrawal.nonce,
      issued_at: withdrawal.issuedAt,
      expires_at: withdrawal.expiresAt,
      quote_id: "quote-1",
      tier_id: "standard",
      policy_version: "3",
      service_fee_sats: "150",
      network_fee_sats: "420",
      service_fee_cap_gbp_minor: "500",
      fee_rate_gbp_minor_per_btc: "5412300",
    });
    expect(Object.keys(native)).toEqual([
      "protocol_version", "network", "sender_wallet_id", "recipient", "amount_sats", "fee_bps", "payment_intent_id",
      "nonce", "issued_at", "expires_at", "quote_id", "tier_id", "policy_version", "service_fee_sats",
      "network_fee_sats", "service_fee_cap_gbp_minor", "fee_rate_gbp_minor_per_btc",
    ]);
  });
});
