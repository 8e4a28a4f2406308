import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeService } from "../../testing/fake-service";
import type { PreparedApproval } from "./authorization-context";
import { SendStaging } from "./send-staging";

afterEach(() => vi.unstubAllGlobals());

const approval = { approval: { approvalId: "a/1", envelope: { payloadBase64: "", signatureBase64: "" }, psbt: "" } } as unknown as PreparedApproval;
const answer = { challengeId: "c 1", binding: {}, bindingHash: "h" };

describe("discarding what the send screen staged", () => {
  it("cancels the authorization by its id (else the challenge) and the approval with its own token", async () => {
    const service = installFakeService();
    service.on("POST /api/bitcoin/send-authorization/auth-1/cancel", { status: 500, body: { error: "down" } });
    service.on("POST /api/bitcoin/noncustodial/approvals/a%2F1/cancel", { body: {} });
    const staging = new SendStaging();
    staging.preparedApproval = approval;
    staging.approvalToken = "approval-token";
    staging.bindingAnswer = answer;
    staging.authorizationRecord = { authorizationId: "auth-1", token: "record-token" };
    const generation = staging.signingGeneration;
    await staging.discardEverything();
    expect(service.calls.map((call) => [call.path, call.headers.get("authorization"), call.body])).toEqual([
      ["/api/bitcoin/send-authorization/auth-1/cancel", "Bearer record-token", {}],
      ["/api/bitcoin/noncustodial/approvals/a%2F1/cancel", "Bearer approval-token", {}],
    ]);
    expect([staging.preparedApproval, staging.bindingAnswer, staging.authorizationRecord, staging.context]).toEqual([undefined, undefined, undefined, undefined]);
    expect(staging.signingGeneration).toBe(generation + 1);
  });

  it("cancels a staged challenge with the context's session token and keeps the prepared approval", async () => {
    const service = installFakeService();
    const staging = new SendStaging();
    staging.preparedApproval = approval;
    staging.bindingAnswer = answer;
    staging.context = { kind: "private", session: { accessToken: "session-token" } } as never;
    await staging.discardStagedAuthorization();
    expect(service.calls.map((call) => [call.path, call.headers.get("authorization")])).toEqual([
      ["/api/bitcoin/send-authorization/c%201/cancel", "Bearer session-token"],
    ]);
    expect(staging.preparedApproval).toBe(approval);
    await staging.discardStagedAuthorization();
    expect(service.calls).toHaveLength(1);
  });
});
