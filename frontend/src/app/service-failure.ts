// Reading a failed service call: the security hold, the failure's text and the code of the
// service's error reply. Works on the shape of the request runtime's error record.

interface ServiceErrorShape {
  name: string;
  message: string;
  code?: unknown;
  details?: { status?: unknown; payload?: unknown };
}

function asServiceError(error: unknown): ServiceErrorShape | undefined {
  if (!(error instanceof Error) || error.name !== "ApiRuntimeError") return undefined;
  return error as ServiceErrorShape;
}

/** The `code` of the service's error reply, when it is a text. */
export function servicePayloadCode(error: unknown): string | undefined {
  const payload = asServiceError(error)?.details?.payload;
  if (payload === null || typeof payload !== "object") return undefined;
  const code = (payload as { code?: unknown }).code;
  return typeof code === "string" ? code : undefined;
}

/** A service refusal with HTTP 423 and the code "WALLET_SECURITY_HOLD". */
export function isWalletSecurityHold(error: unknown): boolean {
  const failure = asServiceError(error);
  if (failure === undefined || failure.details?.status !== 423) return false;
  const code = typeof failure.code === "string" ? failure.code : servicePayloadCode(error);
  return code === "WALLET_SECURITY_HOLD";
}

/** The message of an error, else the value as text. */
export function describeFailure(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
