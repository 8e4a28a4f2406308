// The encrypted recovery package: created and uploaded from the open wallet (its recovery key is
// shown once, in full, and the package is offered as a file), listed, fetched and deleted on the
// service, and decrypted natively into a new local wallet from a fetched, chosen or pasted
// package and its recovery key. The key and package live only in this card's state.

import { Download, Package, Trash2 } from "lucide-react";
import { useCallback, useEffect, useState } from "react";
import { secretFailureText, vaultPasswordFailureText } from "../../../i18n/password-lockout-text";
import { downloadText } from "../../../lib/download-text";
import { nativeWallet } from "../../../native-bridge/native-wallet";
import { getDesktopSession, recordAuditEvent } from "../../../session/desktop-session";
import { Button } from "../../../ui/button";
import { Input, Textarea } from "../../../ui/input";
import { Label } from "../../../ui/label";
import { BACKUP_MEDIA_TYPE, recoveryPackageFileName } from "../backup/backup-file-name";
import { failureOr } from "../failure-text";
import { usePasswordPrompt } from "../password-prompt";
import { useMounted } from "../use-mounted";
import { SetupCard } from "../setup-card";
import { useSetupTexts } from "../use-setup-texts";
import { TextFileChooser } from "./text-file-chooser";
import {
  deleteRecoveryPackage,
  fetchRecoveryPackage,
  listRecoveryPackages,
  uploadRecoveryPackage,
  type StoredPackage,
} from "./recovery-package-service";

/** The least a new vault password for a package must have; the dialog also holds it to the policy. */
export const PACKAGE_PASSWORD_MIN_UNITS = 12;

