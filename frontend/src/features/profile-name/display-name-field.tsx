// The display-name field of the settings page's profile tab: the name the native side keeps
// (read-only here), and the button that opens the dialog to change it.

import { Pencil } from "lucide-react";
import { useEffect, useState } from "react";
import { useLocale } from "../../i18n";
import { nativeWallet } from "../../native-bridge/native-wallet";
import { getWalletSessionIdentitySnapshot } from "../../session/desktop-session";
import { Button } from "../../ui/button";
import { Input } from "../../ui/input";
import { ProfileNameDialog } from "./profile-name-dialog";
import { profileNameText } from "./profile-name-texts";

export interface DisplayNameFieldProps {
  walletId: string | null;
  label: string;
  fallback: string;
  id: string;
}

type Outcome = "saved" | "syncDeferred" | null;

export function DisplayNameField({ walletId, label, fallback, id }: DisplayNameFieldProps) {
  const { locale } = useLocale();
  const text = profileNameText(locale);
  const [name, setName] = useState<string | null>(null);
  const [failed, setFailed] = useState(false);
  const [open, setOpen] = useState(false);
  const [outcome, setOutcome] = useState<Outcome>(null);

  useEffect(() => {
    if (walletId === null) return;
    let current = true;
    nativeWallet.profileDisplayName().then(
      (loaded) => {
        if (current && getWalletSessionIdentitySnapshot() === walletId && typeof loaded === "string") setName(loaded);
      },
      () => current && setFailed(true),
    );
    return () => {
      current = false;
    };
  }, [walletId]);

  const editable = walletId !== null && name !== null && !failed;
  return (
    <div className="flex flex-col gap-1.5">
      <label htmlFor={id} className="text-sm font-medium">
        {label}
      </label>
      <div className="flex gap-2">
        <Input id={id} readOnly dir="auto" value={name ?? fallback} />
        <Button
          tone="outline"
          size="icon"
          title={text.edit}
          aria-label={text.edit}
          disabled={!editable}
          onClick={() => {
            setOutcome(null);
            setOpen(true);
          }}
        >
          <Pencil aria-hidden="true" className="size-4" />
        </Button>
      </div>
      {failed && <p className="text-sm text-destructive">{text.failed}</p>}
      {outcome === "saved" && (
        <p role="status" className="text-sm text-muted-foreground">
          {text.saved}
        </p>
      )}
      {outcome === "syncDeferred" && (
        <p role="alert" className="text-sm text-destructive">
          {text.syncDeferred}
        </p>
      )}
      {open && walletId !== null && name !== null && (
        <ProfileNameDialog
          walletId={walletId}
          currentName={name}
          label={label}
          onClose={(result) => {
            setOpen(false);
            if (result === null || getWalletSessionIdentitySnapshot() !== walletId) return;
            setName(result.name);
            setOutcome(result.synchronized ? "saved" : "syncDeferred");
          }}
        />
      )}
    </div>
  );
}
