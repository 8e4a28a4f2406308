// Importing a portable backup file: the file's text, its backup password and a new local vault
// password (held to the new-password policy) become a stored, unlocked wallet. A wrong backup
// password empties only its own field (focused for the next try); the new vault password stays.

import { FileUp } from "lucide-react";
import { useState, type FormEvent } from "react";
import { secretFailureText } from "../../../i18n/password-lockout-text";
import { passwordFailureKind } from "../../../lib/password-lockout";
import { nativeWallet } from "../../../native-bridge/native-wallet";
import { FormCard, LabeledInput, NewPasswordFields, PolicySubmitButton, WalletNameField, useNewPassword } from "../card-parts";
import { setupFailureText } from "../vault-failure";
import { useBusyStep } from "../use-busy-step";
import { useSetupTexts } from "../use-setup-texts";
import { TextFileChooser, type ChosenFile } from "./text-file-chooser";

const BACKUP_PASSWORD_ID = "import-backup-pwd";

export function ImportBackupCard({ onImported, resetSession }: { onImported: () => void; resetSession: () => void }) {
  const text = useSetupTexts();
  const [walletName, setWalletName] = useState(() => text.setup("importedBackup"));
  const [file, setFile] = useState<ChosenFile | null>(null);
  const [backupPassword, setBackupPassword] = useState("");
  const newPassword = useNewPassword();
  const { busy, error, setError, run, mounted } = useBusyStep();

  const ready =
    !busy &&
    file !== null &&
    backupPassword !== "" &&
    newPassword.acceptable &&
    walletName.trim() !== "";

  async function importBackup(event: FormEvent) {
    event.preventDefault();
    if (!ready || file === null) return;
    const typed = { backupPassword, ...newPassword.take(), text: file.text };
    setBackupPassword("");
    await run(async () => {
      try {
        await nativeWallet.importPortableBackup(typed.text, typed.backupPassword, typed.password, walletName, typed.confirmation);
      } catch (reason) {
        if (passwordFailureKind(reason) !== undefined && mounted.current) {
          newPassword.giveBack({ password: typed.password, confirmation: typed.confirmation });
          document.getElementById(BACKUP_PASSWORD_ID)?.focus();
        }
        throw reason;
      }
      resetSession();
      if (mounted.current) onImported();
    }, (reason) => secretFailureText(text.locale, "backupPassword", reason) ?? setupFailureText(text.setup, reason));
  }

  return (
    <FormCard
      icon={FileUp}
      title={text.setup("importBackup")}
      error={error}
      description={text.setup("importBackupDescription")}
      onSubmit={importBackup}
    >
      <WalletNameField
        id="import-wallet-name"
        label={text.setup("walletName")}
        placeholder={text.setup("restoredWallet")}
        value={walletName}
        onValue={setWalletName}
      />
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
      <LabeledInput
        id={BACKUP_PASSWORD_ID}
        type="password"
        label={text.setup("backupPassword")}
        autoComplete="off"
        placeholder={text.setup("decryptionPassword")}
        value={backupPassword}
        onValue={setBackupPassword}
      />
      <NewPasswordFields
        id="import-local-pwd"
        label={text.setup("newVaultPassword")}
        placeholder={text.setup("localLockPassword")}
        value={newPassword}
      />
      <PolicySubmitButton disabled={!ready}>{text.setup("importBackup")}</PolicySubmitButton>
    </FormCard>
  );
}
