// The payload inside a prepared approval's envelope, decoded and checked strictly before anything
// of it is shown. Amounts here are JSON numbers, so each must be a safe integer.

export type ApprovalNetwork = "regtest" | "signet" | "mainnet";

export interface ApprovalOutput {
  role: string;
  address: string;
  amountSats: number;
}

export interface ApprovalPayload {
  approvalId: string;
  walletId: string;
  network: ApprovalNetwork;
  expiresAt: number;
  outputs: ApprovalOutput[];
  /** Absent or null: no change. */
  change?: ({ amountSats: number } & Record<string, unknown>) | null;
  minerFeeSats: number;
  serviceFeeSats: number;
  totalDebitSats: number;
  maximum?: unknown;
  policyVersion: unknown;
  tierId?: string;
}

/** Why a payload is refused: the page turns each into its text. */
export type ApprovalRefusal = "unreadable" | "invalid" | "identity" | "service-fee" | "transfer";

export const MAINNET_SERVICE_FEE_TEXT =
  "Mainnet-only payments cannot include a Velmorant Private service fee. Request a fresh quote from the updated server.";

export class ApprovalPayloadError extends Error {
  override readonly name = "ApprovalPayloadError";
  constructor(readonly refusal: ApprovalRefusal) {
    super(`approval payload refused: ${refusal}`);
  }
}

/** Standard base64, then UTF-8 JSON; throws "unreadable" otherwise. */
export function decodeApprovalPayload(payloadBase64: unknown): unknown {
  try {
    if (typeof payloadBase64 !== "string" || !/^[A-Za-z0-9+/]*={0,2}$/.test(payloadBase64) || payloadBase64.length % 4 !== 0) {
      throw new Error("not base64");
    }
    const bytes = Uint8Array.from(atob(payloadBase64), (char) => char.charCodeAt(0));
    return JSON.parse(new TextDecoder("utf-8", { fatal: true }).decode(bytes)) as unknown;
  } catch {
    throw new ApprovalPayloadError("unreadable");
  }
}

const isSafe = (value: unknown): value is number => typeof value === "number" && Number.isSafeInteger(value);
const isRecord = (value: unknown): value is Record<string, unknown> =>
  value !== null && typeof value === "object" && !Array.isArray(value);

export interface ApprovalRequest {
  approvalId: string;
  /** The configured network. */
  network: string;
  /** The session's service wallet id. */
  walletId: string;
  /** The canonical recipient requested. */
  recipient: string;
  /** The requested amount, or undefined in maximum mode. */
  amountSats?: bigint;
  maximum?: boolean;
}

function recipientOutput(outputs: readonly ApprovalOutput[]): ApprovalOutput {
  return outputs.find((output) => output.role === "recipient")!;
}

/** Checks a decoded payload against what was requested; throws `ApprovalPayloadError` with the refusal. */
export function checkApprovalPayload(payload: unknown, request: ApprovalRequest): ApprovalPayload {
  if (!isRecord(payload) || !Array.isArray(payload.outputs)) throw new ApprovalPayloadError("invalid");
  const outputs: unknown[] = payload.outputs;
  const roles = outputs.map((output) => (isRecord(output) ? output.role : undefined));
  const wellFormed =
    payload.approvalId === request.approvalId &&
    (payload.network === "regtest" || payload.network === "signet" || payload.network === "mainnet") &&
    isSafe(payload.expiresAt) &&
    isSafe(payload.minerFeeSats) &&
    payload.minerFeeSats >= 0 &&
    isSafe(payload.serviceFeeSats) &&
    payload.serviceFeeSats >= 0 &&
    isSafe(payload.totalDebitSats) &&
    payload.totalDebitSats > 0 &&
    roles.filter((role) => role === "recipient").length === 1 &&
    roles.filter((role) => role === "service_fee").length <= 1 &&
    outputs.every((output) => isRecord(output) && isSafe(output.amountSats) && output.amountSats > 0) &&
    (payload.change === undefined || payload.change === null || (isRecord(payload.change) && isSafe(payload.change.amountSats) && payload.change.amountSats > 0));
  if (!wellFormed) throw new ApprovalPayloadError("invalid");
  const checked = payload as unknown as ApprovalPayload;
  if (checked.network !== request.network || checked.walletId !== request.walletId) throw new ApprovalPayloadError("identity");
  if (checked.serviceFeeSats !== 0 || roles.includes("service_fee")) throw new ApprovalPayloadError("service-fee");
  const recipient = recipientOutput(checked.outputs);
  const transferHolds =
    recipient.address === request.recipient &&
    (request.amountSats === undefined || BigInt(recipient.amountSats) === request.amountSats) &&
    (request.maximum !== true || (typeof checked.maximum === "number" && checked.maximum > 0)) &&
    checked.totalDebitSats === recipient.amountSats + checked.serviceFeeSats + checked.minerFeeSats;
  if (!transferHolds) throw new ApprovalPayloadError("transfer");
  return checked;
}

/** The recipient output of a checked payload. */
export function approvalRecipient(payload: ApprovalPayload): ApprovalOutput {
  return recipientOutput(payload.outputs);
}
