// The compose form, top to bottom: heading, transfer type cards, funding source, recipient with
// the contact picker, amount with its currency and maximum, fee section, funds check and submit.

import { Bitcoin, Shield } from "lucide-react";
import { useEffect, useId, useRef, type FormEvent, type KeyboardEvent, type MouseEvent, type ReactNode } from "react";
import { isTxTextKey, txText, useLocale, type Locale } from "../../i18n";
import { Button } from "../../ui/button";
import { Card, CardContent } from "../../ui/card";
import { cn } from "../../ui/cn";
import { SettlingInput } from "../../ui/settling-input";
import { Label } from "../../ui/label";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../../ui/select";
import { Spinner } from "../../ui/spinner";
import type { ExternalFundingSource, TransferType } from "./compose-fingerprint";
import { tierDisplayName, tierIdOf, tierWindowText, type OfferedTier } from "./fee-tiers";
import { ENTRY_FIAT_CURRENCIES } from "./fiat-conversion";
import type { FundsCheck } from "./use-funds-check";
import { sendText, type SendTextKey } from "./send-texts";
import { INVALID_BITCOIN_RECIPIENT, INVALID_PRIVATE_RECIPIENT } from "./preview-flow";
import { groupedInteger } from "../../lib/figures";
import { nameChain } from "./external-network";
import { SendHeading } from "./send-heading";

export interface ComposeFormProps {
  values: { transferType: TransferType; amount: string; recipient: string };
  errors: { amount?: string; recipient?: string };
  /** The network label key's text, or undefined while the status is unknown. */
  networkLabel: string | undefined;
  addressPrefix: string | undefined;
  statusKnown: boolean;
  clientSigning: boolean;
  externalPossible: boolean;
  fundingSource: ExternalFundingSource;
  entryCurrency: string;
  fiatText: string;
  fiatError: string | undefined;
  amountLine: string | undefined;
  availableOnChain: string | undefined;
  tiers: readonly OfferedTier[];
  selectedTier: OfferedTier | undefined;
  feeCapLine: string | undefined;
  check: FundsCheck | undefined;
  fingerprint: string;
  submitEnabled: boolean;
  previewRunning: boolean;
  /** The maximum is being worked out. */
  maximumRunning?: boolean;
  /** Why Maximum found no maximum (shown in the amount's message line while it holds no message). */
  maximumRefusal?: string;
  busy: boolean;
  contactPicker: ReactNode;
  onTypeChange: (type: TransferType) => void;
  onFundingChange: (source: ExternalFundingSource) => void;
  onRecipientChange: (value: string) => void;
  /** A key taken by the recipient, amount or fiat field, with the text it now holds (the form hears it when the typing pauses). */
  onTyped?: (field: "recipient" | "amount" | "fiat", typed: string) => void;
  /** The chain external payments go to (its name replaces "Mainnet" on a test network). */
  chain?: string;
  /** The recipient field was left: its message, if any, is shown. */
  onRecipientBlur?: () => void;
  /** The amount field was left: its message, if any, is shown. */
  onAmountBlur?: () => void;
  /** A keystroke the amount field does not take (it holds only what reads as an amount). */
  onAmountRefused?: () => void;
  /** Raised by one each time the first field with a message is to be brought into view and focus. */
  problemFocus?: number;
  onAmountChange: (value: string) => void;
  onCurrencyChange: (currency: string) => void;
  onFiatChange: (value: string) => void;
  onTierChange: (tierId: string) => void;
  onMaximum: () => void;
  onRetry: () => void;
  onOpenNotice: () => void;
  onSubmit: () => void;
}

/** The address checks' messages (English, as the preview flow raises them) in the screen's own table. */
const ADDRESS_MESSAGES: Readonly<Record<string, SendTextKey>> = {
  [INVALID_PRIVATE_RECIPIENT]: "invalidPrivateRecipient",
  [INVALID_BITCOIN_RECIPIENT]: "invalidBitcoinRecipient",
};

/** A validation message: a key of the transaction table, an address check's message, or the message itself. */
function messageText(locale: Locale, message: string): string {
  if (isTxTextKey(message)) return txText(locale, message);
  const key = ADDRESS_MESSAGES[message];
  return key === undefined ? message : sendText(locale, key);
}

