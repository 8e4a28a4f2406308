// The send screen's state: the compose form and what stands beside it (funding source, entry
// currency, maximum mode, compose revision), the fee policy, the live funds check and its notice,
// the preview and what it staged, and the hand-over to the authorization dialog. The screen stays
// mounted while the Send page shows a payment's loading card, receipt or status in front of it;
// a fresh payment (after a receipt, a closed original or a reset) resets it in place.

import { zodResolver } from "@hookform/resolvers/zod";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { memo, useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useController, useForm } from "react-hook-form";
import { ApiRuntimeError } from "../../api/api-runtime";
import { bitcoinBalanceQueryOptions, getBitcoinBalance } from "../../api/bitcoin-balance";
import { useGetBitcoinFiatRates } from "../../api/bitcoin-fiat-rates";
import { getGetBitcoinOperationalStatusQueryKey, type BitcoinOperationalStatus } from "../../api/bitcoin-status";
import { useWalletPreferences } from "../../api/effective-preferences";
import { walletSummaryQueryOptions } from "../../api/wallet-summary";
import { isNativeDesktop } from "../../native-bridge/desktop";
import { txText, useLocale } from "../../i18n";
import { isBitcoinNetwork, validateBitcoinDestination } from "../../lib/bitcoin-address";
import { isPrivateAddress } from "../../lib/private-address";
import { toast } from "../../lib/toast-store";
import { getDesktopSession, readWithDesktopSession } from "../../session/desktop-session";
import { BTC_AMOUNT_PATTERN, MAX_SATS, amountProblem, btcTextToSats, isSatsText, satsToBtcText, satsToBtcWithUnit } from "./amounts";
import { amountLine, rateFor } from "./amount-line";
import { currencyMinorDigits, fiatMinorToSats, fiatMinorToText, formatFiat, satsToFiatMinor } from "../../lib/fiat-value";
import type { AuthorizationContext, AuthorizationHandoff, TransactionIntent } from "./authorization-context";
import { AuthorizationStep } from "./authorization-step";
import { sameBindingButExpiry } from "./authorization/same-binding";
import { runAuthorization } from "./authorize-flow";
import { clientSigningAvailable, externalSendingPossible, networkNaming } from "./bitcoin-capability";
import { ComposeForm } from "./compose-form";
import { Card, CardContent } from "../../ui/card";
import { Spinner } from "../../ui/spinner";
import { composeFingerprint, type ExternalFundingSource, type TransferType } from "./compose-fingerprint";
import { COMPOSE_DEFAULTS, composeSchema, type ComposeValues } from "./compose-schema";
import type { ContactPickerSlot } from "./contact-picker-slot";
import { offeredTiers, selectedTier, tierIdOf } from "./fee-tiers";
import { fundsCheckErrorText } from "./funds-check-error";
import { localizedPaymentMessage } from "./pending/payment-message-texts";
import { localizedFundsMessage } from "./funds-check-texts";
import { submitEnabled } from "./funds-check-plan";
import { FundsNoticeDialog, type FundsNotice } from "./funds-notice-dialog";
import { fundsNoticeKind } from "./funds-notice-kind";
import { answerPress, type HeldPress } from "./held-press";
import { convertGbpMinor } from "./fiat-conversion";
import { localeSeparators, parseFiatText } from "./fiat-parse";
import { ReviewedPayment } from "./payment-ids";
import { RecentApprovalsPanel } from "./panels/recent-approvals-panel";
import {
  INVALID_BITCOIN_RECIPIENT,
  INVALID_PRIVATE_RECIPIENT,
  RecipientFieldError,
  RevisionMovedError,
  runMaximum,
  runPreview,
  type PreviewDeps,
  type PreviewOutcome,
} from "./preview-flow";
import { SendStaging } from "./send-staging";
import { keepSendDraft, sendDraftFor } from "../../lib/send-draft";
import { fetchBitcoinStatus } from "./send-service";
import { useSendPayment } from "./pending/send-payment-context";
import type { SubmissionOutcome } from "./authorization/submit-payment";
import { TransferPreviewScreen } from "./transfer-preview-screen";
import { useFeePolicy } from "./use-fee-policy";
import { useFundsCheck } from "./use-funds-check";
import { resumeContext, reviewedRouteOfOriginal, REVIEW_AGAIN } from "./original-route-resume";
import { stagedRouteContext, useOriginalRouteResume } from "./use-original-route-resume";
import { SendHeading } from "./send-heading";

export const PAYMENT_GUARD_TEXT = "Wallet access changed. Review the payment again.";

const RECIPIENT_CODES = new Set([
  "INVALID_VELMORANT_RECIPIENT",
  "VELMORANT_RECIPIENT_UNAVAILABLE",
  "INVALID_BITCOIN_DESTINATION",
  "BITCOIN_DESTINATION_VALIDATION_UNAVAILABLE",
]);

export interface SendScreenProps {
  /** The service wallet id of the fully authenticated session, or null. */
  walletId: string | null;
  recoveryOnly: boolean;
  isNormalAccessCurrent: () => boolean;
  contactPicker: ContactPickerSlot | undefined;
}

const BITCOIN_NETWORKS = ["mainnet", "signet", "regtest"] as const;

