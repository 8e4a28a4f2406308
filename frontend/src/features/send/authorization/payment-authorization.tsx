// The authorization of one reviewed payment: the vault dialog, the lock monitor and guard around
// it, signing by kind, and the hand-over to the submission of the Send page.

import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { isNativeDesktop } from "../../../desktop";
import { txText, useSettingsText, type TxTextKey } from "../../../i18n";
import { toast } from "../../../lib/toast-store";
import { nativeWallet } from "../../../native-wallet";
import { routeIdentity } from "../original-route-binding";
import { getWithSession, postWithSession } from "../pending/payment-service";
import { useSendPayment } from "../pending/send-payment-context";
import type { ReviewedFigures, SubmissionOutcome } from "./submit-payment";
import { describeAuthorizationError } from "./dialog-error";
import { startLockMonitor } from "./lock-monitor";
import { factorMembers, type AuthorizationContext, type RouteRecord, type ServerAuthorization, type SignedSend } from "./payment-context";
import { Generation, NormalPaymentGuard } from "./payment-guard";
import { closedPreparationId, isClosedPreparation } from "./closed-preparation";
import { signPayment } from "./sign-payment";
import { readWithDesktopSession } from "../../../session/desktop-session";
import { VaultAuthorizationDialog } from "./vault-authorization-dialog";

export const PREPARATION_NOT_CLOSED = "The original preparation could not yet be closed. Check that operation before sending again.";

export interface PaymentAuthorizationProps {
  context: AuthorizationContext | null;
  figures: ReviewedFigures;
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** Everything staged for this payment must be dropped (a lock, or the dialog closed unsigned). */
  onDiscard: () => void;
  onSubmitted?: (outcome: SubmissionOutcome | null) => void;
}

export function PaymentAuthorization({ context, figures, open, onOpenChange, onDiscard, onSubmitted }: PaymentAuthorizationProps) {
  const { locale } = useSettingsText();
  const payment = useSendPayment();
  const text = useCallback((key: TxTextKey) => txText(locale, key), [locale]);
  const mounted = useRef(true);
  const locked = useRef(false);
  const drawnLockGeneration = useRef(payment.lockGeneration);
  const lockGeneration = useRef(payment.lockGeneration);
  lockGeneration.current = payment.lockGeneration;
  const signingGeneration = useRef(new Generation()).current;
  const signedAt = useRef(-1);
  const signed = useRef<SignedSend | null>(null);
  const serverAuthorization = useRef<ServerAuthorization | null>(null);
  const [factorEnabled, setFactorEnabled] = useState(false);
  const [ready, setReady] = useState(false);
  const contextRef = useRef(context);
  contextRef.current = context;
  const discardRef = useRef(onDiscard);
  discardRef.current = onDiscard;

  const guard = useMemo(
    () =>
      new NormalPaymentGuard(
        () =>
          mounted.current &&
          lockGeneration.current === drawnLockGeneration.current &&
          !locked.current &&
          !payment.recoveryOnly &&
          (!isNativeDesktop() || payment.isNormalAccessCurrent()),
      ),
    [payment.recoveryOnly, payment.isNormalAccessCurrent],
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
          payment.registerLock();
          onOpenChange(false);
          discard();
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

  // The authenticator's state decides whether the dialog asks for a code.
  useEffect(() => {
    if (!open || context === null) return;
    let current = true;
    setFactorEnabled(false);
    setReady(false);
    getWithSession(context.session, "/api/auth/totp/status").then(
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
  }, [open, context]);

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
      try {
        guard.assert();
        if (current === null) throw new Error(text("txAuthorisationExpired"));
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
      } catch (error) {
        if (current?.kind === "balanceRoute" && current.binding.routeDirection === "PRIVATE_TO_MAINNET") {
          await closePreparation(error, current).catch(() => {});
        }
        const route = createdRoute as RouteRecord | null;
        const id = route === null ? undefined : routeIdentity(route);
        if (current !== null && id !== undefined) {
          try {
            await postWithSession(current.session, `/api/balance-routing/${encodeURIComponent(id)}/cancel`, {});
          } catch {
            payment.adoptForeground({ walletId: current.session.walletId, kind: "balanceRoute", operationId: id }, PREPARATION_NOT_CLOSED);
          }
        }
        discard();
        throw error;
      } finally {
        secret = "";
      }
    },
    [guard, payment, ready, text, discard, signingGeneration, closePreparation],
  );

  const authorized = useCallback(() => {
    const result = signed.current;
    if (result === null) return;
    const at = signedAt.current;
    void payment
      .submit(result, figures, () => locked.current || signingGeneration.current !== at, () => guard.assert())
      .then(
        (outcome) => {
          signed.current = null;
          serverAuthorization.current = null;
          onSubmitted?.(outcome);
        },
        (error: unknown) => {
          // a failure before the pending record: nothing was sent; the staged payment is dropped
          discard();
          const message = error instanceof Error && error.message !== "" ? error.message : text("txNotSubmitted");
          toast({ title: text("txSubmissionFailed"), description: message, variant: "destructive" });
          onSubmitted?.(null);
        },
      );
  }, [payment, figures, guard, onSubmitted, discard, signingGeneration, text]);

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
      describeError={(error) => describeAuthorizationError(error, text)}
      factorEnabled={factorEnabled}
      authorizationReady={ready}
    />
  );
}
