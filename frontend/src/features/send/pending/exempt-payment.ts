// The one private payment whose "not_found" counts as closed, a setting of the build. Absent by
// default: then "not_found" never closes a private payment.

import { isUuid } from "./payment-identity";

export function exemptPaymentId(): string | null {
  const value: unknown = import.meta.env.VITE_VELMORANT_EXEMPT_PAYMENT_ID;
  return isUuid(value) ? value.toLowerCase() : null;
}