function TypeCard(props: { selected: boolean; disabled: boolean; onSelect: () => void; icon: ReactNode; title: string; description: string; testId: string }) {
  return (
    <button
      type="button"
      role="radio"
      aria-checked={props.selected}
      disabled={props.disabled}
      data-testid={props.testId}
      onClick={props.onSelect}
      className={cn(
        "flex flex-1 cursor-pointer items-start gap-3 rounded-lg border p-4 text-start transition-colors disabled:cursor-not-allowed disabled:opacity-50",
        props.selected ? "border-primary bg-primary/10" : "border-border hover:bg-muted",
      )}
    >
      <span className="mt-0.5 text-primary">{props.icon}</span>
      <span className="flex flex-col gap-1">
        <span className="font-medium">{props.title}</span>
        <span className="text-sm text-muted-foreground">{props.description}</span>
      </span>
    </button>
  );
}

function FundsCheckLine(props: Pick<ComposeFormProps, "check" | "fingerprint" | "onRetry" | "onOpenNotice">) {
  const { locale } = useLocale();
  const check = props.check?.fingerprint === props.fingerprint ? props.check : undefined;
  if (check === undefined) return null;
  if (check.state === "checking") {
    return (
      <p role="status" data-testid="funds-check" data-state="checking" className="flex items-center gap-2 text-sm text-muted-foreground">
        <Spinner label={sendText(locale, "fundsChecking")} className="size-4" />
        {sendText(locale, "fundsChecking")}
      </p>
    );
  }
  if (check.state === "ready") {
    const total = typeof check.quote?.totalRequiredSats === "string" ? groupedInteger(BigInt(check.quote.totalRequiredSats), locale) : "";
    return (
      <p role="status" data-testid="funds-check" data-state="ready" className="text-sm text-muted-foreground">
        {sendText(locale, "fundsReady", { total })}
      </p>
    );
  }
  if (check.state === "client-check") {
    return (
      <p role="status" data-testid="funds-check" data-state="client-check" className="text-sm text-muted-foreground">
        {sendText(locale, "fundsClientCheck")}
      </p>
    );
  }
  return (
    <div data-testid="funds-check" data-state="blocked" className="flex flex-col items-start gap-2">
      {check.fundsNoticeKind !== undefined ? (
        <Button tone="outline" size="sm" data-testid="funds-notice-open" onClick={props.onOpenNotice}>
          {`${sendText(locale, "noticeTitle")} · ${sendText(locale, "noticeDetails")}`}
        </Button>
      ) : (
        <p role="alert" className="text-sm text-destructive">
          {check.message ?? txText(locale, "txRoutingInsufficient")}
        </p>
      )}
      <Button tone="outline" size="sm" data-testid="funds-retry" onClick={props.onRetry}>
        {sendText(locale, "fundsRetry")}
      </Button>
    </div>
  );
}

/** Far above any address; a longer paste is cut at once. */
export const RECIPIENT_MAX_LENGTH = 256;
/** Far above the longest amount (21000000.00000000). */
export const AMOUNT_MAX_LENGTH = 32;

/** What the recipient field takes: the text, cut at the field's bound. */
export function recipientTyping(value: string): string {
  return value.slice(0, RECIPIENT_MAX_LENGTH);
}

/** What the BTC amount field takes: digits with at most one point (a comma becomes the point); else undefined. */
export function amountTyping(value: string): string | undefined {
  const typed = value.replace(/\s/g, "").replace(",", ".");
  return typed.length <= AMOUNT_MAX_LENGTH && /^[0-9]*\.?[0-9]*$/.test(typed) ? typed : undefined;
}

