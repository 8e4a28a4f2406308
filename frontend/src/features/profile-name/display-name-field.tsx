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
import { profileNameText, type ProfileNameTexts } from "./profile-name-texts";

export interface DisplayNameFieldProps {
  walletId: string | null;
  label: string;
  fallback: string;
  id: string;
}

type Outcome = "saved" | "syncDeferred" | null;

/**
 * Why the saved name could not be read: the keyring locked or not running, the record's key gone
 * from every keyring (the record can never be opened again, and a new name can be written), the key
 * in a keyring other than the default one, or anything else.
 */
export type DisplayNameLoadFailure = "keyring" | "keyMissing" | "otherKeyring" | "unreadable";

const LOAD_FAILURE_TEXT = {
  keyring: "nameKeyring",
  keyMissing: "nameKeyMissing",
  otherKeyring: "nameOtherKeyring",
  unreadable: "nameUnreadable",
} as const satisfies Record<DisplayNameLoadFailure, keyof ProfileNameTexts>;

// The native failure texts of the display-name store that name their cause.
const NO_PROTECTION = "local operating-system protection is unavailable";
const KEY_MISSING = "the display name's key is missing from the operating-system keyring";
const OTHER_KEYRING = "the display name's key is in a keyring other than the default one";

export function displayNameLoadFailure(reason: unknown): DisplayNameLoadFailure {
  const text = typeof reason === "string" ? reason : reason instanceof Error ? reason.message : "";
  if (text === KEY_MISSING) return "keyMissing";
  if (text === OTHER_KEYRING) return "otherKeyring";
  if (text === NO_PROTECTION || text.startsWith(`${NO_PROTECTION}:`)) return "keyring";
  return "unreadable";
}

export function DisplayNameField({ walletId, label, fallback, id }: DisplayNameFieldProps) {
  const { locale } = useLocale();
  const text = profileNameText(locale);
  const [name, setName] = useState<string | null>(null);
  const [failure, setFailure] = useState<DisplayNameLoadFailure | null>(null);
  const [open, setOpen] = useState(false);
  const [outcome, setOutcome] = useState<Outcome>(null);

  useEffect(() => {
    if (walletId === null) return;
    let current = true;
    nativeWallet.profileDisplayName().then(
      (loaded) => {
        if (current && getWalletSessionIdentitySnapshot() === walletId && typeof loaded === "string") setName(loaded);
      },
      (reason: unknown) => {
        if (current) setFailure(displayNameLoadFailure(reason));
      },
    );
    return () => {
      current = false;
    };
  }, [walletId]);

  // A name that can never be read again does not block the wallet's name: the new one is written
  // into a new record (the native store keeps the unreadable one beside it).
  const startsAnew = name === null && failure === "keyMissing";
  const editable = walletId !== null && ((name !== null && failure === null) || startsAnew);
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
      {failure !== null && <p className="text-sm text-destructive">{text[LOAD_FAILURE_TEXT[failure]]}</p>}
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
      {open && walletId !== null && (name !== null || startsAnew) && (
        <ProfileNameDialog
          walletId={walletId}
          currentName={name ?? fallback}
          label={label}
          onClose={(result) => {
            setOpen(false);
            if (result === null || getWalletSessionIdentitySnapshot() !== walletId) return;
            setName(result.name);
            setFailure(null);
            setOutcome(result.synchronized ? "saved" : "syncDeferred");
          }}
        />
      )}
    </div>
  );
}
