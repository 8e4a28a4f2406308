// The receive screen at "/receive": the wallet's private identity address and a Bitcoin address
// for the service's configured network, each as text, QR image and copy button; a watch-only
// wallet shows its monitored source instead. The client-owned address is the first receive
// address of the wallet's own BIP84 account, shown only once the service has accepted the account.

import { Loader2, ShieldCheck, TriangleAlert } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { registerBitcoinPublicAccount } from "../../api/bitcoin-account-registration";
import { createBitcoinReceiveAddress, requestBitcoinStatus, type ReceiveNetworkStatus } from "../../api/bitcoin-receive";
import { describeRuntimeError } from "../../api/api-runtime";
import { isNativeDesktop } from "../../native-bridge/desktop";
import { txText, useLocale, type TextParameters, type TxTextKey } from "../../i18n";
import { toast } from "../../lib/toast-store";
import { nativeWallet } from "../../native-bridge/native-wallet";
import type { WatchOnlyFormat } from "../../native-bridge/native-records";
import { getDesktopSession } from "../../session/desktop-session";
import { Button } from "../../ui/button";
import { QrCode } from "../../ui/qr-code";
import { AddressCard } from "./address-card";
import { clientOwnedAvailable, receiveMode, receiveNetworkNaming } from "./receive-mode";

type CopiedCard = "private" | "btc" | "source";
interface WatchSource {
  source: string;
  format: WatchOnlyFormat | string;
}

export const COPIED_MARK_MS = 2_000;

export function networkMismatchMessage(accountNetwork: string, requested: string): string {
  return `Native wallet returned a ${accountNetwork} account for ${requested}`;
}

function errorText(error: unknown, fallback: string): string {
  const text = describeRuntimeError(error);
  return text.trim() === "" ? fallback : text;
}

function QrBox({ value, label }: { value: string; label: string }) {
  return (
    <div className="rounded-lg bg-white p-2">
      <QrCode value={value} size={160} label={label} errorText={label} data-testid="address-qr" />
    </div>
  );
}

