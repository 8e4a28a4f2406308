// Exporting the open wallet as an encrypted portable backup: a new backup password and its
// confirmation (held to the new-password policy), then the file the native side wrote is handed
// to the browser as a download named after the wallet.

import { type FormEvent, useState } from "react";
import { downloadText } from "../../../lib/download-text";
import { nativeWallet } from "../../../native-wallet";
import type { PublicWalletInfo } from "../../../native-records";
import { Input } from "../../../ui/input";
import { ErrorBox } from "../card-parts";
import { useBusyStep } from "../use-busy-step";
import { meetsPasswordPolicy } from "../password/password-policy";
import { PasswordPolicyChecklist } from "../password/password-policy-checklist";
import { useSetupTexts } from "../use-setup-texts";
import { BACKUP_MEDIA_TYPE, backupFileName } from "./backup-file-name";

export function BackupExportPanel({ wallet }: { wallet: Pick<PublicWalletInfo, "wallet_id" | "wallet_name"> }) {
  const text = useSetupTexts();
  const [password, setPassword] = useState("");
  const [confirmation, setConfirmation] = useState("");
  const { busy, error, run, mounted } = useBusyStep();

  const ready = !busy && meetsPasswordPolicy(password) && confirmation === password;
  const prefix = `export-${wallet.wallet_id}`;

  async function exportBackup(event: FormEvent) {
    event.preventDefault();
    if (!meetsPasswordPolicy(password) || confirmation !== password || busy) return;
    const typedPassword = password;
    const typedConfirmation = confirmation;
    setPassword("");
    setConfirmation("");
    await run(async () => {
      const backup = await nativeWallet.exportPortableBackup(typedPassword, typedConfirmation);
      downloadText(backupFileName(wallet.wallet_name, Date.now()), backup, BACKUP_MEDIA_TYPE);
      if (!mounted.current) return;
      setPassword("");
      setConfirmation("");
    });
  }

  return (
    <form className="space-y-3 rounded-lg border p-4" onSubmit={exportBackup} noValidate aria-labelledby={`${prefix}-title`}>
      <h3 id={`${prefix}-title`} className="font-semibold">
        {text.setup("exportPortableBackup")}
      </h3>
      <ErrorBox text={error} />
      <Input
        id={`${prefix}-pwd`}
        type="password"
        aria-label={text.setup("newBackupPassword")}
        placeholder={text.setup("newBackupPassword")}
        autoComplete="new-password"
        value={password}
        onChange={(event) => setPassword(event.target.value)}
      />
      <Input
        id={`${prefix}-pwd-confirm`}
        type="password"
        aria-label={text.setup("confirmBackupPassword")}
        placeholder={text.setup("confirmBackupPassword")}
        autoComplete="new-password"
        value={confirmation}
        onChange={(event) => setConfirmation(event.target.value)}
      />
      <PasswordPolicyChecklist password={password} confirmation={confirmation} locale={text.locale} />
      <button type="submit" className="qor-generate-wallet" data-password-policy="true" disabled={!ready}>
        {busy ? text.setup("exporting") : text.setup("downloadEncryptedBackup")}
      </button>
      <p className="text-xs text-muted-foreground">{text.setup("exportBackupDescription")}</p>
    </form>
  );
}