export function RecoveryPackageCard({ onRestored, resetSession }: { onRestored: () => void; resetSession: () => void }) {
  const text = useSetupTexts();
  const prompt = usePasswordPrompt();
  const [recoveryKey, setRecoveryKey] = useState("");
  const [shownKey, setShownKey] = useState("");
  const [packageText, setPackageText] = useState("");
  const [packageName, setPackageName] = useState("");
  const [uploaded, setUploaded] = useState(false);
  const [status, setStatus] = useState("");
  const [busy, setBusy] = useState(false);
  const [packages, setPackages] = useState<StoredPackage[]>([]);
  const mounted = useMounted();

  const refresh = useCallback(async () => {
    try {
      const session = await getDesktopSession();
      const listed = await listRecoveryPackages(session.accessToken);
      if (mounted.current) setPackages(listed);
    } catch {
      // no session (no wallet open): the list stays as it is
    }
  }, []);

  useEffect(() => {
    void refresh();
  }, [refresh]);

  async function createAndUpload() {
    setBusy(true);
    setStatus("");
    try {
      const vaultPassword = await prompt.ask({ title: text.setup("vaultPassword") });
      if (vaultPassword === null || vaultPassword === "") return;
      const result = await nativeWallet.exportRecoveryPackage(vaultPassword);
      const session = await getDesktopSession();
      await uploadRecoveryPackage(session.accessToken, result.package);
      recordAuditEvent("RECOVERY_PACKAGE_UPLOADED", session.walletId);
      if (!mounted.current) return;
      setRecoveryKey(result.recoveryKey);
      setShownKey(result.recoveryKey);
      setPackageText(result.package);
      setPackageName("");
      setUploaded(true);
      setStatus(text.setup("recoveryPackageUploaded"));
      await refresh();
    } catch (reason) {
      const shown = vaultPasswordFailureText(text.locale, reason) ?? failureOr(reason, text.setup("recoveryPackageFailed"));
      if (mounted.current) setStatus(shown);
    } finally {
      if (mounted.current) setBusy(false);
    }
  }

  async function fetchPackage(id: string) {
    try {
      const session = await getDesktopSession();
      const ciphertext = await fetchRecoveryPackage(session.accessToken, id);
      if (!mounted.current) return;
      setPackageText(ciphertext);
      setPackageName("");
      setUploaded(false);
      setStatus(text.setup("recoveryCiphertextFetched"));
    } catch (reason) {
      if (mounted.current) setStatus(failureOr(reason, text.setup("recoveryPackageFetchFailed")));
    }
  }

  async function removePackage(id: string) {
    try {
      const session = await getDesktopSession();
      await deleteRecoveryPackage(session.accessToken, id);
      await refresh();
    } catch (reason) {
      if (mounted.current) setStatus(failureOr(reason, text.setup("recoveryPackageDeleteFailed")));
    }
  }

  async function decryptAndRestore() {
    const localPassword = await prompt.ask({ title: text.setup("chooseNewVaultPassword"), newPassword: true });
    if (localPassword === null || localPassword.length < PACKAGE_PASSWORD_MIN_UNITS) {
      if (mounted.current) setStatus(text.setup("vaultPasswordRequired"));
      return;
    }
    try {
      await nativeWallet.importRecoveryPackage(packageText, recoveryKey, localPassword, text.setup("recoveredWalletName"));
      resetSession();
      if (!mounted.current) return;
      setStatus(text.setup("walletRestoredLocally"));
      onRestored();
    } catch (reason) {
      const shown = secretFailureText(text.locale, "recoveryKey", reason) ?? failureOr(reason, text.setup("recoveryFailed"));
      if (mounted.current) setStatus(shown);
    }
  }

  return (
    <SetupCard icon={Package} title={text.setup("encryptedRecoveryPackage")}>
      <p className="text-sm text-muted-foreground">{text.setup("recoveryEncrypted")}</p>
      <div className="grid gap-2 sm:grid-cols-2">
        <Button disabled={busy} onClick={() => void createAndUpload()}>
          {text.setup("createUpload")}
        </Button>
        <TextFileChooser
          label={text.wallet("packageFile")}
          chosenName={packageName}
          onChosen={(file) => {
            setPackageText(file.text);
            setPackageName(file.name);
            setUploaded(false);
          }}
          onReadFailed={() => setStatus(text.setup("failedReadBackup"))}
        />
      </div>
      {shownKey === "" ? null : (
        <div className="space-y-2 rounded-lg border border-amber-500/50 bg-amber-500/10 p-4" data-testid="recovery-key-notice">
          <p className="text-sm font-medium">{text.wallet("recoveryKeyShownOnce")}</p>
          <p className="select-text break-all font-mono text-base" dir="ltr" data-testid="recovery-key">
            {shownKey}
          </p>
        </div>
      )}
      {uploaded && packageText !== "" ? (
        <Button
          tone="outline"
          className="w-full"
          onClick={() => downloadText(recoveryPackageFileName(Date.now()), packageText, BACKUP_MEDIA_TYPE)}
        >
          <Download aria-hidden="true" />
          {text.wallet("downloadPackage")}
        </Button>
      ) : null}
      <div className="space-y-1">
        <Label htmlFor="recovery-package-text">{text.wallet("packageText")}</Label>
        <Textarea
          id="recovery-package-text"
          className="font-mono text-xs"
          dir="ltr"
          rows={3}
          spellCheck={false}
          autoComplete="off"
          placeholder={text.wallet("packagePlaceholder")}
          value={packageText}
          onChange={(event) => {
            setPackageText(event.target.value);
            setPackageName("");
            setUploaded(false);
          }}
        />
      </div>
      <Input
        id="recovery-key"
        type="password"
        className="h-10 text-base"
        dir="ltr"
        autoComplete="off"
        aria-label={text.setup("recoveryKeyPlaceholder")}
        placeholder={text.setup("recoveryKeyPlaceholder")}
        value={recoveryKey}
        onChange={(event) => setRecoveryKey(event.target.value)}
      />
      <Button
        tone="secondary"
        className="w-full"
        disabled={packageText === "" || recoveryKey === ""}
        onClick={() => void decryptAndRestore()}
      >
        {text.setup("decryptRestore")}
      </Button>
      {packages.length === 0 ? null : (
        <div className="space-y-2">
          <p className="text-sm">{text.setup("encryptedPackagesStored")}</p>
          <ul className="space-y-1">
            {packages.map((stored) => (
              <li key={stored.id} className="flex items-center gap-2">
                <Button tone="link" size="sm" className="flex-1 justify-start" onClick={() => void fetchPackage(stored.id)}>
                  {new Date(stored.createdAt).toLocaleString()}
                </Button>
                <Button tone="ghost" size="sm" onClick={() => void removePackage(stored.id)}>
                  <Trash2 aria-hidden="true" />
                  {text.setup("delete")}
                </Button>
              </li>
            ))}
          </ul>
        </div>
      )}
      {status === "" ? null : (
        <p className="text-sm text-muted-foreground" aria-live="polite" data-testid="recovery-package-status">
          {status}
        </p>
      )}
      {prompt.element}
    </SetupCard>
  );
}
