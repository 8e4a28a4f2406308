// Importing a portable backup file: the file's text, its backup password and a new local vault
// password (held to the new-password policy) become a stored, unlocked wallet.

import { FileUp } from "lucide-react";
import { useEffect, useRef, useState, type FormEvent } from "react";
import { nativeWallet } from "../../../native-wallet";
import { Input } from "../../../ui/input";
import { Label } from "../../../ui/label";
import { WALLET_NAME_MAX_UNITS } from "../creation-card";
import { failureText } from "../failure-text";
import { meetsPasswordPolicy } from "../password/password-policy";
import { PasswordPolicyChecklist } from "../password/password-policy-checklist";
import { SetupCard } from "../setup-card";
import { useSetupTexts } from "../use-setup-texts";
import { TextFileChooser, type ChosenFile } from "./text-file-chooser";

export function ImportBackupCard({ onImported, resetSession }: { onImported: () => void; resetSession: () => void }) {
  const text = useSetupTexts();
  const [walletName, setWalletName] = useState(() => text.setup("importedBackup"));
  const [file, setFile] = useState<ChosenFile | null>(null);
  const [backupPassword, setBackupPassword] = useState("");
  const [password, setPassword] = useState("");
  const [confirmation, setConfirmation] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const ready =
    !busy &&
    file !== null &&
    backupPassword !== "" &&
    meetsPasswordPolicy(password) &&
    confirmation === password &&
    walletName.trim() !== "";

  async function importBackup(event: FormEvent) {
    event.preventDefault();
    if (!ready || file === null) return;
    setBusy(true);
    setError("");
    const typed = { backupPassword, password, confirmation };
    setBackupPassword("");
    setPassword("");
    setConfirmation("");
    try {
      await nativeWallet.importPortableBackup(file.text, typed.backupPassword, typed.password, walletName, typed.confirmation);
      resetSession();
      if (mounted.current) onImported();
    } catch (reason) {
      if (mounted.current) setError(failureText(reason));
    } finally {
      if (mounted.current) setBusy(false);
    }
  }

  return (
    <SetupCard icon={FileUp} title={text.setup("importBackup")}>
      {error === "" ? null : (
        <p role="alert" className="rounded-md border border-destructive/50 bg-destructive/10 p-3 text-sm text-destructive">
          {error}
        </p>
      )}
      <p className="text-sm text-muted-foreground">{text.setup("importBackupDescription")}</p>
      <form className="space-y-4" onSubmit={importBackup} noValidate>
        <div className="space-y-1">
          <Label htmlFor="import-wallet-name">{text.setup("walletName")}</Label>
          <Input
            id="import-wallet-name"
            className="h-10 text-base"
            maxLength={WALLET_NAME_MAX_UNITS}
            placeholder={text.setup("restoredWallet")}
            autoComplete="off"
            value={walletName}
            onChange={(event) => setWalletName(event.target.value)}
          />
        </div>
        <div className="space-y-1">
          <p className="text-sm font-medium">{text.setup("backupFile")}</p>
          <TextFileChooser
            label={text.setup("selectBackup")}
            chosenName={file?.name ?? ""}
            disabled={busy}
            onChosen={(chosen) => {
              setFile(chosen);
              setError("");
            }}
            onReadFailed={() => {
              setFile(null);
              setError(text.setup("failedReadBackup"));
            }}
          />
        </div>
        <div className="space-y-1">
          <Label htmlFor="import-backup-pwd">{text.setup("backupPassword")}</Label>
          <Input
            id="import-backup-pwd"
            type="password"
            className="h-10 text-base"
            autoComplete="off"
            placeholder={text.setup("decryptionPassword")}
            value={backupPassword}
            onChange={(event) => setBackupPassword(event.target.value)}
          />
        </div>
        <div className="space-y-1">
          <Label htmlFor="import-local-pwd">{text.setup("newVaultPassword")}</Label>
          <Input
            id="import-local-pwd"
            type="password"
            className="h-10 text-base"
            autoComplete="new-password"
            placeholder={text.setup("localLockPassword")}
            value={password}
            onChange={(event) => setPassword(event.target.value)}
          />
        </div>
        <div className="space-y-1">
          <Label htmlFor="import-local-pwd-confirm">{text.password("confirmPassword")}</Label>
          <Input
            id="import-local-pwd-confirm"
            type="password"
            className="h-10 text-base"
            autoComplete="new-password"
            placeholder={text.password("confirmPassword")}
            value={confirmation}
            onChange={(event) => setConfirmation(event.target.value)}
          />
        </div>
        <PasswordPolicyChecklist password={password} confirmation={confirmation} locale={text.locale} />
        {confirmation !== "" && confirmation !== password ? (
          <p className="text-sm text-destructive">{text.password("passwordsDoNotMatch")}</p>
        ) : null}
        <button type="submit" className="qor-generate-wallet" data-password-policy="true" disabled={!ready}>
          {text.setup("importBackup")}
        </button>
      </form>
    </SetupCard>
  );
}
