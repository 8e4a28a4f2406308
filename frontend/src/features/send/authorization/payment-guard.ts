// Fails every guarded step of a payment once the wallet locked, the screen went away, the
// session changed or normal access lapsed since the screen was drawn.

export const NORMAL_PAYMENTS_UNAVAILABLE = "Normal payments are unavailable. Verify the current wallet's server-approved access again.";

export class NormalPaymentGuard {
  constructor(private readonly allowed: () => boolean) {}

  assert(): void {
    if (!this.allowed()) throw new Error(NORMAL_PAYMENTS_UNAVAILABLE);
  }

  /** The function, asserting before the call and again once its result arrived. */
  wrap<A extends unknown[], R>(fn: (...args: A) => Promise<R>): (...args: A) => Promise<R> {
    return async (...args: A) => {
      this.assert();
      const result = await fn(...args);
      this.assert();
      return result;
    };
  }
}

/** A counter that discarding staged work raises; work remembers it and fails when it moved. */
export class Generation {
  private value = 0;

  get current(): number {
    return this.value;
  }

  advance(): number {
    this.value += 1;
    return this.value;
  }
}