export function ReceivePage() {
  const { locale, t } = useLocale();
  const tx = useCallback((key: TxTextKey, parameters?: TextParameters) => txText(locale, key, parameters), [locale]);
  const placeholder = tx("txUnlockAddress");

  const [privateAddress, setPrivateAddress] = useState("");
  const [bitcoinAddress, setBitcoinAddress] = useState("");
  const [status, setStatus] = useState<ReceiveNetworkStatus | null>(null);
  const [watchOnly, setWatchOnly] = useState<WatchSource | null>(null);
  const [generating, setGenerating] = useState(false);
  const [error, setError] = useState("");
  const [copied, setCopied] = useState<CopiedCard | null>(null);
  const shown = useRef(true);
  const watchRef = useRef<WatchSource | null>(null);
  const copyTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  const loadClientOwnedAddress = useCallback(async (network: string) => {
    const session = await getDesktopSession();
    if (!shown.current) return;
    setPrivateAddress(session.local.velmorant_address);
    const account = await nativeWallet.publicBitcoinAccount(network);
    if (account.network !== network) throw new Error(networkMismatchMessage(account.network, network));
    await registerBitcoinPublicAccount(session.accessToken, account);
    if (shown.current) setBitcoinAddress(account.first_receive_address);
  }, []);

  useEffect(() => {
    shown.current = true;
    requestBitcoinStatus().then(
      (loaded) => {
        if (!shown.current) return;
        setStatus(loaded);
        let mode;
        try {
          mode = receiveMode(loaded, isNativeDesktop());
        } catch {
          return;
        }
        if (mode !== "client-owned") return;
        loadClientOwnedAddress(loaded.configuredNetwork).catch((failure: unknown) => {
          if (shown.current) setError(describeRuntimeError(failure));
        });
      },
      (failure: unknown) => {
        if (shown.current) setError(describeRuntimeError(failure));
      },
    );
    if (isNativeDesktop()) {
      nativeWallet.publicInfo().then(
        (info) => {
          if (!shown.current) return;
          if (info.wallet_kind === "watch_only") {
            const source = { source: info.watch_only_source ?? "", format: info.watch_only_format ?? "address" };
            watchRef.current = source;
            setWatchOnly(source);
            if (source.format === "address" && source.source !== "") {
              if (source.source.startsWith("velmo")) setPrivateAddress(source.source);
              else setBitcoinAddress(source.source);
            }
          } else {
            setPrivateAddress(info.velmorant_address);
          }
        },
        () => {},
      );
    }
    return () => {
      shown.current = false;
      clearTimeout(copyTimer.current);
    };
  }, [loadClientOwnedAddress]);

  const generate = async () => {
    setGenerating(true);
    setError("");
    try {
      if (watchRef.current !== null) throw new Error(tx("txCannotGenerateWatchOnly"));
      const mode = receiveMode(status, isNativeDesktop());
      if (mode === "client-owned") {
        await loadClientOwnedAddress(status!.configuredNetwork);
      } else {
        const session = await getDesktopSession();
        if (!shown.current) return;
        setPrivateAddress(session.local.velmorant_address);
        const address = await createBitcoinReceiveAddress(session.accessToken);
        if (shown.current) setBitcoinAddress(address);
      }
    } catch (failure) {
      if (shown.current) setError(errorText(failure, tx("txCouldNotCreateAddress")));
    } finally {
      if (shown.current) setGenerating(false);
    }
  };

  const copy = (text: string, card: CopiedCard) => {
    if (text === "" || text === placeholder) return;
    navigator.clipboard?.writeText(text).catch(() => {});
    setCopied(card);
    toast({ title: t("addressCopied"), description: t("copiedClipboard") });
    clearTimeout(copyTimer.current);
    copyTimer.current = setTimeout(() => setCopied(null), COPIED_MARK_MS);
  };

  const naming = receiveNetworkNaming(status?.chain);
  const networkLabel = tx(naming.labelKey);
  const errorBox =
    error === "" ? null : (
      <div role="alert" data-testid="receive-error" className="flex items-start gap-2 rounded-lg border border-red-500/40 bg-red-500/10 p-3 text-sm text-red-700 dark:text-red-300">
        <TriangleAlert aria-hidden="true" className="mt-0.5 size-4 shrink-0" />
        <p dir="auto">{error}</p>
      </div>
    );

  if (watchOnly !== null && watchOnly.format !== "address") {
    return (
      <section data-screen="receive" aria-labelledby="receive-title" className="flex flex-col gap-6">
        <header>
          <h1 id="receive-title" className="text-2xl font-semibold">
            {t("receiveValue")}
          </h1>
          <p className="text-sm text-muted-foreground">{t("watchMonitoring")}</p>
        </header>
        <AddressCard
          testId="watch-source-card"
          title={`${t("monitored")} ${watchOnly.format === "xpub" ? t("extendedPublicKey") : t("descriptor")}`}
          subtitle={t("watchUnavailable")}
          visual={
            <bdi dir="ltr" className="technical-value block font-mono text-xs break-all">
              {watchOnly.source}
            </bdi>
          }
          note={null}
          fieldText={watchOnly.source}
          fieldLabel={t("monitored")}
          copyLabel={copied === "source" ? t("copied") : t("copy")}
          copied={copied === "source"}
          copyDisabled={watchOnly.source === ""}
          onCopy={() => copy(watchOnly.source, "source")}
        />
        {errorBox}
      </section>
    );
  }

  const hasPrivate = privateAddress !== "" && privateAddress !== placeholder;
  const offered = clientOwnedAvailable(status);
  const nodeSummary =
    status === null
      ? tx("txCheckingNode")
      : tx("txNodeSummary", { chain: networkLabel, blocks: String(status.blocks ?? ""), confirmations: String(status.requiredConfirmations ?? "") });

  return (
    <section data-screen="receive" aria-labelledby="receive-title" className="flex flex-col gap-6">
      <header>
        <h1 id="receive-title" className="text-2xl font-semibold">
          {t("receiveBitcoin")}
        </h1>
        <p className="text-sm text-muted-foreground">
          {status === null ? tx("txCheckingNode") : tx("txReceiveNetworkDescription", { chain: networkLabel })}
        </p>
      </header>
      <div className="grid grid-cols-1 gap-4 md:grid-cols-2">
        <AddressCard
          testId="private-address-card"
          accent
          title={t("velmorantPrivate")}
          subtitle={t("internalNetwork")}
          visual={hasPrivate ? <QrBox value={privateAddress} label={t("velmorantPrivate")} /> : <ShieldCheck aria-hidden="true" className="size-24 text-muted-foreground/30" />}
          note={t("authenticatedIdentity")}
          fieldText={hasPrivate ? privateAddress : placeholder}
          fieldLabel={t("velmorantPrivate")}
          copyLabel={copied === "private" ? t("copied") : t("copy")}
          copied={copied === "private"}
          copyDisabled={!hasPrivate}
          onCopy={() => copy(privateAddress, "private")}
        />
        <AddressCard
          testId="bitcoin-address-card"
          title={`Bitcoin ${networkLabel}`}
          subtitle={nodeSummary}
          visual={
            bitcoinAddress !== "" ? (
              <QrBox value={bitcoinAddress} label={`Bitcoin ${networkLabel}`} />
            ) : (
              <Button onClick={() => void generate()} disabled={generating || status === null} data-testid="receive-generate">
                {generating ? <Loader2 aria-hidden="true" className="animate-spin" /> : null}
                {offered ? t("loadAddress") : t("generateAddress")}
              </Button>
            )
          }
          note={offered ? tx("txClientOwnedAddress", { prefix: naming.prefix }) : tx("txConfiguredAddressesOnly", { prefix: naming.prefix })}
          fieldText={bitcoinAddress !== "" ? bitcoinAddress : t("noAddress")}
          fieldLabel={`Bitcoin ${networkLabel}`}
          copyLabel={copied === "btc" ? t("copied") : t("copy")}
          copied={copied === "btc"}
          copyDisabled={bitcoinAddress === ""}
          onCopy={() => copy(bitcoinAddress, "btc")}
        />
      </div>
      {errorBox}
      <p className="flex items-start gap-2 text-xs text-amber-700 dark:text-amber-300">
        <TriangleAlert aria-hidden="true" className="mt-0.5 size-4 shrink-0" />
        {tx("txNetworkWarning", { chain: networkLabel, prefix: naming.prefix })}
      </p>
    </section>
  );
}
