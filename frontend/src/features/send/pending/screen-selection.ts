// Which screen the Send page draws while a payment may be unresolved.

export type SendMode = "receipt" | "status" | "unavailable" | "normal";

export type SendScreen =
  | "loading"
  | "pendingRoute"
  | "broadcastReceipt"
  | "restricted"
  | "watchOnly"
  | "successReceipt"
  | "status"
  | "form";

export interface ScreenFacts {
  recoveryOnly: boolean;
  hasForegroundPayment: boolean;
  hasStatusText: boolean;
  hasBroadcastReceipt: boolean;
  /** A success receipt of a completed payment. */
  hasCompletedReceipt: boolean;
  hasSuccessReceipt: boolean;
  resumeMode: boolean;
  /** An opened client-signed original still waiting for its first check. */
  openedOriginalLoading: boolean;
  /** The first check of a pending payment, or a submission (the loading card's time included). */
  loading: boolean;
  pendingRouteCard: boolean;
  watchOnly: boolean;
  checking: boolean;
  authorizing: boolean;
  submitting: boolean;
}

export function sendMode(f: Pick<ScreenFacts, "recoveryOnly" | "hasForegroundPayment" | "hasStatusText" | "hasBroadcastReceipt" | "hasCompletedReceipt" | "resumeMode">): SendMode {
  const receipt = f.hasBroadcastReceipt || f.hasCompletedReceipt;
  const status = f.hasForegroundPayment || f.hasStatusText;
  if (f.recoveryOnly) return receipt ? "receipt" : status ? "status" : "unavailable";
  if (receipt && !f.resumeMode) return "receipt";
  if (status && !f.resumeMode) return "status";
  return "normal";
}

export function selectScreen(f: ScreenFacts): SendScreen {
  if (f.openedOriginalLoading) return "loading";
  if (f.loading) return "loading";
  if (f.pendingRouteCard && !f.resumeMode) return "pendingRoute";
  const mode = sendMode(f);
  if (f.hasBroadcastReceipt && mode === "receipt") return "broadcastReceipt";
  if (mode === "unavailable") return "restricted";
  if (f.watchOnly) return "watchOnly";
  if (f.hasSuccessReceipt) return "successReceipt";
  if (mode === "status") return f.checking || f.authorizing || f.submitting ? "loading" : "status";
  return "form";
}