export function ComposeForm(props: ComposeFormProps) {
  const { locale } = useLocale();
  const tx = (key: Parameters<typeof txText>[1], parameters?: Record<string, string | number>) => txText(locale, key, parameters);
  const ids = {
    recipient: useId(),
    amount: useId(),
    fiat: useId(),
    currency: useId(),
    recipientError: useId(),
    amountError: useId(),
    typeCaption: useId(),
    fundingCaption: useId(),
    feeCaption: useId(),
  };
  const { values, errors } = props;
  const bitcoin = values.transferType === "bitcoin";
  const networkLower = props.networkLabel?.toLowerCase() ?? "";
  const placeholder = bitcoin
    ? `${props.addressPrefix ?? "bitcoin"}q... (${props.networkLabel ?? ""} ${tx("txAddress")})`.replace("( ", "(")
    : `velmo1... (${tx("txPrivateAddress")})`;
  const submit = (event: FormEvent) => {
    event.preventDefault();
    props.onSubmit();
  };
  // Enter in a field is a press of the primary button even while the button waits for the check of
  // what was just typed (a browser submits on Enter only through a usable button, and the field
  // has handed its text over and made the form draw the button unusable by then): the screen holds
  // the press until that check answers. A field that keeps Enter for itself marks it handled.
  const enter = (event: KeyboardEvent<HTMLFormElement>) => {
    if (event.key !== "Enter" || event.defaultPrevented || event.nativeEvent.isComposing) return;
    if (!(event.target instanceof HTMLInputElement) || props.busy) return;
    event.preventDefault();
    const form = event.currentTarget;
    if (typeof form.requestSubmit === "function") form.requestSubmit();
    else props.onSubmit();
  };
  const keepFocus = (event: MouseEvent<HTMLButtonElement>) => {
    if (event.button === 0) event.preventDefault();
  };
  const noTier = props.tiers.length === 0;
  const formRef = useRef<HTMLFormElement>(null);
  const problemFocus = props.problemFocus ?? 0;
  useEffect(() => {
    if (problemFocus === 0) return;
    const field = formRef.current?.querySelector<HTMLElement>('[aria-invalid="true"]');
    if (field === null || field === undefined) return;
    // centred, so its label above and its message below are in view too
    if (typeof field.scrollIntoView === "function") field.scrollIntoView({ block: "center" });
    field.focus({ preventScroll: true });
  }, [problemFocus]);
  return (
    <section data-screen="send" aria-labelledby="send-title" className="flex flex-col gap-6">
      <SendHeading />
      <Card>
        <CardContent>
          <form ref={formRef} noValidate onSubmit={submit} onKeyDown={enter} data-testid="compose-form" className="flex flex-col gap-6">
            {/* groups with a caption rather than fieldsets: WebKit lays a fieldset out with its
                legend's height twice once the form is shown again after a receipt hid it */}
            <div role="group" aria-labelledby={ids.typeCaption}>
              <div id={ids.typeCaption} className="mb-2 text-sm font-medium">
                {tx("txTransferNetwork")}
              </div>
              <div role="radiogroup" aria-label={tx("txTransferNetwork")} className="flex flex-col gap-3 sm:flex-row">
                <TypeCard
                  testId="type-private"
                  selected={!bitcoin}
                  disabled={props.busy}
                  onSelect={() => props.onTypeChange("private")}
                  icon={<Shield aria-hidden="true" className="size-5" />}
                  title={tx("txPrivateBalance")}
                  description={tx("txPrivateDestinationDescription")}
                />
                <TypeCard
                  testId="type-bitcoin"
                  selected={bitcoin}
                  disabled={props.busy || !props.externalPossible}
                  onSelect={() => props.onTypeChange("bitcoin")}
                  icon={<Bitcoin aria-hidden="true" className="size-5" />}
                  title={tx("txExternalBitcoin", { network: props.networkLabel ?? "" })}
                  description={
                    !props.statusKnown
                      ? tx("txExternalDisabled")
                      : props.clientSigning
                        ? tx("txClientSignerDescription", { network: networkLower })
                        : tx("txCoreSignerDescription", { network: networkLower })
                  }
                />
              </div>
            </div>

            {bitcoin && props.clientSigning && (
              <div role="group" aria-labelledby={ids.fundingCaption} data-testid="funding-source">
                <div id={ids.fundingCaption} className="mb-2 text-sm font-medium">
                  {sendText(locale, "fundingSource")}
                </div>
                <div role="radiogroup" aria-label={sendText(locale, "fundingSource")} className="flex flex-col gap-3 sm:flex-row">
                  <TypeCard
                    testId="funding-private-first"
                    selected={props.fundingSource === "private-first"}
                    disabled={props.busy}
                    onSelect={() => props.onFundingChange("private-first")}
                    icon={<Shield aria-hidden="true" className="size-5" />}
                    title={nameChain(sendText(locale, "fundingPrivateFirst"), props.chain)}
                    description={nameChain(sendText(locale, "fundingPrivateFirstDescription"), props.chain)}
                  />
                  <TypeCard
                    testId="funding-mainnet-only"
                    selected={props.fundingSource === "mainnet-only"}
                    disabled={props.busy}
                    onSelect={() => props.onFundingChange("mainnet-only")}
                    icon={<Bitcoin aria-hidden="true" className="size-5" />}
                    title={nameChain(sendText(locale, "fundingMainnetOnly"), props.chain)}
                    description={nameChain(sendText(locale, "fundingMainnetOnlyDescription"), props.chain)}
                  />
                </div>
              </div>
            )}

            <div className="flex flex-col gap-2">
              <Label htmlFor={ids.recipient}>{tx("txRecipientAddress")}</Label>
              <SettlingInput
                id={ids.recipient}
                data-testid="recipient"
                dir="ltr"
                autoComplete="off"
                spellCheck={false}
                className="font-mono text-base [unicode-bidi:isolate]"
                style={{ fontSize: 16, textAlign: "left" }}
                placeholder={placeholder}
                value={values.recipient}
                disabled={props.busy}
                aria-invalid={errors.recipient !== undefined}
                aria-describedby={errors.recipient !== undefined ? ids.recipientError : undefined}
                maxLength={RECIPIENT_MAX_LENGTH}
                takeTyped={recipientTyping}
                onTyped={(typed) => props.onTyped?.("recipient", typed)}
                onValueChange={props.onRecipientChange}
                onBlur={props.onRecipientBlur}
              />
              {/* the message's line is held while there is none: the rows below stay where they are */}
              <div className="min-h-[1.5em] text-sm">
                {errors.recipient !== undefined && (
                  <p id={ids.recipientError} role="alert" data-testid="recipient-error" className="text-destructive">
                    {messageText(locale, errors.recipient)}
                  </p>
                )}
              </div>
              {props.contactPicker}
            </div>

            <div className="flex flex-col gap-2">
              <Label htmlFor={props.entryCurrency === "BTC" ? ids.amount : ids.fiat}>
                {tx("txRecipientAmount")}
                {bitcoin && !props.clientSigning && props.availableOnChain !== undefined && (
                  <span className="ms-2 text-xs font-normal text-muted-foreground">{tx("txAvailable", { amount: props.availableOnChain })}</span>
                )}
              </Label>
              <div className="flex gap-2">
                {props.entryCurrency === "BTC" ? (
                  <SettlingInput
                    id={ids.amount}
                    data-testid="amount"
                    type="text"
                    dir="ltr"
                    inputMode="decimal"
                    autoComplete="off"
                    spellCheck={false}
                    placeholder="0.00000000"
                    maxLength={AMOUNT_MAX_LENGTH}
                    value={values.amount}
                    disabled={props.busy}
                    aria-invalid={errors.amount !== undefined}
                    aria-describedby={errors.amount !== undefined ? ids.amountError : undefined}
                    // the field holds only what can be read as a BTC amount: digits and one point
                    takeTyped={amountTyping}
                    onTyped={(typed) => props.onTyped?.("amount", typed)}
                    onValueChange={props.onAmountChange}
                    onRefused={props.onAmountRefused}
                    onBlur={props.onAmountBlur}
                  />
                ) : (
                  <SettlingInput
                    id={ids.fiat}
                    data-testid="fiat-amount"
                    type="text"
                    dir="ltr"
                    inputMode="decimal"
                    value={props.fiatText}
                    disabled={props.busy}
                    aria-invalid={props.fiatError !== undefined || errors.amount !== undefined}
                    aria-describedby={props.fiatError !== undefined || errors.amount !== undefined ? ids.amountError : undefined}
                    onTyped={(typed) => props.onTyped?.("fiat", typed)}
                    onValueChange={props.onFiatChange}
                  />
                )}
                <Select value={props.entryCurrency} onValueChange={props.onCurrencyChange} disabled={props.busy}>
                  <SelectTrigger id={ids.currency} data-testid="currency" aria-label={tx("txRecipientAmount")} className="w-28">
                    <SelectValue />
                  </SelectTrigger>
                  <SelectContent>
                    {["BTC", ...ENTRY_FIAT_CURRENCIES].map((code) => (
                      <SelectItem key={code} value={code}>
                        {code}
                      </SelectItem>
                    ))}
                  </SelectContent>
                </Select>
                {bitcoin && (
                  <Button tone="outline" data-testid="maximum" aria-label={tx("txUseMaximum")} disabled={props.busy} onClick={props.onMaximum}>
                    {props.maximumRunning === true && <Spinner label={tx("txUseMaximum")} className="size-4" />}
                    {tx("txMaximum")}
                  </Button>
                )}
              </div>
              {/* the indicative line and the message each hold their line while empty */}
              <div className="min-h-[1.5em] text-xs">
                {props.amountLine !== undefined && (
                  <p data-testid="amount-line" className="text-muted-foreground">
                    {props.amountLine}
                  </p>
                )}
              </div>
              <div className="min-h-[1.5em] text-sm">
                {(props.fiatError ?? errors.amount) !== undefined ? (
                  <p id={ids.amountError} role="alert" data-testid="amount-error" className="text-destructive">
                    {props.fiatError ?? messageText(locale, errors.amount!)}
                  </p>
                ) : (
                  bitcoin &&
                  props.maximumRefusal !== undefined && (
                    <p role="alert" data-testid="maximum-refusal" className="text-destructive">
                      {props.maximumRefusal}
                    </p>
                  )
                )}
              </div>
            </div>

            {bitcoin ? (
              <div className="flex flex-col gap-1 text-sm" data-testid="fee-section">
                <p>{tx("txExternalFeePolicy")}</p>
                <p className="text-muted-foreground">
                  {props.clientSigning ? tx("txEnvelopeExplanation", { network: networkLower }) : tx("txCoreFeeExplanation", { network: networkLower })}
                </p>
              </div>
            ) : (
              <div role="group" aria-labelledby={ids.feeCaption} data-testid="fee-section">
                <div id={ids.feeCaption} className="mb-2 text-sm font-medium">
                  {tx("txServiceFeeTier")}
                </div>
                <div className="flex flex-col gap-2">
                  {noTier ? (
                    <p role="alert" data-testid="no-fee-tier" className="text-sm text-destructive">
                      {tx("txNoFeeTier")}
                    </p>
                  ) : (
                    <>
                      {props.selectedTier !== undefined && (
                        <p className="text-sm text-muted-foreground" data-testid="fee-summary">
                          {tx("txFeeSummary", {
                            name: tierDisplayName(locale, props.selectedTier),
                            percent: props.selectedTier.feePercent,
                            window: tierWindowText(locale, props.selectedTier),
                          })}
                        </p>
                      )}
                      <div role="radiogroup" aria-label={tx("txServiceFeeTier")} className="grid grid-cols-2 gap-2 sm:grid-cols-3">
                        {props.tiers.map((tier) => {
                          const id = tierIdOf(tier);
                          const selected = props.selectedTier !== undefined && tierIdOf(props.selectedTier) === id;
                          return (
                            <button
                              key={id}
                              type="button"
                              role="radio"
                              aria-checked={selected}
                              data-testid={`tier-${id}`}
                              disabled={props.busy}
                              onClick={() => props.onTierChange(id)}
                              className={cn(
                                "flex cursor-pointer flex-col items-start rounded-md border p-2 text-start text-sm disabled:cursor-not-allowed disabled:opacity-50",
                                selected ? "border-primary bg-primary/10" : "border-border hover:bg-muted",
                              )}
                            >
                              <span className="font-medium">{tierDisplayName(locale, tier)}</span>
                              <span dir="ltr">{`${tier.feePercent}%`}</span>
                              <span className="text-xs text-muted-foreground">{tierWindowText(locale, tier)}</span>
                            </button>
                          );
                        })}
                      </div>
                    </>
                  )}
                  {props.feeCapLine !== undefined && <p className="text-xs text-muted-foreground">{props.feeCapLine}</p>}
                </div>
              </div>
            )}

            <div className="flex flex-col gap-3" data-testid="compose-actions">
              {/* two lines of the check's text are held while it has none (checking, passed and
                  left to the preview fit them), so the button below stays under the pointer */}
              <div className="min-h-[3em] text-sm">
                <FundsCheckLine check={props.check} fingerprint={props.fingerprint} onRetry={props.onRetry} onOpenNotice={props.onOpenNotice} />
              </div>

              {/* a press leaves the focus where it is: a field left on the press would hand its
                  text over at once, the button would turn unusable for the check of it before the
                  click, and the press would be lost; the submission takes the text instead */}
              <Button type="submit" data-testid="submit-preview" disabled={!props.submitEnabled || noTier} onMouseDown={keepFocus}>
                {props.previewRunning && <Spinner label={tx("txPreviewTransfer")} className="size-4" />}
                {props.check?.state === "client-check" && props.check.fingerprint === props.fingerprint
                  ? sendText(locale, "fundsCheckSubmit")
                  : tx("txPreviewTransfer")}
              </Button>
            </div>
          </form>
        </CardContent>
      </Card>
    </section>
  );
}
