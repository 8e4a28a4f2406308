// The Send page's screen choice while a payment may be unresolved: the loading card, the pending
// route, the receipts, the status screen or the restricted screen; otherwise the form it wraps.
// The form is never unmounted by this choice: it stays in place, hidden, so what was typed and
// staged survives every screen shown in front of it (a fresh payment resets it explicitly).

import type { ReactNode } from "react";
import { PaymentLoadingCard } from "../screens/loading-card";
import { BroadcastReceiptScreen } from "../screens/broadcast-receipt-screen";
import { PendingRouteCardScreen } from "../screens/pending-route-card";
import { ReceiptScreen } from "../screens/receipt-screen";
import { RestrictedSendScreen } from "../screens/restricted-send-screen";
import { StatusScreen } from "../screens/status-screen";
import { isResumable } from "../route-states";
import { pendingRouteCard } from "./route-receipts";
import { selectScreen } from "./screen-selection";
import { useSendPayment } from "./send-payment-context";
import { isReceiptDone } from "./transfer-receipt";

export interface PendingPaymentGateProps {
  /** The form (and its preview) when nothing unresolved is shown; always mounted, hidden otherwise. */
  children: ReactNode;
  /** The watch-only screen, when the wallet cannot sign. */
  watchOnly?: ReactNode;
  /** Opens the review of an original route (resume). */
  onResumeRoute?: () => void;
  authorizing?: boolean;
}

export function PendingPaymentGate(props: PendingPaymentGateProps) {
  const formShown = selected(useSendPayment(), props) === "form";
  // One fixed tree: the selected screen (or nothing) and the form's slot, never re-keyed.
  return (
    <>
      {formShown ? null : <SelectedScreen {...props} />}
      <div hidden={!formShown} data-testid="send-form-slot">
        {props.children}
      </div>
    </>
  );
}

function selected(p: ReturnType<typeof useSendPayment>, { watchOnly, authorizing = false }: PendingPaymentGateProps) {
  const routeForeground = p.foreground !== null && p.foreground.kind === "balanceRoute" ? p.foreground : null;
  const card = routeForeground === null ? null : pendingRouteCard(p.routeRecord, routeForeground);
  return selectScreen({
    recoveryOnly: p.recoveryOnly,
    hasForegroundPayment: p.foreground !== null,
    hasStatusText: p.statusText !== "",
    hasBroadcastReceipt: p.broadcastReceipt !== null,
    hasCompletedReceipt: p.successReceipt !== null && isReceiptDone(p.successReceipt.status),
    hasSuccessReceipt: p.successReceipt !== null,
    resumeMode: p.resumeMode,
    openedOriginalLoading: false,
    loading: p.loading,
    pendingRouteCard: card !== null,
    watchOnly: watchOnly !== undefined,
    checking: p.checking,
    authorizing,
    submitting: p.submitting,
  });
}

function SelectedScreen(props: PendingPaymentGateProps) {
  const { watchOnly } = props;
  const p = useSendPayment();
  const onResumeRoute = props.onResumeRoute ?? p.requestResume;
  const routeForeground = p.foreground !== null && p.foreground.kind === "balanceRoute" ? p.foreground : null;
  const card = routeForeground === null ? null : pendingRouteCard(p.routeRecord, routeForeground);
  const screen = selected(p, props);
  const another = () => void p.resetForAnother("/send");
  switch (screen) {
    case "loading":
      return <PaymentLoadingCard />;
    case "pendingRoute":
      return (
        <PendingRouteCardScreen
          card={card!}
          statusText={p.statusText}
          recoveryOnly={p.recoveryOnly}
          resumable={p.routeRecord !== null && isResumable(p.routeRecord)}
          checking={p.checking}
          resetting={p.resetting}
          onRefresh={() => void p.checkOriginal()}
          onAnotherPayment={another}
          onReview={onResumeRoute}
          onViewActivity={() => void p.resetForAnother("/activity")}
        />
      );
    case "broadcastReceipt":
      return (
        <BroadcastReceiptScreen
          receipt={p.broadcastReceipt!}
          recoveryOnly={p.recoveryOnly}
          checking={p.checking}
          onCheck={() => void p.checkOriginal()}
          onViewActivity={() => void p.resetForAnother("/activity")}
          onAnotherPayment={another}
        />
      );
    case "restricted":
      return <RestrictedSendScreen />;
    case "watchOnly":
      return <>{watchOnly}</>;
    case "successReceipt":
      return <ReceiptScreen receipt={p.successReceipt!} onAnotherPayment={another} />;
    case "status":
      return (
        <StatusScreen
          statusText={p.statusText}
          foreground={p.foreground}
          routeRecord={p.routeRecord}
          recoveryOnly={p.recoveryOnly}
          checking={p.checking}
          onCheck={() => void p.checkOriginal()}
          onAnotherPayment={another}
          onResume={onResumeRoute}
          onCancelRoute={() => void p.cancelOriginalRoute()}
        />
      );
    default:
      return null;
  }
}
