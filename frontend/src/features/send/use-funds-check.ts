// The live funds and fees check: cleared, waiting, left to the preview, or a route quote asked
// 450 ms after the last change and verified. It reruns every 30 s in compose mode (showing
// "checking" meanwhile) and at once on retry; a result for inputs that have since changed is dropped.

import { useCallback, useEffect, useRef, useState } from "react";
import { ApiRuntimeError } from "../../api/api-runtime";
import type { Locale } from "../../i18n";
import { getDesktopSession } from "../../session/desktop-session";
import { btcTextToSats } from "./amounts";
import { fundsCheckFailureMessage } from "./funds-check-error";
import { localizedFundsMessage } from "./funds-check-texts";
import { FUNDS_CHECK_DEBOUNCE_MS, FUNDS_CHECK_TICK_MS, fundsCheckPlan, type FundsCheckInputs, type FundsCheckState } from "./funds-check-plan";
import { fundsNoticeKind, type FundsNoticeKind } from "./funds-notice-kind";
import { verifyRouteQuote } from "./quote-verification";
import { requestRouteQuote } from "./send-service";

export interface FundsCheck {
  fingerprint: string;
  state: FundsCheckState;
  quote?: Readonly<Record<string, unknown>>;
  message?: string;
  fundsNoticeKind?: FundsNoticeKind;
}

export const SESSION_NEEDS_VERIFICATION = "Wallet authentication needs verification.";

export interface FundsCheckOptions extends FundsCheckInputs {
  fingerprint: string;
  tierId: string | undefined;
  locale: Locale;
  /** The tick runs in compose mode only. */
  composing: boolean;
  /**
   * When the last key was typed into the recipient or amount (a `Date.now()` time), if known: the
   * fields hand their text over only once the typing pauses, and the wait for the inputs to settle
   * counts from that key rather than from the hand-over.
   */
  typedAt?: () => number | undefined;
}

/** A funds check as it stands, a way to set it from the preview, the retry, and what the check does for the inputs now. */
export function useFundsCheck(options: FundsCheckOptions) {
  const [check, setCheck] = useState<FundsCheck | undefined>(undefined);
  const [retries, setRetries] = useState(0);
  const [ticks, setTicks] = useState(0);
  const retryPending = useRef(false);
  const plan = fundsCheckPlan(options);
  const latest = useRef(options);
  latest.current = options;
  const { fingerprint, walletId, recipient, amount, tierId, composing } = options;
  /** The fingerprint the last run was for: a run for new inputs may count its wait from the last key. */
  const ranFor = useRef<string | undefined>(undefined);

  useEffect(() => {
    if (plan === "clear") {
      setCheck(undefined);
      return;
    }
    if (plan === "wait") {
      setCheck({ fingerprint, state: "checking" });
      return;
    }
    if (plan === "client-check") {
      setCheck({ fingerprint, state: "client-check" });
      return;
    }
    // every run, the 30 s rerun included, shows "checking" until its answer: a passed line stays
    // only while it is current
    setCheck({ fingerprint, state: "checking" });
    // a retry asks at once; every other change waits for the inputs to settle (new inputs: since
    // their last key, when that is known)
    const newInputs = ranFor.current !== fingerprint;
    ranFor.current = fingerprint;
    const typedAt = newInputs ? latest.current.typedAt?.() : undefined;
    // a key longer ago than the whole wait was not what changed the inputs
    const sinceKey = typedAt === undefined ? FUNDS_CHECK_DEBOUNCE_MS : Math.max(0, Date.now() - typedAt);
    const wait = sinceKey < FUNDS_CHECK_DEBOUNCE_MS ? FUNDS_CHECK_DEBOUNCE_MS - sinceKey : FUNDS_CHECK_DEBOUNCE_MS;
    const delay = retryPending.current ? 0 : wait;
    retryPending.current = false;
    let cancelled = false;
    const controller = new AbortController();
    const timer = window.setTimeout(async () => {
      let next: FundsCheck;
      try {
        const session = await getDesktopSession();
        if (session.walletId !== walletId || !session.mfaComplete) {
          throw new ApiRuntimeError("AUTHENTICATION_FAILED", SESSION_NEEDS_VERIFICATION, {
            endpoint: "/balance-routing/preview",
            payload: { code: "SESSION_INVALID" },
          });
        }
        const quote = await requestRouteQuote(
          session.accessToken,
          { destination: recipient.trim(), amountSats: btcTextToSats(amount).toString(), tierId: tierId ?? "" },
          controller.signal,
        );
        const verdict = verifyRouteQuote(quote);
        // the notice kind reads the English reason; the line shows it in the reader's language
        next = verdict.ok
          ? { fingerprint, state: "ready", quote: Object.freeze({ ...quote }) }
          : {
              fingerprint,
              state: "blocked",
              message: localizedFundsMessage(latest.current.locale, verdict.reason),
              fundsNoticeKind: fundsNoticeKind(new Error(verdict.reason)),
            };
      } catch (error) {
        next = {
          fingerprint,
          state: "blocked",
          message: fundsCheckFailureMessage(error, latest.current.locale),
          fundsNoticeKind: fundsNoticeKind(error),
        };
      }
      if (!cancelled && latest.current.fingerprint === fingerprint) setCheck(next);
    }, delay);
    return () => {
      cancelled = true;
      window.clearTimeout(timer);
      controller.abort();
    };
    // the check reruns when any input of the plan, the retry counter or the tick changes
  }, [plan, fingerprint, walletId, recipient, amount, tierId, retries, ticks, options.privateBalanceSats, options.type]);

  useEffect(() => {
    if (!composing) return;
    const timer = window.setInterval(() => setTicks((n) => n + 1), FUNDS_CHECK_TICK_MS);
    return () => window.clearInterval(timer);
  }, [composing]);

  const retry = useCallback(() => {
    retryPending.current = true;
    setCheck((previous) => (previous === undefined ? previous : { fingerprint: previous.fingerprint, state: "checking" }));
    setRetries((n) => n + 1);
  }, []);

  return { check, setCheck, retry, plan };
}
