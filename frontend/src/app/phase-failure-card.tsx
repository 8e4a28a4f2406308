// The wallet-phase gate's card for a failed check: the failure told as an access text, a retry
// and the way to the native wallet vault. A failure of the local vault itself (a damaged vault
// file, a keyring problem) is told as what it is, with the way on, on this first screen.

import { ShieldAlert } from "lucide-react";
import { accessPresentationKey, accessText, accessTitleKey } from "../api/access";
import { useSettingsText } from "../i18n";
import { setupText } from "../i18n/setup-text";
import { useDataFolder } from "../features/setup/data-folder";
import { FolderPath } from "../features/setup/folder-path";
import { vaultFailureFolder, vaultFailureKind, vaultFailureText } from "../features/setup/vault-failure";
import { Button } from "../ui/button";
import { Card, CardContent } from "../ui/card";

export interface PhaseFailureCardProps {
  error: string;
  onRetry: () => void;
  onManage: () => void;
}

export function PhaseFailureCard({ error, onRetry, onManage }: PhaseFailureCardProps) {
  const { locale, t } = useSettingsText();
  const folder = useDataFolder(vaultFailureKind(error) === "damaged-vault");
  const vaultFailure = vaultFailureText((key, params) => setupText(locale, key, params), error, folder);
  const bodyKey = accessPresentationKey(error);
  const title = vaultFailure === undefined ? accessText(locale, accessTitleKey(bodyKey)) : setupText(locale, "vaultUnavailableTitle");
  const body = vaultFailure ?? accessText(locale, bodyKey);
  const shownFolder = vaultFailureFolder(error, folder);
  return (
    <main className="flex min-h-screen items-center justify-center bg-background p-6 text-foreground">
      <Card className="w-full max-w-md" data-testid="phase-failure-card">
        <CardContent className="flex flex-col items-center gap-4 text-center">
          <div className="flex size-14 items-center justify-center rounded-full bg-destructive/10">
            <ShieldAlert aria-hidden="true" className="size-7 text-destructive" />
          </div>
          <h1 className="text-xl font-semibold">{title}</h1>
          <p className="text-sm text-muted-foreground">{body}</p>
          {shownFolder === null ? null : <FolderPath path={shownFolder} className="rounded-md bg-muted p-2 text-foreground" />}
          <div className="flex w-full flex-col gap-2">
            <Button className="w-full" onClick={onRetry}>
              {t("tryAgain")}
            </Button>
            <Button className="w-full" tone="outline" onClick={onManage}>
              {t("manageNativeVault")}
            </Button>
          </div>
        </CardContent>
      </Card>
    </main>
  );
}
