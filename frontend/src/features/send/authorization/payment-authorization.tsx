// The authorization of one reviewed payment: the vault dialog, the lock monitor and guard around
// it, signing by kind, and the hand-over to the submission of the Send page.

import { useCallback, useEffect, useRef, useState } from "react";
import { isNativeDesktop } from "../../../native-bridge/desktop";
import { txText, useSettingsText, type TxTextKey } from "../../../i18n";
import { vaultPasswordFailureText } from "../../../i18n/password-lockout-text";
import { toast } from "../../../lib/toast-store";
import { nativeWallet } from "../../../native-bridge/native-wallet";
import { getWithSession, postWithSession } from "../pending/payment-service";
import { useSendPayment } from "../pending/send-payment-context";
import { isTxid } from "../pending/payment-identity";
import { figuresReceipt, type ReviewedFigures, type SubmissionOutcome } from "./submit-payment";
import { describeAuthorizationError } from "./dialog-error";
import { startLockMonitor } from "./lock-monitor";
import { factorMembers, type AuthorizationContext, type RouteRecord, type ServerAuthorization, type SignedSend } from "./payment-context";
import { Generation, NormalPaymentGuard } from "./payment-guard";
import { closedPreparationId, isClosedPreparation } from "./closed-preparation";
import { releaseFailedAttempt } from "./failed-attempt";
import { signPayment } from "./sign-payment";
import { readWithDesktopSession } from "../../../session/desktop-session";
import { VaultAuthorizationDialog } from "./vault-authorization-dialog";
import { localizedPaymentMessage } from "../pending/payment-message-texts";

export { PREPARATION_NOT_CLOSED } from "./failed-attempt";

export interface PaymentAuthorizationProps {
  context: AuthorizationContext | null;
  figures: ReviewedFigures;
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** Everything staged for this payment must be dropped (a lock, or the dialog closed unsigned). */
  onDiscard: () => void;
  /** The wallet locked while the screen showed (after the dialog closed and the staged authorization was dropped). */
  onLocked?: () => void;
  /** The signed payment is about to be submitted: from here on it belongs to the Send page's record. */
  onSubmitting?: () => void;
  /** The signed payment went to the submission: its outcome, or null when it ended on the status screen. */
  onSubmitted?: (outcome: SubmissionOutcome | null) => void;
  /** The submission stopped before anything was sent (the staged authorization is already dropped). */
  onSubmissionFailed?: (error: unknown) => void;
  /**
   * A failed try left the dialog open: the same reviewed payment is staged again (a new challenge
   * for the same binding), so that the next try can succeed. Rejects when it cannot be.
   */
  onRestage?: () => Promise<void>;
}

