// One wallet of the list: its position, name and badges; expanded, the way to open it (unlock
// form, "Enter Cockpit" or "Open Monitoring"); managed, the lock, removal and backup export.

import { ArrowRight, Eye, Lock, Trash2, Wallet } from "lucide-react";
import type { FormEvent } from "react";
import type { PublicWalletInfo } from "../../../native-bridge/native-records";
import { Badge } from "../../../ui/badge";
import { Button } from "../../../ui/button";
import { Input } from "../../../ui/input";
import { Label } from "../../../ui/label";
import { Spinner } from "../../../ui/spinner";
import { BackupExportPanel } from "../backup/backup-export-panel";
import { useSetupTexts } from "../use-setup-texts";
import { canRemove, canUnlock } from "./wallet-card-rules";
import { walletPosition } from "./wallet-paging";

export interface WalletCardProps {
  wallet: PublicWalletInfo;
  /** Zero-based index in the whole list. */
  position: number;
  active: boolean;
  expanded: boolean;
  managed: boolean;
  busy: boolean;
  accessBusy: boolean;
  unlockPassword: string;
  /** Why the last unlock of this card failed (empty when it did not). */
  unlockError?: string;
  removePassword: string;
  onUnlockPassword: (value: string) => void;
  onRemovePassword: (value: string) => void;
  onToggleExpanded: () => void;
  onToggleManaged: () => void;
  onUnlock: () => void;
  onOpenWatchOnly: () => void;
  onEnterCockpit: () => void;
  onLock: () => void;
  onRemove: () => void;
}

export function WalletCard(props: WalletCardProps) {
  const { wallet, active, expanded, managed, busy, accessBusy } = props;
  const text = useSetupTexts();
  const watchOnly = wallet.wallet_kind === "watch_only";
  const Icon = watchOnly ? Eye : Wallet;
  const nameId = `wallet-name-${wallet.wallet_id}`;
  const unlockId = `unlock-${wallet.wallet_id}`;
  const unlockErrorId = `unlock-error-${wallet.wallet_id}`;
  const unlockError = props.unlockError ?? "";

  function submitUnlock(event: FormEvent) {
    event.preventDefault();
    if (canUnlock(props.unlockPassword, busy)) props.onUnlock();
  }

  return (
    <li
      className="qor-wallet-card space-y-4 rounded-xl border bg-card p-5 text-card-foreground shadow-sm"
      aria-labelledby={nameId}
      data-testid="wallet-card"
      data-wallet-id={wallet.wallet_id}
    >
      <div className="flex items-start gap-3">
        <span className="flex size-10 shrink-0 items-center justify-center rounded-full bg-primary/15 text-primary">
          <Icon aria-hidden="true" className="size-5" />
        </span>
        <div className="min-w-0 flex-1 space-y-2">
          <div className="flex items-baseline gap-2">
            <span className="font-mono text-sm text-muted-foreground" data-testid="wallet-position">
              {walletPosition(props.position)}
            </span>
            <h3 id={nameId} className="min-w-0 truncate font-semibold" dir="auto" title={wallet.wallet_name}>
              {wallet.wallet_name}
            </h3>
          </div>
          <div className="flex flex-wrap gap-1" data-testid="wallet-badges">
            {active ? (
              <Badge tone="success" className="bg-emerald-700">
                {text.setup("active")}
              </Badge>
            ) : null}
            {watchOnly ? <Badge tone="neutral">{text.setup("watchOnly")}</Badge> : null}
            {!watchOnly && wallet.backup_verified ? <Badge tone="outline">{text.setup("backupVerified")}</Badge> : null}
            {!watchOnly && !wallet.backup_verified ? <Badge tone="warning">{text.setup("backupNotVerified")}</Badge> : null}
          </div>
        </div>
      </div>
      <Button tone="outline" className="w-full" disabled={busy} aria-expanded={expanded} onClick={props.onToggleExpanded}>
        {expanded ? text.setup("closeWallet") : text.setup("openWallet")}
      </Button>

      {expanded ? (
        <div className="space-y-4">
          {watchOnly ? (
            <Button className="w-full" disabled={busy} onClick={props.onOpenWatchOnly}>
              {text.setup("openMonitoring")}
            </Button>
          ) : active ? (
            <Button className="w-full" disabled={busy || accessBusy} onClick={props.onEnterCockpit}>
              {accessBusy ? (
                <>
                  <Spinner label={text.wallet("checkingAccess")} aria-hidden="true" />
                  {` ${text.wallet("checkingAccess")}`}
                </>
              ) : (
                <>
                  {text.setup("enterCockpit")}
                  <ArrowRight aria-hidden="true" className="rtl:rotate-180" />
                </>
              )}
            </Button>
          ) : (
            <form className="space-y-2" onSubmit={submitUnlock} noValidate>
              <Label htmlFor={unlockId}>{text.setup("vaultPassword")}</Label>
              <Input
                id={unlockId}
                type="password"
                className="h-10 text-base"
                autoFocus
                autoComplete="current-password"
                placeholder={text.setup("vaultPassword")}
                value={props.unlockPassword}
                onChange={(event) => props.onUnlockPassword(event.target.value)}
                aria-invalid={unlockError !== ""}
                aria-describedby={unlockError === "" ? undefined : unlockErrorId}
              />
              {unlockError !== "" ? (
                <p id={unlockErrorId} role="alert" className="text-sm text-destructive" data-testid="unlock-error">
                  {unlockError}
                </p>
              ) : null}
              <Button type="submit" className="w-full" disabled={!canUnlock(props.unlockPassword, busy)}>
                {busy ? <Spinner label={text.general("loading")} aria-hidden="true" /> : null}
                {text.setup("unlockWallet")}
              </Button>
            </form>
          )}
          <Button tone="link" size="sm" aria-expanded={managed} onClick={props.onToggleManaged}>
            {managed ? text.setup("closeManagement") : text.setup("manageWallet")}
          </Button>
        </div>
      ) : null}

      {expanded && managed ? (
        <div className="space-y-4 border-t pt-4" data-testid="wallet-management">
          <p className="text-sm text-muted-foreground">{text.wallet("renameHint")}</p>
          {active && !watchOnly ? (
            <Button tone="outline" className="w-full" disabled={busy} onClick={props.onLock}>
              <Lock aria-hidden="true" />
              {text.setup("lockVault")}
            </Button>
          ) : null}
          <div className="flex flex-col gap-2 sm:flex-row">
            {watchOnly ? null : (
              <Input
                type="password"
                autoComplete="current-password"
                aria-label={text.setup("removePasswordPlaceholder")}
                placeholder={text.setup("removePasswordPlaceholder")}
                value={props.removePassword}
                onChange={(event) => props.onRemovePassword(event.target.value)}
              />
            )}
            <Button tone="danger" disabled={!canRemove(wallet, props.removePassword, busy)} onClick={props.onRemove}>
              <Trash2 aria-hidden="true" />
              {text.setup("removeLocalWallet")}
            </Button>
          </div>
          {!watchOnly && !wallet.backup_verified ? (
            <p className="text-sm text-amber-600 dark:text-amber-400">{text.setup("verifyBeforeRemoval")}</p>
          ) : null}
          {active && !watchOnly && wallet.backup_verified ? <BackupExportPanel wallet={wallet} /> : null}
        </div>
      ) : null}
    </li>
  );
}
