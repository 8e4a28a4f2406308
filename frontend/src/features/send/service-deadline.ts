// The payment screens' service calls end after the page's request time-out, like every call of
// the generated client: a service that stops answering gives the unreachable-service error after
// 15 s, never an endless spinner. A caller's own signal still ends the call sooner.

export const SERVICE_REQUEST_TIMEOUT_MS = 15_000;

/**
 * Runs `request` with a signal that aborts when the caller's signal does or when the time-out
 * passes (a "TimeoutError"); the timer and the listener go when the request settles.
 */
export async function withDeadline<T>(
  request: (signal: AbortSignal) => Promise<T>,
  caller?: AbortSignal,
  timeoutMs: number = SERVICE_REQUEST_TIMEOUT_MS,
): Promise<T> {
  const controller = new AbortController();
  const forward = () => controller.abort(caller?.reason);
  if (caller?.aborted === true) forward();
  else caller?.addEventListener("abort", forward, { once: true });
  const timer = setTimeout(() => controller.abort(new DOMException("The request timed out", "TimeoutError")), timeoutMs);
  try {
    return await request(controller.signal);
  } finally {
    clearTimeout(timer);
    caller?.removeEventListener("abort", forward);
  }
}