export function PaymentAuthorization({
  context,
  figures,
  open,
  onOpenChange,
  onDiscard,
  onLocked,
  onSubmitting,
  onSubmitted,
  onSubmissionFailed,
  onRestage,
}: PaymentAuthorizationProps) {
  const { locale } = useSettingsText();
  const payment = useSendPayment();
  const text = useCallback((key: TxTextKey) => txText(locale, key), [locale]);
  const mounted = useRef(true);
  const locked = useRef(false);
  const lockGeneration = useRef(payment.lockGeneration);
  lockGeneration.current = Math.max(lockGeneration.current, payment.lockGeneration);
  const signingGeneration = useRef(new Generation()).current;
  const signedAt = useRef(-1);
  const signed = useRef<SignedSend | null>(null);
  /** The figures and the guard of the signed payment, as they were when it was confirmed. */
  const signedWith = useRef<{ figures: ReviewedFigures; guard: NormalPaymentGuard } | null>(null);
  const figuresRef = useRef(figures);
  figuresRef.current = figures;
  const serverAuthorization = useRef<ServerAuthorization | null>(null);
  const [factorEnabled, setFactorEnabled] = useState(false);
  const [ready, setReady] = useState(false);
  const contextRef = useRef(context);
  contextRef.current = context;
  const discardRef = useRef(onDiscard);
  discardRef.current = onDiscard;
  const lockedRef = useRef(onLocked);
  lockedRef.current = onLocked;
  const restageRef = useRef(onRestage);
  restageRef.current = onRestage;
  /** A failed try discarded the staged authorization and no new one is staged yet. */
  const stale = useRef(false);
  const [restaging, setRestaging] = useState(false);

  /** The guard of one attempt: it fails once a lock was seen after the attempt began. */
  const { recoveryOnly, isNormalAccessCurrent } = payment;
  const guardFor = useCallback(
    (generation: number) =>
      new NormalPaymentGuard(
        () =>
          mounted.current &&
          lockGeneration.current === generation &&
          !locked.current &&
          !recoveryOnly &&
          (!isNativeDesktop() || isNormalAccessCurrent()),
      ),
    [recoveryOnly, isNormalAccessCurrent],
  );

  const cancelServerAuthorization = useCallback(() => {
    const record = serverAuthorization.current;
    const session = contextRef.current?.session;
    serverAuthorization.current = null;
    if (record === null || session === undefined) return;
    void postWithSession(session, `/api/bitcoin/send-authorization/${encodeURIComponent(record.authorizationId)}/cancel`, {}).catch(() => {});
  }, []);

  const discard = useCallback(() => {
    signingGeneration.advance();
    signed.current = null;
    signedWith.current = null;
    cancelServerAuthorization();
    discardRef.current();
  }, [cancelServerAuthorization, signingGeneration]);

  useEffect(() => {
    mounted.current = true;
    if (!isNativeDesktop()) return () => void (mounted.current = false);
    const stop = startLockMonitor(
      {
        status: () => nativeWallet.status(),
        onSecurityChange: (handler) => nativeWallet.onSecurityChange(handler),
        setInterval: (handler, ms) => window.setInterval(handler, ms),
        clearInterval: (id) => window.clearInterval(id as number),
      },
      {
        onLock: () => {
          locked.current = true;
          lockGeneration.current += 1;
          payment.registerLock();
          onOpenChange(false);
          discard();
          lockedRef.current?.();
        },
        onUnlocked: () => {
          locked.current = false;
        },
      },
    );
    return () => {
      mounted.current = false;
      stop();
    };
    // the monitor lives as long as the step is shown
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  // The authenticator's state decides whether the dialog asks for a code (asked once per opening
  // and session: a payment staged again for another try keeps the fields as they are).
  const sessionToken = context?.session.accessToken;
  useEffect(() => {
    const session = contextRef.current?.session;
    if (!open || session === undefined) return;
    let current = true;
    setFactorEnabled(false);
    setReady(false);
    getWithSession(session, "/api/auth/totp/status").then(
      (reply) => {
        if (!current) return;
        if (typeof reply.enabled === "boolean") {
          setFactorEnabled(reply.enabled);
          setReady(true);
        }
      },
      () => {},
    );
    return () => {
      current = false;
    };
  }, [open, sessionToken]);

  // a dialog opened for a payment starts with its staged authorization
  useEffect(() => {
    if (open) stale.current = false;
  }, [open]);

  /** Stages the same payment again behind the scenes after a failed try. */
  const restage = useCallback(() => {
    stale.current = true;
    const run = restageRef.current;
    if (run === undefined) return;
    setRestaging(true);
    run().then(
      () => {
        if (mounted.current) stale.current = false;
      },
      () => {
        // the next try says the authorization expired, without asking the native side
      },
    ).finally(() => {
      if (mounted.current) setRestaging(false);
    });
  }, []);

  /** A preparation the service already closed: close it here too, and say so. */
  const closePreparation = useCallback(
    async (error: unknown, current: Extract<AuthorizationContext, { kind: "balanceRoute" }>) => {
      const id = closedPreparationId(error);
      if (id === null) return;
      const staged = current.session;
      const route = await readWithDesktopSession(async (session) => {
        if (session.walletId !== staged.walletId || session.deviceId !== staged.deviceId || session.local.wallet_id !== staged.local.wallet_id) {
          throw new Error("The active wallet changed.");
        }
        return getWithSession(session, `/api/balance-routing/${encodeURIComponent(id)}`);
      });
      if (!isClosedPreparation(route, id, current.binding)) return;
      payment.closeCancelledRoute(route, staged.walletId);
      const message = error instanceof Error && error.message !== "" ? error.message : "Request a fresh preview.";
      toast({ title: "Payment was not prepared", description: message, variant: "destructive" });
    },
    [payment],
  );

  const confirm = useCallback(
    async (password: string, totpCode: string, backupCode: string) => {
      let secret = password;
      if (payment.recoveryOnly) return;
      let createdRoute: RouteRecord | null = null;
      const current = contextRef.current;
      const guard = guardFor(lockGeneration.current);
      const attemptFigures = figuresRef.current;
      let created = false;
      try {
        guard.assert();
        if (current === null || stale.current) throw new Error(text("txAuthorisationExpired"));
        if (!ready) throw new Error(text("txAuthenticatorUnavailable"));
        const session = current.session;
        const native = {
          authorizeSend: guard.wrap(nativeWallet.authorizeSend),
          signAuthorizedTransaction: guard.wrap(nativeWallet.signAuthorizedTransaction),
          signAuthorizedApprovedBitcoin: guard.wrap(nativeWallet.signAuthorizedApprovedBitcoin),
          signAuthorizedCanonicalAuthorization: guard.wrap(nativeWallet.signAuthorizedCanonicalAuthorization),
        };
        const pending = signPayment(current, secret, factorMembers(totpCode, backupCode), {
          native,
          post: guard.wrap((path: string, body: Record<string, unknown>) => postWithSession(session, path, body)),
          onServerAuthorization: (record) => (serverAuthorization.current = record),
          onRouteCreated: (record) => (createdRoute = record),
          routingPrepareFailed: text("txRoutingPrepareFailed"),
          authorisationUnavailable: text("txSignedAuthorisationUnavailable"),
        });
        secret = "";
        signed.current = await pending;
        signedAt.current = signingGeneration.current;
        signedWith.current = { figures: attemptFigures, guard };
      } catch (error) {
        if (current?.kind === "balanceRoute" && current.binding.routeDirection === "PRIVATE_TO_MAINNET") {
          await closePreparation(error, current).catch(() => {});
        }
        if (current !== null) {
          const session = current.session;
          created = createdRoute !== null;
          await releaseFailedAttempt(createdRoute as RouteRecord | null, {
            cancel: (id) => postWithSession(session, `/api/balance-routing/${encodeURIComponent(id)}/cancel`, {}),
            refreshWallet: payment.refreshWallet,
            adopt: (id, statusText) => payment.adoptForeground({ walletId: session.walletId, kind: "balanceRoute", operationId: id }, statusText),
          });
        }
        const wasStale = stale.current;
        discard();
        // another try in the open dialog gets a freshly staged authorization of the same payment,
        // unless the wallet locked, the payment is no longer current, or the attempt made a route
        let holds = true;
        try {
          guard.assert();
        } catch {
          holds = false;
        }
        if (current !== null && holds && !created && !wasStale && contextRef.current === current) restage();
        else stale.current = true;
        throw error;
      } finally {
        secret = "";
      }
    },
    [guardFor, payment, ready, text, discard, signingGeneration, closePreparation, restage],
  );

  /**
   * A submission that stopped before its pending record: a prepared approval the service already
   * reports broadcast still ends on its receipt; anything else is reported.
   */
  const afterFailedSubmission = useCallback(
    async (result: SignedSend, figures: ReviewedFigures, error: unknown) => {
      const message = error instanceof Error ? error.message : "";
      const policyChanged = message.includes("ERR_TRANSFER_POLICY_CHANGED");
      if (result.context.kind === "bitcoinClient") {
        const approvalId = result.context.approval.approvalId;
        try {
          const answer = await getWithSession(result.context.session, `/api/bitcoin/noncustodial/approvals/${encodeURIComponent(approvalId)}`);
          if ((answer.state === "BROADCAST" || answer.state === "CONFIRMED") && answer.approvalId === approvalId && isTxid(answer.txid)) {
            const receipt = figuresReceipt("MAINNET_TO_MAINNET", figures, answer.state, approvalId, answer.txid);
            payment.showReceipt(receipt);
            onSubmitted?.({ kind: "receipt", receipt });
            return;
          }
        } catch {
          // the failure below is what the user sees
        }
      }
      const description = policyChanged
        ? text("txFeePolicyUnavailable")
        : message !== ""
          ? localizedPaymentMessage(locale, message)
          : text("txNotSubmitted");
      toast({ title: text("txSubmissionFailed"), description, variant: "destructive" });
    },
    [payment, onSubmitted, text, locale],
  );

  const authorized = useCallback(() => {
    const result = signed.current;
    const attempt = signedWith.current;
    if (result === null || attempt === null) return;
    const at = signedAt.current;
    // From here the payment is the submission's: a lock meanwhile fails its guard, but cancels
    // nothing of a payment that may already be accepted.
    const record = serverAuthorization.current;
    signed.current = null;
    signedWith.current = null;
    serverAuthorization.current = null;
    onSubmitting?.();
    void payment
      .submit(result, attempt.figures, () => locked.current || signingGeneration.current !== at, () => attempt.guard.assert())
      .then(
        (outcome) => onSubmitted?.(outcome),
        (error: unknown) => {
          // a failure before the pending record: nothing was sent, so the authorization is cancelled
          onSubmissionFailed?.(error);
          serverAuthorization.current = record;
          discard();
          void afterFailedSubmission(result, attempt.figures, error);
        },
      );
  }, [payment, onSubmitting, onSubmitted, onSubmissionFailed, discard, signingGeneration, afterFailedSubmission]);

  const openChange = useCallback(
    (next: boolean) => {
      onOpenChange(next);
      if (!next && signed.current === null) discard();
    },
    [onOpenChange, discard],
  );

  return (
    <VaultAuthorizationDialog
      open={open}
      onOpenChange={openChange}
      onConfirm={confirm}
      onAuthorized={authorized}
      title={text("txConfirmTransfer")}
      description={context?.kind === "private" ? text("txPrivateVaultPassword") : text("txVaultPassword")}
      factorDescription={text("txAuthenticatorEnabledDescription")}
      factorLabel={text("txAuthenticatorFactorLabel")}
      totpPlaceholder={text("txTotpPlaceholder")}
      backupCodePlaceholder={text("txBackupCodePlaceholder")}
      unavailableMessage={text("txAuthenticatorUnavailable")}
      describeError={(error) => vaultPasswordFailureText(locale, error) ?? describeAuthorizationError(error, text)}
      factorEnabled={factorEnabled}
      authorizationReady={ready}
      preparing={restaging}
      kind={context?.kind}
    />
  );
}