/** The approvals list depends on the wallet alone: typing into the form does not draw it again. */
const ApprovalsPanel = memo(RecentApprovalsPanel);

/** The screen's place while the Bitcoin status has not answered yet: heading, and a card waiting. */
function ComposeHold() {
  const { t } = useLocale();
  return (
    <section data-screen="send" data-variant="loading" aria-labelledby="send-title" aria-busy="true" className="flex flex-col gap-6">
      <SendHeading />
      <Card>
        <CardContent className="flex min-h-48 items-center justify-center">
          <Spinner label={t("loading")} className="size-6 text-muted-foreground" />
        </CardContent>
      </Card>
    </section>
  );
}

function recipientValid(type: TransferType, recipient: string, network: string | undefined): boolean {
  const trimmed = recipient.trim();
  if (type === "private") return isPrivateAddress(trimmed);
  if (network === undefined || !isBitcoinNetwork(network)) return false;
  try {
    validateBitcoinDestination(trimmed, network);
    return true;
  } catch {
    return false;
  }
}

export function SendScreen({ walletId, recoveryOnly, isNormalAccessCurrent, contactPicker }: SendScreenProps) {
  const { locale } = useLocale();
  const queryClient = useQueryClient();
  const inDesktop = isNativeDesktop();
  // a screen made anew (a new service session, a check of wallet access) starts from what was typed
  const [draft] = useState(() => sendDraftFor(walletId));
  const form = useForm<ComposeValues>({
    resolver: zodResolver(composeSchema),
    defaultValues:
      draft === undefined
        ? COMPOSE_DEFAULTS
        : { transferType: draft.transferType, recipient: draft.recipient, amount: draft.amount, feeTierId: draft.feeTierId },
    mode: "onSubmit",
  });
  /** Texts typed into the recipient or amount that the form has not heard yet (the typing has not paused). */
  const typedAhead = useRef<Partial<Record<"recipient" | "amount", string>>>({});
  /** Sets a form value; a text typed ahead into its field is replaced by it. */
  const setFormValue: typeof form.setValue = (name, value, options) => {
    if (name === "recipient") delete typedAhead.current.recipient;
    if (name === "amount") delete typedAhead.current.amount;
    form.setValue(name, value, options);
  };
  const typeField = useController({ control: form.control, name: "transferType" }).field;
  const amountField = useController({ control: form.control, name: "amount" }).field;
  const recipientField = useController({ control: form.control, name: "recipient" }).field;
  const tierField = useController({ control: form.control, name: "feeTierId" }).field;
  const values = { transferType: typeField.value, amount: amountField.value, recipient: recipientField.value, feeTierId: tierField.value };
  const [fundingSource, setFundingSource] = useState<ExternalFundingSource>(draft?.fundingSource ?? "private-first");
  const [entryCurrency, setEntryCurrency] = useState(draft?.entryCurrency ?? "BTC");
  const [fiatText, setFiatText] = useState(draft?.fiatText ?? "");
  const [fiatError, setFiatError] = useState<string | undefined>(undefined);
  const [maximumMode, setMaximumMode] = useState(false);
  const revision = useRef(0);
  const [revisionShown, setRevisionShown] = useState(0);
  const [busy, setBusy] = useState(false);
  const [previewRunning, setPreviewRunning] = useState(false);
  /** A press of the primary button (or Enter) waiting for the funds check of the inputs as typed. */
  const [heldPress, setHeldPress] = useState<HeldPress | undefined>(undefined);
  /** Why Maximum found no maximum, shown beside it until an input changes (a toast alone is easily missed). */
  const [maximumRefusal, setMaximumRefusal] = useState<string | undefined>(undefined);
  const [maximumRunning, setMaximumRunning] = useState(false);
  const [authorizing, setAuthorizing] = useState(false);
  const [outcome, setOutcome] = useState<PreviewOutcome | undefined>(undefined);
  const [handoff, setHandoff] = useState<AuthorizationHandoff | undefined>(undefined);
  const [notice, setNotice] = useState<FundsNotice | undefined>(undefined);
  const noticeShownFor = useRef<string | undefined>(undefined);
  const staging = useRef(new SendStaging()).current;
  const reviewed = useRef(new ReviewedPayment()).current;
  const gate = useRef(false);
  const rememberedRevision = useRef(0);
  const payment = useSendPayment();
  /** A signed payment of this screen is being submitted: what it staged is no longer cancelled. */
  const handedOver = useRef(false);
  // the page's monitors stand aside while this screen authorizes a payment
  const { reportAuthorization } = payment;
  useEffect(() => {
    const open = handoff !== undefined;
    reportAuthorization({ staged: open, dialogOpen: open, authorizing });
    return () => reportAuthorization({ staged: false, dialogOpen: false, authorizing: false });
  }, [reportAuthorization, handoff, authorizing]);

  // ---- service reads ----
  const statusQuery = useQuery({
    queryKey: getGetBitcoinOperationalStatusQueryKey(),
    queryFn: () => fetchBitcoinStatus(),
    staleTime: Infinity,
    retry: false,
  });
  const [lastStatus, setLastStatus] = useState<BitcoinOperationalStatus | undefined>(undefined);
  const status = lastStatus ?? statusQuery.data;
  const summaryQuery = useQuery(walletSummaryQueryOptions(walletId));
  const balanceQuery = useQuery(bitcoinBalanceQueryOptions(walletId));
  const ratesQuery = useGetBitcoinFiatRates({ query: { retry: false } });
  const rates = ratesQuery.isError ? undefined : ratesQuery.data?.rates;
  const { preferences } = useWalletPreferences();
  const preferredFiat = preferences.preferredFiat;
  const { received: feePolicy, refresh: refreshFeePolicy } = useFeePolicy(walletId);

  const configuredNetwork = status?.configuredNetwork;
  const clientSigning = clientSigningAvailable(status, inDesktop);
  const externalPossible = externalSendingPossible(status, inDesktop);
  const naming = status === undefined ? undefined : networkNaming(status.chain);
  const networkLabel = naming === undefined ? undefined : txText(locale, naming.labelKey);
  const tiers = useMemo(() => offeredTiers(feePolicy?.policy), [feePolicy]);
  const tier = selectedTier(tiers, values.feeTierId);
  const tierId = tier === undefined ? undefined : tierIdOf(tier);
  const privateBalanceSats = summaryQuery.data?.availableSats;
  const fingerprint = composeFingerprint({
    walletId: walletId ?? "",
    type: values.transferType,
    recipient: values.recipient,
    amount: values.amount,
    tierId,
    policyVersion: feePolicy?.policy.version,
    externalFundingSource: fundingSource,
  });
  const mode = outcome !== undefined ? "preview" : "compose";
  /**
   * The fingerprint of the fields as typed this moment: the form draws a change after the key (a
   * transition), so a press right after fast typing may meet a funds check of the text before.
   */
  const typedFingerprint = () =>
    composeFingerprint({
      walletId: walletId ?? "",
      type: values.transferType,
      recipient: form.getValues("recipient"),
      amount: form.getValues("amount"),
      tierId,
      policyVersion: feePolicy?.policy.version,
      externalFundingSource: fundingSource,
    });

  /** When the last key went into the recipient, amount or fiat field; a choice made by a click clears it. */
  const lastKeyAt = useRef<number | undefined>(undefined);
  const { check, setCheck, retry, plan } = useFundsCheck({
    walletId: walletId ?? undefined,
    hasFeePolicy: feePolicy !== undefined,
    type: values.transferType,
    recipient: values.recipient,
    amount: values.amount,
    recipientValid: recipientValid(values.transferType, values.recipient, configuredNetwork),
    privateBalanceSats,
    fundingSource,
    fingerprint,
    tierId,
    locale,
    composing: mode === "compose",
    typedAt: () => lastKeyAt.current,
  });

  // ---- changes of the inputs ----
  const bump = useCallback(() => {
    revision.current += 1;
    setRevisionShown(revision.current);
  }, []);

  const inputsChanged = useCallback(() => {
    bump();
    setMaximumRefusal(undefined);
    void staging.discardEverything();
    setOutcome(undefined);
    setHandoff(undefined);
  }, [bump, staging]);

  // a field that shows a message is checked again on every change, so the message never outlives
  // what it spoke of
  const setField = (name: "recipient" | "amount" | "transferType" | "feeTierId", value: string) =>
    setFormValue(name, value as never, {
      shouldValidate: (form.formState.isSubmitted || form.getFieldState(name).error !== undefined) && name !== "transferType",
    });

  // the recipient's message speaks of the address and its type: another amount, tier or funding
  // source leaves it standing; a recipient that shows one is checked again as it is typed
  const onRecipientChange = (value: string) => {
    const shown = form.getFieldState("recipient").error !== undefined;
    form.clearErrors("recipient");
    setField("recipient", value);
    inputsChanged();
    if (shown) recheckRecipient(value);
  };
  /** What is wrong with an address the schema took, as the preview would say it; undefined when nothing is. */
  const addressProblem = (value: string): string | undefined => {
    const type = form.getValues("transferType");
    const network = configuredNetwork !== undefined && isBitcoinNetwork(configuredNetwork) ? configuredNetwork : undefined;
    const known = type === "private" || network !== undefined ? recipientValid(type, value, network) : BITCOIN_NETWORKS.some((n) => recipientValid(type, value, n));
    return known ? undefined : type === "private" ? INVALID_PRIVATE_RECIPIENT : INVALID_BITCOIN_RECIPIENT;
  };
  /** The recipient's checks as a submission makes them, its message shown (or cleared). */
  const recheckRecipient = (value: string) => {
    void form.trigger("recipient").then((valid) => {
      if (!valid || form.getValues("recipient") !== value) return;
      const problem = addressProblem(value);
      if (problem !== undefined) form.setError("recipient", { message: problem });
    });
  };
  // a field that was left says what is wrong with it (the address itself as the preview would)
  const onRecipientBlur = () => {
    const value = form.getValues("recipient");
    if (value.trim() === "") return;
    recheckRecipient(value);
  };
  /** Something was typed into the amount since the form was fresh (a refused keystroke too). */
  const amountTyped = useRef(draft !== undefined && draft.amount !== "");
  const onAmountBlur = () => {
    if (amountTyped.current) void form.trigger("amount");
  };
  const onTyped = (field: "recipient" | "amount" | "fiat", typed: string) => {
    lastKeyAt.current = Date.now();
    // the form hears the text when the typing pauses; a screen made anew before then (a session
    // renewed, a check of wallet access) still starts from it (a fiat text only with its amount)
    if (field === "fiat") return;
    typedAhead.current[field] = typed;
    const { transferType, recipient, amount, feeTierId } = form.getValues();
    keepSendDraft(walletId, { transferType, recipient, amount, feeTierId, fundingSource, entryCurrency, fiatText, ...typedAhead.current });
  };
  const onAmountRefused = () => {
    amountTyped.current = true;
  };
  const onAmountChange = (value: string) => {
    amountTyped.current = true;
    setField("amount", value);
    setMaximumMode(false);
    inputsChanged();
  };
  const onTypeChange = (type: TransferType) => {
    if (type === values.transferType) return;
    lastKeyAt.current = undefined;
    form.clearErrors("recipient");
    setField("transferType", type);
    setMaximumMode(false);
    inputsChanged();
  };
  const onTierChange = (id: string) => {
    lastKeyAt.current = undefined;
    setField("feeTierId", id);
    inputsChanged();
  };
  const onFundingChange = (source: ExternalFundingSource) => {
    if (source === fundingSource) return;
    lastKeyAt.current = undefined;
    setFundingSource(source);
    setMaximumMode(false);
    inputsChanged();
  };
  const onCurrencyChange = (currency: string) => {
    setEntryCurrency(currency);
    setFiatError(undefined);
    if (currency === "BTC") return;
    const rate = rateFor(rates, currency);
    if (rate !== undefined && BTC_AMOUNT_PATTERN.test(values.amount)) {
      const minor = satsToFiatMinor(btcTextToSats(values.amount), BigInt(rate.rateMinorPerBtc));
      setFiatText(fiatMinorToText(minor, currencyMinorDigits(currency), localeSeparators(locale).decimal));
    } else {
      setFiatText("");
    }
  };
  const onFiatChange = (text: string) => {
    setFiatText(text);
    setMaximumMode(false);
    const parsed = parseFiatText(text, locale, currencyMinorDigits(entryCurrency));
    setFiatError(parsed.ok || text.trim() === "" ? undefined : parsed.error);
    const rate = rateFor(rates, entryCurrency);
    if (rate !== undefined) {
      const amount = parsed.ok ? satsToBtcText(fiatMinorToSats(parsed.minor, BigInt(rate.rateMinorPerBtc))) : "";
      setFormValue("amount", amount, { shouldValidate: parsed.ok });
    }
    inputsChanged();
  };

  // the wallet or the configured network changed: nothing staged survives
  useEffect(() => {
    bump();
    void staging.discardEverything();
    setOutcome(undefined);
  }, [walletId, configuredNetwork, bump, staging]);

  // for "bitcoin", a fee policy of another version drops what was staged, and so does a change of
  // the on-chain balance unless a prepared approval exists; a refresh that answers the same version
  // (every 30 s) keeps a prepared approval and a reviewed route alike, even while the dialog is open
  const discardBasis = JSON.stringify([values.transferType, tierId, feePolicy?.policy.version]);
  const onChainSats = balanceQuery.data?.availableSats;
  const lastDiscardBasis = useRef<{ basis: string; balance: string | undefined } | undefined>(undefined);
  useEffect(() => {
    if (values.transferType !== "bitcoin") return;
    const previous = lastDiscardBasis.current;
    lastDiscardBasis.current = { basis: discardBasis, balance: onChainSats };
    if (previous === undefined) return;
    const basisChanged = previous.basis !== discardBasis;
    if (!basisChanged && (previous.balance === onChainSats || staging.preparedApproval !== undefined)) return;
    if (staging.preparedApproval === undefined && staging.reviewedRoute === undefined && staging.bindingAnswer === undefined) return;
    // the preview stays on screen; authorising it then asks for a fresh review
    void staging.discardEverything();
  }, [discardBasis, onChainSats, values.transferType, staging]);

  // a new fee policy version: a preview priced under the previous one (of any kind) is discarded
  // with everything staged for it, and the form shows the new fees; a resumed original keeps the
  // policy it was bound to, and a payment already handed to its submission is its own
  const policyVersionSeen = useRef<string | undefined>(undefined);
  const { resumeMode } = payment;
  useEffect(() => {
    if (feePolicy === undefined) return;
    const version = String(feePolicy.policy.version);
    const previous = policyVersionSeen.current;
    policyVersionSeen.current = version;
    if (previous === undefined || previous === version || handedOver.current || resumeMode) return;
    inputsChanged();
  }, [feePolicy, inputsChanged, resumeMode]);

  // leaving the screen discards what it staged (a submitted payment's parts are only forgotten)
  useEffect(
    () => () => {
      if (handedOver.current) staging.forgetSubmitted();
      else void staging.discardStagedAuthorization().then(() => staging.discardEverything());
    },
    [staging],
  );

  // a fresh payment: the form back to its defaults, fresh ids, nothing staged or reviewed
  const { onFreshPayment } = payment;
  useEffect(
    () =>
      onFreshPayment(() => {
        if (handedOver.current) staging.forgetSubmitted();
        else void staging.discardEverything();
        handedOver.current = false;
        reviewed.reset();
        typedAhead.current = {};
        form.reset(COMPOSE_DEFAULTS);
        setOutcome(undefined);
        setHandoff(undefined);
        setMaximumMode(false);
        setFundingSource("private-first");
        setEntryCurrency("BTC");
        setFiatText("");
        setFiatError(undefined);
        setNotice(undefined);
        setHeldPress(undefined);
        setMaximumRefusal(undefined);
        noticeShownFor.current = undefined;
        amountTyped.current = false;
        bump();
      }),
    [onFreshPayment, staging, reviewed, form, bump],
  );

  // what is typed is kept for the next screen of this wallet
  const { transferType, recipient, amount, feeTierId } = values;
  useEffect(() => {
    keepSendDraft(walletId, { transferType, recipient, amount, feeTierId, fundingSource, entryCurrency, fiatText });
  }, [walletId, transferType, recipient, amount, feeTierId, fundingSource, entryCurrency, fiatText]);

  // ---- the funds notice ----
  const fetchAvailable = useCallback(
    (forFingerprint: string) => {
      readWithDesktopSession(async (session) => {
        if (session.walletId !== walletId || !session.mfaComplete || !isNormalAccessCurrent()) throw new Error("wallet changed");
        return getBitcoinBalance({ cache: "no-store", headers: { authorization: `Bearer ${session.accessToken}` } });
      }).then(
        (balance) => {
          if (!isSatsText(balance.availableSats)) return;
          setNotice((current) => (current?.fingerprint === forFingerprint ? { ...current, available: balance.availableSats } : current));
        },
        () => {},
      );
    },
    [walletId, isNormalAccessCurrent],
  );

  const openNotice = useCallback(
    (kind: "none" | "insufficient", requestedKnown: boolean) => {
      let requested: string | null = null;
      if (requestedKnown && BTC_AMOUNT_PATTERN.test(values.amount)) {
        const sats = btcTextToSats(values.amount);
        if (sats <= MAX_SATS) requested = sats.toString();
      }
      noticeShownFor.current = fingerprint;
      setNotice({ kind, requested, available: kind === "none" ? "0" : null, fingerprint });
      const clientSigned = values.transferType === "bitcoin" && (fundingSource === "mainnet-only" || privateBalanceSats === "0");
      if (kind === "insufficient" && clientSigned) fetchAvailable(fingerprint);
    },
    [values.amount, values.transferType, fingerprint, fundingSource, privateBalanceSats, fetchAvailable],
  );

  useEffect(() => {
    if (notice !== undefined && notice.fingerprint !== fingerprint) setNotice(undefined);
  }, [fingerprint, notice]);

  useEffect(() => {
    if (mode !== "compose" || handoff !== undefined || notice !== undefined || previewRunning || busy || walletId === null) return;
    if (!isNormalAccessCurrent()) return;
    if (check === undefined || check.fingerprint !== fingerprint || check.state !== "blocked" || check.fundsNoticeKind === undefined) return;
    if (noticeShownFor.current === fingerprint) return;
    openNotice(check.fundsNoticeKind, true);
  }, [check, fingerprint, mode, handoff, notice, previewRunning, busy, walletId, isNormalAccessCurrent, openNotice]);

  // ---- the preview ----
  const guard = useCallback(async () => {
    const session = await getDesktopSession();
    if (session.walletId !== walletId || !session.mfaComplete || !isNormalAccessCurrent()) throw new Error(PAYMENT_GUARD_TEXT);
  }, [walletId, isNormalAccessCurrent]);

  /** A contact fills the recipient only while payments are still allowed for this wallet. */
  const onContactPick = async (address: string) => {
    try {
      await guard();
    } catch (error) {
      toast({ variant: "destructive", title: error instanceof Error && error.message !== "" ? localizedPaymentMessage(locale, error.message) : PAYMENT_GUARD_TEXT });
      return;
    }
    onRecipientChange(address);
  };

  const previewDeps = (): PreviewDeps => ({
    locale,
    walletId: walletId ?? "",
    inDesktop,
    values: { transferType: values.transferType, recipient: form.getValues("recipient"), amount: form.getValues("amount") },
    fundingSource,
    maximumMode,
    feePolicy,
    tier,
    staging,
    reviewed,
    revision: () => revision.current,
    remembered: (value) => {
      rememberedRevision.current = value;
    },
    writeRecipient: (value) => {
      setFormValue("recipient", value);
      bump();
    },
    writeAmountSats: (sats) => {
      setFormValue("amount", satsToBtcText(sats), { shouldValidate: true });
      bump();
    },
    guard,
    fetchStatus: async () => {
      const fresh = await fetchBitcoinStatus();
      setLastStatus(fresh);
      return fresh;
    },
    refetchSummary: async () => {
      if (walletId === null) return undefined;
      return queryClient.fetchQuery({ ...walletSummaryQueryOptions(walletId), staleTime: 0 });
    },
    now: () => Date.now(),
  });

  const previewFailed = async (error: unknown) => {
    if (error instanceof RevisionMovedError || revision.current !== rememberedRevision.current) {
      await staging.discardEverything();
      return;
    }
    if (error instanceof RecipientFieldError) {
      form.setError("recipient", { message: error.message });
      showFieldProblems();
      return;
    }
    const kind = fundsNoticeKind(error);
    if (kind !== undefined) {
      setCheck({ fingerprint, state: "blocked", fundsNoticeKind: kind, message: fundsCheckErrorText(error, locale) });
      openNotice(kind, true);
      return;
    }
    if (error instanceof ApiRuntimeError) {
      if (error.code !== undefined && RECIPIENT_CODES.has(error.code)) form.setError("recipient", { message: error.message });
      setCheck({ fingerprint, state: "blocked", message: fundsCheckErrorText(error, locale) });
    }
    toast({
      variant: "destructive",
      title: txText(locale, "txPreviewFailed"),
      description:
        error instanceof ApiRuntimeError
          ? fundsCheckErrorText(error, locale)
          : error instanceof Error
            ? localizedFundsMessage(locale, localizedPaymentMessage(locale, error.message))
            : txText(locale, "txPreviewRejected"),
    });
  };

  // a press of the primary button while a field is wrong brings the first wrong field into view
  // and focus, its message beside it (the button may sit below the window's fold)
  const [problemFocus, setProblemFocus] = useState(0);
  const showFieldProblems = () => setProblemFocus((count) => count + 1);
  /** The fields checked as a submission would check them, their messages shown; nothing is previewed. */
  const checkFields = form.handleSubmit(
    () => showAddressProblem(),
    (errors) => showAddressProblem(errors.recipient === undefined),
  );
  /** The address's own problem (when the schema took the recipient) beside the schema's messages, the first in view. */
  const showAddressProblem = (schemaTookRecipient = true) => {
    const problem = schemaTookRecipient ? addressProblem(form.getValues("recipient")) : undefined;
    if (problem !== undefined) form.setError("recipient", { message: problem });
    showFieldProblems();
  };

  const onSubmit = form.handleSubmit(async () => {
    if (recoveryOnly || gate.current) return;
    gate.current = true;
    setBusy(true);
    setPreviewRunning(true);
    const deps = previewDeps();
    rememberedRevision.current = revision.current;
    try {
      const result = await runPreview(deps);
      if (result !== undefined) setOutcome(result);
    } catch (error) {
      await previewFailed(error);
    } finally {
      gate.current = false;
      setBusy(false);
      setPreviewRunning(false);
    }
  });

  const onMaximum = async () => {
    if (recoveryOnly || gate.current) return;
    gate.current = true;
    setBusy(true);
    setMaximumRunning(true);
    setMaximumRefusal(undefined);
    try {
      const result = await runMaximum(previewDeps());
      setMaximumMode(true);
      setOutcome(result);
    } catch (error) {
      if (error instanceof RecipientFieldError) {
        form.setError("recipient", { message: error.message });
        showFieldProblems();
      } else {
        const kind = fundsNoticeKind(error);
        if (kind !== undefined) openNotice(kind, false);
        else {
          const reason = error instanceof Error && error.message !== "" ? error.message : txText(locale, "txMaximumFailed");
          setMaximumRefusal(reason);
          toast({ variant: "destructive", title: txText(locale, "txMaximumUnavailable"), description: reason });
        }
      }
    } finally {
      gate.current = false;
      setBusy(false);
      setMaximumRunning(false);
    }
  };

  // ---- an original route reviewed from a pending screen, shown and signed in resume mode ----
  /** A route staged for the dialog: its context, and a copy of its binding answer. */
  const stageRoute = (context: Extract<AuthorizationContext, { kind: "balanceRoute" }>) => {
    staging.context = stagedRouteContext(context);
    staging.bindingAnswer = { ...context.answer, binding: { ...context.answer.binding } };
    return { context: staging.context, bindingAnswer: staging.bindingAnswer };
  };
  const originalRoute = useOriginalRouteResume({
    guard,
    onReviewed: ({ staged, form: shownForm, preview }) => {
      void staging.discardEverything();
      setFormValue("transferType", shownForm.transferType);
      setFormValue("recipient", shownForm.recipient);
      setFormValue("amount", shownForm.amount);
      bump();
      const context = resumeContext(staged);
      if (context.kind === "balanceRoute") stageRoute(context);
      setHandoff(undefined);
      setOutcome({ kind: "route", preview, recipient: shownForm.recipient });
    },
  });
  const resuming = payment.resumeMode && originalRoute.staged !== null;
  /** The handoff of the dialog last opened: a continuation reopens it for the payout. */
  const lastHandoff = useRef<AuthorizationHandoff | undefined>(undefined);
  if (handoff !== undefined) lastHandoff.current = handoff;

  const onBack = async () => {
    setBusy(true);
    if (payment.resumeMode) {
      // back from an original's preview: the original is shown again, nothing new is composed
      originalRoute.clear();
      payment.setResumeMode(false);
    }
    try {
      await staging.discardEverything();
      setOutcome(undefined);
    } finally {
      setBusy(false);
    }
  };

  /** The reviewed original route checked once more (resume mode): what the dialog signs. */
  const resumedHandoff = async (preview: PreviewOutcome["preview"]): Promise<AuthorizationHandoff> => {
    await guard();
    await staging.discardStagedAuthorization();
    const context = await originalRoute.resume();
    if (context.kind !== "balanceRoute") throw new Error(REVIEW_AGAIN);
    return { ...stageRoute(context), preview, paymentIds: reviewed.ids };
  };

  /**
   * What the dialog signs for the previewed payment: the resumed original's route checked once
   * more, or the preview's own authorization staged (a private transfer's earlier intent kept).
   */
  const stageForDialog = (preview: PreviewOutcome["preview"], intent?: TransactionIntent): Promise<AuthorizationHandoff> =>
    resuming
      ? resumedHandoff(preview)
      : runAuthorization({
          locale,
          inDesktop,
          preview,
          form: { transferType: values.transferType, recipient: form.getValues("recipient"), amount: form.getValues("amount") },
          status,
          staging,
          paymentIds: reviewed.ids,
          guard,
          now: () => Date.now(),
          ...(intent !== undefined ? { intent } : {}),
        });

  const onAuthorize = async () => {
    if (recoveryOnly || outcome === undefined) return;
    setAuthorizing(true);
    try {
      setHandoff(await stageForDialog(outcome.preview));
    } catch (error) {
      const route = staging.reviewedRoute;
      const direction = route === undefined ? undefined : route.quote.direction;
      if (direction === "PRIVATE_TO_MAINNET" || direction === "MIXED_TO_MAINNET") {
        staging.reviewedRoute = undefined;
        await staging.discardStagedAuthorization();
        setOutcome(undefined);
      } else {
        await staging.discardStagedAuthorization();
      }
      toast({
        variant: "destructive",
        title: txText(locale, "txAuthorisationUnavailable"),
        description: error instanceof Error && error.message !== "" ? error.message : txText(locale, "txPrepareFailed"),
      });
    } finally {
      setAuthorizing(false);
    }
  };

  // another try in the open dialog: the same reviewed payment staged again (a new challenge for the
  // same binding; a private transfer keeps its intent), and nothing else
  const handoffRef = useRef(handoff);
  handoffRef.current = handoff;
  const restageAuthorization = async (): Promise<void> => {
    const current = handoffRef.current;
    if (current === undefined || outcome === undefined) throw new Error(txText(locale, "txAuthorisationExpired"));
    const next = await stageForDialog(outcome.preview, current.context.kind === "private" ? current.context.intent : undefined);
    const same = sameBindingButExpiry(current.bindingAnswer.binding, next.bindingAnswer.binding);
    if (handoffRef.current !== current || !same) {
      // the dialog closed meanwhile, or the service answered another payment: nothing is kept
      await staging.discardStagedAuthorization();
      throw new Error(txText(locale, "txApprovalNoLongerMatches"));
    }
    setHandoff(next);
  };

  // ---- the authorization dialog and the submission ----
  const closeAuthorization = () => setHandoff(undefined);
  // while a signed payment is being submitted, what it staged is its own: neither a discard nor a
  // lock cancels it (a failure before its pending record hands it back first)
  const discardAuthorization = () => {
    if (!handedOver.current) void staging.discardStagedAuthorization();
  };
  const onLocked = () => {
    setHandoff(undefined);
    if (!handedOver.current) void staging.discardEverything();
  };
  const onSubmitting = () => {
    handedOver.current = true;
  };
  const onSubmitted = (outcome: SubmissionOutcome | null) => {
    // the pending record holds the payment now; a receipt resets this screen through the fresh payment
    staging.forgetSubmitted();
    handedOver.current = false;
    const previous = lastHandoff.current;
    setHandoff(undefined);
    if (outcome?.kind === "continuation" && outcome.context.kind === "balanceRoute" && previous !== undefined) {
      // the funding confirmed: the dialog opens again for the reserve withdrawal
      originalRoute.adopt(outcome.context);
      setHandoff({ ...previous, ...stageRoute(outcome.context) });
    } else {
      originalRoute.clear();
    }
  };
  const onSubmissionFailed = (error: unknown) => {
    handedOver.current = false;
    // the fee policy changed under the signed payment: back to the form, the policy read again
    if (error instanceof Error && error.message.includes("ERR_TRANSFER_POLICY_CHANGED")) {
      void staging.discardEverything();
      setOutcome(undefined);
      setHandoff(undefined);
      refreshFeePolicy();
    }
  };

  // ---- a press of the primary button or Enter ----
  /** What a press answered: a preview, the fields' messages, or the funds check's refusal in view. */
  const answer = (verdict: "preview" | "show-fields" | "show-check") => {
    if (verdict === "preview") void onSubmit();
    else if (verdict === "show-fields") void checkFields();
    else if (check?.fundsNoticeKind !== undefined) openNotice(check.fundsNoticeKind, true);
    else document.querySelector('[data-testid="funds-check"]')?.scrollIntoView?.({ block: "nearest" });
  };
  const pressNow = () => ({ fingerprint, plan, busy: busy || gate.current || recoveryOnly, check });
  // the fields have handed over what was typed when the press comes (the form's submission takes
  // it first), but the form draws it only next: the press is held for exactly those inputs
  const onPress = () => {
    if (busy || gate.current || recoveryOnly) return;
    const press = { from: fingerprint, to: typedFingerprint() };
    const verdict = answerPress(press, pressNow());
    if (verdict === "wait") setHeldPress(press);
    else if (verdict !== "drop") answer(verdict);
  };
  useEffect(() => {
    if (heldPress === undefined) return;
    if (mode !== "compose") {
      setHeldPress(undefined);
      return;
    }
    const verdict = answerPress(heldPress, pressNow());
    if (verdict === "wait") return;
    setHeldPress(undefined);
    if (verdict !== "drop") answer(verdict);
    // answered from the state of this draw; a new draw (new inputs, a new check) asks again
  });

  // ---- what the form shows ----
  const displayCurrency = entryCurrency === "BTC" ? preferredFiat : entryCurrency;
  const gbp = rateFor(rates, "GBP");
  const display = rateFor(rates, displayCurrency);
  const cap = feePolicy?.policy.serviceFeeCapGbpMinor;
  const feeCapLine =
    feePolicy !== undefined && gbp !== undefined && display !== undefined && cap !== undefined && /^[0-9]+$/.test(String(cap))
      ? `${txText(locale, "txFeeCap", {
          amount: formatFiat(convertGbpMinor(BigInt(String(cap)), BigInt(display.rateMinorPerBtc), BigInt(gbp.rateMinorPerBtc)), displayCurrency, locale),
        })} · ${txText(locale, "txFeePolicy", { version: String(feePolicy.policy.version) })}`
      : undefined;
  const onChain = balanceQuery.data?.availableSats;
  const previewable = submitEnabled(busy, check, fingerprint) && !recoveryOnly;
  // inputs the funds check cannot take: the button stays usable and says what is wrong with them
  const fieldsToFix =
    !busy &&
    !recoveryOnly &&
    walletId !== null &&
    feePolicy !== undefined &&
    check === undefined &&
    (amountProblem(values.amount) !== null || !recipientValid(values.transferType, values.recipient, configuredNetwork));

  // the form is drawn once the Bitcoin status has answered (or failed): what it decides (the
  // external card, the funding source, the network banner above the page) then comes with the
  // form's first draw instead of moving the fields down under the pointer a moment later
  const statusLoading = status === undefined && statusQuery.isPending;

  void revisionShown;
  return (
    <>
      {outcome === undefined && statusLoading ? (
        <ComposeHold />
      ) : outcome !== undefined ? (
        <TransferPreviewScreen
          kind={outcome.kind}
          preview={outcome.preview}
          recipient={outcome.recipient}
          networkLabel={networkLabel ?? ""}
          network={configuredNetwork ?? ""}
          preparedApproval={outcome.kind === "bitcoinClient" ? staging.preparedApproval : undefined}
          reviewedRoute={
            outcome.kind !== "route" ? undefined : resuming && originalRoute.staged !== null ? reviewedRouteOfOriginal(originalRoute.staged) : staging.reviewedRoute
          }
          resumingOriginal={resuming}
          busy={busy}
          authorizing={authorizing}
          onBack={() => void onBack()}
          onAuthorize={() => void onAuthorize()}
        />
      ) : (
        <ComposeForm
          values={values}
          errors={{ amount: form.formState.errors.amount?.message, recipient: form.formState.errors.recipient?.message }}
          networkLabel={networkLabel}
          addressPrefix={naming?.prefix}
          statusKnown={status !== undefined}
          clientSigning={clientSigning}
          externalPossible={externalPossible}
          fundingSource={fundingSource}
          entryCurrency={entryCurrency}
          fiatText={fiatText}
          fiatError={fiatError}
          amountLine={amountLine({ locale, entryCurrency, preferredFiat, amount: values.amount, rates })}
          availableOnChain={onChain === undefined ? undefined : satsToBtcWithUnit(BigInt(onChain))}
          tiers={tiers}
          selectedTier={tier}
          feeCapLine={feeCapLine}
          check={check}
          fingerprint={fingerprint}
          submitEnabled={previewable || fieldsToFix}
          problemFocus={problemFocus}
          previewRunning={previewRunning || heldPress !== undefined}
          maximumRunning={maximumRunning}
          maximumRefusal={maximumRefusal}
          busy={busy}
          contactPicker={
            contactPicker?.({
              walletId,
              kind: values.transferType,
              network: configuredNetwork ?? null,
              recipient: values.recipient,
              disabled: busy,
              onPick: (address) => void onContactPick(address),
            }) ?? null
          }
          onTypeChange={onTypeChange}
          onFundingChange={onFundingChange}
          onRecipientChange={onRecipientChange}
          onTyped={onTyped}
          onAmountChange={onAmountChange}
          onRecipientBlur={onRecipientBlur}
          chain={status?.chain}
          onAmountBlur={onAmountBlur}
          onAmountRefused={onAmountRefused}
          onCurrencyChange={onCurrencyChange}
          onFiatChange={onFiatChange}
          onTierChange={onTierChange}
          onMaximum={() => void onMaximum()}
          onRetry={retry}
          onOpenNotice={() => check?.fundsNoticeKind !== undefined && openNotice(check.fundsNoticeKind, true)}
          onSubmit={onPress}
        />
      )}
      {outcome === undefined && clientSigning && <ApprovalsPanel walletId={walletId} />}
      <FundsNoticeDialog notice={notice} onClose={() => setNotice(undefined)} />
      <AuthorizationStep
        handoff={handoff}
        recipient={outcome?.recipient ?? ""}
        selectedTierId={tierId}
        onClose={closeAuthorization}
        onDiscard={discardAuthorization}
        onLocked={onLocked}
        onSubmitting={onSubmitting}
        onSubmitted={onSubmitted}
        onSubmissionFailed={onSubmissionFailed}
        onRestage={restageAuthorization}
      />
    </>
  );
}
