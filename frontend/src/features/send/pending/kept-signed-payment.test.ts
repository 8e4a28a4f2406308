import { describe, expect, it } from "vitest";
import type { DesktopSession } from "../../../session/desktop-session";
import type { SignedSend } from "../authorization/payment-context";
import type { ReviewedFigures } from "../authorization/submit-payment";
import { forgetSignedPayment, keepSignedPayment, keptSignedPayment, withSession } from "./kept-signed-payment";

const W = "0b8f5c1e-4c1a-4b7e-9f0e-6d2a1c3b4e5f";
const ID = "11111111-2222-4333-8444-555555555555";
const session = (token: string, deviceId = "d-1") => ({ walletId: W, deviceId, accessToken: token, mfaComplete: true, local: {} }) as unknown as DesktopSession;
const payment = () => ({
  signed: { context: { kind: "private", session: session("old") }, signature: "sig", authorization: "token" } as unknown as SignedSend,
  figures: {} as ReviewedFigures,
});

describe("the signed payment kept for a pending record", () => {
  it("answers only for the very payment it was kept for, until it is forgotten or replaced", () => {
    const kept = payment();
    keepSignedPayment({ walletId: W, kind: "private", operationId: ID }, kept);
    expect(keptSignedPayment({ walletId: W, kind: "private", operationId: ID })).toBe(kept);
    expect(keptSignedPayment({ walletId: W, kind: "bitcoinClient", operationId: ID })).toBeNull();
    expect(keptSignedPayment({ walletId: W, kind: "private", operationId: "66666666-7777-4888-9999-000000000000" })).toBeNull();
    keepSignedPayment({ walletId: W, kind: "private", operationId: "66666666-7777-4888-9999-000000000000" }, payment());
    expect(keptSignedPayment({ walletId: W, kind: "private", operationId: ID })).toBeNull();
    forgetSignedPayment(W);
    expect(keptSignedPayment({ walletId: W, kind: "private", operationId: "66666666-7777-4888-9999-000000000000" })).toBeNull();
  });

  it("is sent again with the wallet's current session, never another wallet's or device's", () => {
    const kept = payment();
    const again = withSession(kept, session("new"));
    expect(again.signed.context.session.accessToken).toBe("new");
    expect(again.signed).toMatchObject({ signature: "sig", authorization: "token" });
    expect(kept.signed.context.session.accessToken).toBe("old");
    expect(() => withSession(kept, session("new", "d-2"))).toThrow("Wallet authorization changed.");
  });
});
