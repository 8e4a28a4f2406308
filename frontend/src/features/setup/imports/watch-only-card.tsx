// Importing a watch-only wallet: a public address, extended public key or output descriptor on
// regtest or signet becomes a wallet that can be monitored and never signs. The native side
// checks the source; the page only requires it and the name to be non-blank.

import { Eye } from "lucide-react";
import { useState, type FormEvent } from "react";
import { nativeWallet } from "../../../native-bridge/native-wallet";
import type { WatchOnlyFormat } from "../../../native-bridge/native-records";
import { Button } from "../../../ui/button";
import { Textarea } from "../../../ui/input";
import { Label } from "../../../ui/label";
import { Spinner } from "../../../ui/spinner";
import { FormCard, WalletNameField } from "../card-parts";
import { useBusyStep } from "../use-busy-step";
import { useSetupTexts } from "../use-setup-texts";

export const WATCH_ONLY_FORMATS = [
  ["address", "address"],
  ["xpub", "extendedPublicKey"],
  ["descriptor", "outputDescriptor"],
] as const satisfies ReadonlyArray<readonly [WatchOnlyFormat, string]>;
export const WATCH_ONLY_NETWORKS = ["regtest", "signet"] as const;
type WatchOnlyNetwork = (typeof WATCH_ONLY_NETWORKS)[number];

const SELECT_CLASSES = "h-10 w-full rounded-md border border-input bg-background px-3 text-sm text-foreground";

export function WatchOnlyCard({ onImported, resetSession }: { onImported: () => void; resetSession: () => void }) {
  const text = useSetupTexts();
  const [walletName, setWalletName] = useState(() => text.setup("watchOnlyDefaultName"));
  const [format, setFormat] = useState<WatchOnlyFormat>("address");
  const [network, setNetwork] = useState<WatchOnlyNetwork>("regtest");
  const [source, setSource] = useState("");
  const { busy, error, run, mounted } = useBusyStep();

  const ready = !busy && walletName.trim() !== "" && source.trim() !== "";

  async function importWatchOnly(event: FormEvent) {
    event.preventDefault();
    if (!ready) return;
    await run(async () => {
      await nativeWallet.importWatchOnlyWallet(source.trim(), format, network, walletName);
      resetSession();
      if (mounted.current) onImported();
    });
  }

  return (
    <FormCard
      icon={Eye}
      title={text.setup("watchOnlyWallet")}
      error={error}
      description={text.setup("watchOnlyDescription")}
      onSubmit={importWatchOnly}
    >
      <WalletNameField
        id="watch-wallet-name"
        label={text.setup("label")}
        placeholder={text.setup("tracker")}
        value={walletName}
        onValue={setWalletName}
      />
      <div className="grid grid-cols-2 gap-3">
        <div className="space-y-1">
          <Label htmlFor="watch-format">{text.setup("format")}</Label>
          <select
            id="watch-format"
            className={SELECT_CLASSES}
            value={format}
            onChange={(event) => setFormat(event.target.value as WatchOnlyFormat)}
          >
            {WATCH_ONLY_FORMATS.map(([value, key]) => (
              <option key={value} value={value}>
                {text.setup(key)}
              </option>
            ))}
          </select>
        </div>
        <div className="space-y-1">
          <Label htmlFor="watch-network">{text.setup("network")}</Label>
          <select
            id="watch-network"
            className={SELECT_CLASSES}
            value={network}
            onChange={(event) => setNetwork(event.target.value as WatchOnlyNetwork)}
          >
            {WATCH_ONLY_NETWORKS.map((value) => (
              <option key={value} value={value}>
                {text.setup(value)}
              </option>
            ))}
          </select>
        </div>
      </div>
      <div className="space-y-1">
        <Label htmlFor="watch-source">{text.setup("publicSource")}</Label>
        <Textarea
          id="watch-source"
          className="font-mono text-sm"
          dir="ltr"
          rows={3}
          spellCheck={false}
          autoComplete="off"
          placeholder={text.setup("enterSource", { format })}
          value={source}
          onChange={(event) => setSource(event.target.value)}
        />
      </div>
      <Button type="submit" className="w-full" disabled={!ready}>
        {busy ? <Spinner label={text.general("loading")} aria-hidden="true" /> : null}
        {text.setup("importWatchOnly")}
      </Button>
    </FormCard>
  );
}
