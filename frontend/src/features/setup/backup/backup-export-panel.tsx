// Exporting the open wallet as an encrypted portable backup: a new backup password and its
// confirmation (held to the new-password policy) and the vault password, which the native side
// checks again before it gives out the wallet's secrets (a wrong one counts toward the unlock
// lockout). The file the native side wrote is handed to the browser as a download named after
// the wallet. Every password field is emptied as the command is issued and gets back what was
// typed when the command answers: a refusal (a wrong vault password is chosen, to be typed over)
// or a save dialog the user cancels loses nothing. Once the host has written the file, the panel
// says where and the fields are emptied.

import { type FormEvent, useEffect, useState } from "react";
import { flushSync } from "react-dom";
import { vaultPasswordFailureText } from "../../../i18n/password-lockout-text";
import { passwordFailureKind } from "../../../lib/password-lockout";
import { downloadText } from "../../../lib/download-text";
import { nativeWallet } from "../../../native-bridge/native-wallet";
import type { PublicWalletInfo } from "../../../native-bridge/native-records";
import { Input } from "../../../ui/input";
import { ErrorBox, useNewPassword } from "../card-parts";
import { failureOr } from "../failure-text";
import { PasswordPolicyChecklist } from "../password/password-policy-checklist";
import { useBusyStep } from "../use-busy-step";
import { useSetupTexts } from "../use-setup-texts";
import { isolatedPath, useSavedDownload } from "../use-saved-download";
import { BACKUP_MEDIA_TYPE, backupFileName } from "./backup-file-name";

export function BackupExportPanel({ wallet }: { wallet: Pick<PublicWalletInfo, "wallet_id" | "wallet_name"> }) {
  const text = useSetupTexts();
  const newPassword = useNewPassword();
  const [vaultPassword, setVaultPassword] = useState("");
  const { busy, error, run, mounted } = useBusyStep();
  const { savedPath, expectSave, clearSaved } = useSavedDownload();

  // the file is written: the passwords typed for it leave their fields
  useEffect(() => {
    if (savedPath === null) return;
    newPassword.clear();
    setVaultPassword("");
  }, [savedPath]);

  const ready = !busy && newPassword.acceptable && vaultPassword !== "";
  const prefix = `export-${wallet.wallet_id}`;
  // A wrong vault password, or the lockout after wrong ones, reads as it does at unlock.
  const describe = (reason: unknown) =>
    vaultPasswordFailureText(text.locale, reason) ?? failureOr(reason, text.setup("backupExportFailed"));

  function exportBackup(event: FormEvent) {
    event.preventDefault();
    if (!ready) return;
    const typed = newPassword.take();
    const typedVaultPassword = vaultPassword;
    setVaultPassword("");
    clearSaved();
    const giveBack = () => {
      newPassword.giveBack(typed);
      setVaultPassword(typedVaultPassword);
    };
    void run(async () => {
      let backup: string;
      try {
        backup = await nativeWallet.exportPortableBackup(typed.password, typed.confirmation, typedVaultPassword);
      } catch (reason) {
        if (mounted.current) {
          // drawn at once, so the field chosen below already holds its text again
          flushSync(giveBack);
          // a wrong vault password is the field to type again: it is chosen, so typing replaces it
          if (passwordFailureKind(reason) !== undefined) {
            const field = document.getElementById(`${prefix}-vault-pwd`);
            if (field instanceof HTMLInputElement) {
              field.focus();
              field.select();
            }
          }
        }
        throw reason;
      }
      // the fields show what was typed until the host reports the file written: a save dialog
      // the user cancels leaves them ready for another try
      if (mounted.current) giveBack();
      expectSave();
      downloadText(backupFileName(wallet.wallet_name, Date.now()), backup, BACKUP_MEDIA_TYPE);
    }, describe);
  }

  return (
    <form className="space-y-3 rounded-lg border p-4" onSubmit={exportBackup} noValidate aria-labelledby={`${prefix}-title`}>
      <h3 id={`${prefix}-title`} className="font-semibold">
        {text.setup("exportPortableBackup")}
      </h3>
      <ErrorBox text={error} />
      {savedPath !== null && error === "" ? (
        <p role="status" className="text-sm break-all text-muted-foreground" data-testid="backup-saved">
          {/* the path reads left to right inside a sentence of any direction */}
          {text.setup("backupSavedTo", { path: isolatedPath(savedPath) })}
        </p>
      ) : null}
      <Input
        id={`${prefix}-pwd`}
        type="password"
        aria-label={text.setup("newBackupPassword")}
        placeholder={text.setup("newBackupPassword")}
        autoComplete="new-password"
        value={newPassword.password}
        onChange={(event) => newPassword.onPassword(event.target.value)}
      />
      <Input
        id={`${prefix}-pwd-confirm`}
        type="password"
        aria-label={text.setup("confirmBackupPassword")}
        placeholder={text.setup("confirmBackupPassword")}
        autoComplete="new-password"
        value={newPassword.confirmation}
        onChange={(event) => newPassword.onConfirmation(event.target.value)}
      />
      <PasswordPolicyChecklist password={newPassword.password} confirmation={newPassword.confirmation} locale={text.locale} />
      <Input
        id={`${prefix}-vault-pwd`}
        type="password"
        aria-label={text.setup("vaultPassword")}
        placeholder={text.setup("vaultPassword")}
        autoComplete="current-password"
        value={vaultPassword}
        onChange={(event) => setVaultPassword(event.target.value)}
      />
      <button type="submit" className="qor-generate-wallet" data-password-policy="true" disabled={!ready}>
        {busy ? text.setup("exporting") : text.setup("downloadEncryptedBackup")}
      </button>
      <p className="text-xs text-muted-foreground">{text.setup("exportBackupDescription")}</p>
    </form>
  );
}
