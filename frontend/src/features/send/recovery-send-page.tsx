// The Send page in recovery-only mode (the access gate's options panel): no new payment, only the
// check of one still unresolved.

import { PendingPaymentGate } from "./pending/pending-payment-gate";
import { SendPaymentProvider } from "./pending/send-payment-context";

const never = () => false;

export function RecoverySendPage() {
  return (
    <section data-screen="send-recovery" className="flex flex-col gap-4">
      <SendPaymentProvider recoveryOnly isNormalAccessCurrent={never}>
        <PendingPaymentGate>{null}</PendingPaymentGate>
      </SendPaymentProvider>
    </section>
  );
}
