// The local wallet list of the setup page: every stored wallet, six to a page, each a card from
// which the user unlocks a full wallet, opens a watch-only one, locks the open wallet, removes a
// wallet from this computer or exports a backup. After each native step the page's service
// session is dropped (it belonged to the wallet that was open) and the list is read again.

import { useCallback, useEffect, useRef, useState } from "react";
import { nativeWallet } from "../../../native-bridge/native-wallet";
import type { PublicWalletInfo } from "../../../native-bridge/native-records";
import { Button } from "../../../ui/button";
import { Spinner } from "../../../ui/spinner";
import { ErrorBox } from "../card-parts";
import { vaultPasswordFailureText } from "../../../i18n/password-lockout-text";
import { passwordFailureKind, passwordLockout, SECURITY_HOLD } from "../../../lib/password-lockout";
import { useLockoutSeconds } from "../../../lib/use-lockout-seconds";
import { useDataFolder } from "../data-folder";
import { FolderPath } from "../folder-path";
import { setupFailureText, vaultFailureFolder, vaultFailureKind } from "../vault-failure";
import { useBusyStep } from "../use-busy-step";
import { useSetupTexts } from "../use-setup-texts";
import { WalletCard } from "./wallet-card";
import { clampPage, pageCount, pageItems, rangeText } from "./wallet-paging";

export interface WalletListProps {
  /** The step after a wallet is opened (into the application, or the access gate's check). */
  onUnlocked: () => Promise<void>;
  /** The access gate's check is running. */
  accessBusy?: boolean;
  onWalletCountChanged?: (count: number) => void;
  resetSession: () => void;
}

type Passwords = Readonly<Record<string, string>>;

export function WalletList({ onUnlocked, accessBusy = false, onWalletCountChanged, resetSession }: WalletListProps) {
  const text = useSetupTexts();
  const [wallets, setWallets] = useState<PublicWalletInfo[] | null>(null);
  const [page, setPage] = useState(0);
  const [openWallet, setOpenWallet] = useState<PublicWalletInfo | null>(null);
  const [unlockPasswords, setUnlockPasswords] = useState<Passwords>({});
  const [removePasswords, setRemovePasswords] = useState<Passwords>({});
  const [expandedId, setExpandedId] = useState<string | null>(null);
  const [managedId, setManagedId] = useState<string | null>(null);
  const { busy, error, setError, run: step, mounted } = useBusyStep();
  /**
   * The failed unlock of one card, shown in that card in the user's language. The line of a known
   * lockout counts its seconds down and goes once the wait has ended.
   */
  const [unlockError, setUnlockError] = useState<{ walletId: string; text: string; lockout: boolean } | null>(null);
  const lockoutSeconds = useLockoutSeconds();
  const countChanged = useRef(onWalletCountChanged);
  countChanged.current = onWalletCountChanged;
  const texts = useRef(text);
  texts.current = text;
  /** The failure of the last read of the list, while it lasts. */
  const [listFailure, setListFailure] = useState<{ reason: unknown } | null>(null);
  // A damaged vault file is to be moved out of the data folder: the text names the folder once the host has said where it is.
  const folder = useDataFolder(listFailure !== null && vaultFailureKind(listFailure.reason) === "damaged-vault");
  const folderRef = useRef(folder);
  folderRef.current = folder;
  /** A failure as the list shows it: a damaged vault file or a keyring problem in the user's language. */
  const shownFailure = (reason: unknown) => setupFailureText(texts.current.setup, reason, folderRef.current);

  const read = useCallback(async () => {
    let listed: PublicWalletInfo[];
    try {
      listed = await nativeWallet.list();
    } catch (reason) {
      if (!mounted.current) return;
      setListFailure({ reason });
      setError(setupFailureText(texts.current.setup, reason, folderRef.current));
      return;
    }
    if (!mounted.current) return;
    setListFailure(null);
    setWallets(listed);
    countChanged.current?.(listed.length);
    if (listed.length === 0) {
      setOpenWallet(null);
      return;
    }
    const ids = new Set(listed.map((wallet) => wallet.wallet_id));
    setExpandedId((id) => (id !== null && ids.has(id) ? id : null));
    setManagedId((id) => (id !== null && ids.has(id) ? id : null));
    let open: PublicWalletInfo | null;
    try {
      open = await nativeWallet.publicInfo();
    } catch {
      open = null;
    }
    if (mounted.current) setOpenWallet(open);
  }, [mounted]);

  useEffect(() => {
    void read();
  }, [read]);

  // The list's failure shown before the folder was known is told again with it (any other text stays).
  useEffect(() => {
    if (listFailure === null || folder === null) return;
    const without = setupFailureText(texts.current.setup, listFailure.reason);
    setError((shown) => (shown === without ? setupFailureText(texts.current.setup, listFailure.reason, folder) : shown));
  }, [listFailure, folder, setError]);

  const unlock = (wallet: PublicWalletInfo) => {
    // While a known lockout runs the core refuses every password: nothing is sent, what is typed
    // stays in its field, and the line says how long to wait.
    if (passwordLockout.secondsLeft(Date.now()) !== undefined) {
      setUnlockError({ walletId: wallet.wallet_id, text: "", lockout: true });
      return Promise.resolve();
    }
    return step(async () => {
      const password = unlockPasswords[wallet.wallet_id] ?? "";
      setUnlockPasswords((all) => ({ ...all, [wallet.wallet_id]: "" }));
      setUnlockError(null);
      try {
        await nativeWallet.unlock(wallet.wallet_id, password);
      } catch (reason) {
        const shown = vaultPasswordFailureText(text.locale, reason) ?? shownFailure(reason);
        const lockout = passwordFailureKind(reason) === "lockout" && passwordLockout.secondsLeft(Date.now()) !== undefined;
        if (mounted.current) setUnlockError({ walletId: wallet.wallet_id, text: shown, lockout });
        return;
      }
      resetSession();
      await read();
      await onUnlocked();
    });
  };

  /** The card's line: a lockout's with the seconds left now, none once its wait has ended. */
  const unlockLine = (error: { text: string; lockout: boolean }) => {
    if (!error.lockout) return error.text;
    return lockoutSeconds === undefined ? "" : (vaultPasswordFailureText(text.locale, SECURITY_HOLD) ?? "");
  };

  const openWatchOnly = (wallet: PublicWalletInfo) =>
    step(async () => {
      await nativeWallet.switch(wallet.wallet_id);
      resetSession();
      await read();
      await onUnlocked();
    });

  const lock = () =>
    step(async () => {
      await nativeWallet.lock();
      resetSession();
      await read();
    });

  async function remove(wallet: PublicWalletInfo) {
    if (!window.confirm(text.setup("removeWalletConfirmation", { name: wallet.wallet_name }))) return;
    await step(async () => {
      const password = wallet.wallet_kind === "watch_only" ? "" : (removePasswords[wallet.wallet_id] ?? "");
      // The password leaves its field as soon as the removal is issued, whatever its outcome.
      setRemovePasswords((all) => ({ ...all, [wallet.wallet_id]: "" }));
      try {
        await nativeWallet.remove(wallet.wallet_id, password);
      } catch (reason) {
        throw new Error(vaultPasswordFailureText(text.locale, reason) ?? shownFailure(reason));
      }
      resetSession();
      await read();
    });
  }

  function enterCockpit() {
    onUnlocked().catch(() => {
      // the access gate shows its own outcome
    });
  }

  const total = wallets?.length ?? 0;
  const current = clampPage(page, total);
  const pages = pageCount(total);
  const expanded = expandedId === null ? undefined : wallets?.find((wallet) => wallet.wallet_id === expandedId);
  const shown = expanded !== undefined ? [expanded] : pageItems(wallets ?? [], current);

  // A damaged vault's data folder stands whole under the message that points to it.
  const listFolder = listFailure !== null && error === setupFailureText(text.setup, listFailure.reason, folder) ? vaultFailureFolder(listFailure.reason, folder) : null;
  const errorBox =
    listFolder === null ? (
      <ErrorBox text={error} />
    ) : (
      <div className="w-full space-y-2">
        <ErrorBox text={error} />
        <FolderPath path={listFolder} className="rounded-md bg-muted p-2" />
      </div>
    );
  // The screen's title: what the user chose on the menu to come here.
  const title = (
    <h1 id="wallet-list-title" className="text-2xl font-semibold">
      {text.setup("openExistingWallet")}
    </h1>
  );

  if (wallets === null) {
    return (
      <section className="space-y-4" data-testid="wallet-list" aria-labelledby="wallet-list-title">
        {title}
        <div className="flex min-h-40 items-center justify-center">
          {error !== "" ? errorBox : <Spinner label={text.general("loading")} className="size-8" />}
        </div>
      </section>
    );
  }

  return (
    <section className="space-y-4" data-testid="wallet-list" aria-labelledby="wallet-list-title">
      {title}
      {expanded === undefined ? (
        <div className="flex flex-wrap items-center justify-between gap-3">
          <h2 className="text-lg font-semibold" aria-live="polite" data-testid="wallet-range">
            {/* The numbers read left to right in every script. */}
            <bdi dir="ltr">{rangeText(current, total)}</bdi> {text.setup("localWallets")}
          </h2>
          {pages > 1 ? (
            <div className="flex items-center gap-2">
              <Button
                tone="outline"
                size="icon"
                aria-label={text.wallet("previousPage")}
                disabled={busy || accessBusy || current === 0}
                onClick={() => setPage(current - 1)}
              >
                <span aria-hidden="true">{"\u2039"}</span>
              </Button>
              <bdi className="text-sm text-muted-foreground" dir="ltr" data-testid="wallet-page">
                {`${current + 1} / ${pages}`}
              </bdi>
              <Button
                tone="outline"
                size="icon"
                aria-label={text.wallet("nextPage")}
                disabled={busy || accessBusy || current === pages - 1}
                onClick={() => setPage(current + 1)}
              >
                <span aria-hidden="true">{"\u203A"}</span>
              </Button>
            </div>
          ) : null}
        </div>
      ) : null}
      {errorBox}
      <ul
        className={
          expanded !== undefined ? "mx-auto grid max-w-[620px] grid-cols-1" : "grid grid-cols-1 gap-4 md:grid-cols-2 xl:grid-cols-3"
        }
      >
        {shown.map((wallet) => (
          <WalletCard
            key={wallet.wallet_id}
            wallet={wallet}
            position={wallets.indexOf(wallet)}
            active={openWallet?.wallet_id === wallet.wallet_id}
            expanded={expandedId === wallet.wallet_id}
            managed={managedId === wallet.wallet_id}
            busy={busy}
            accessBusy={accessBusy}
            unlockPassword={unlockPasswords[wallet.wallet_id] ?? ""}
            unlockError={unlockError?.walletId === wallet.wallet_id ? unlockLine(unlockError) : ""}
            removePassword={removePasswords[wallet.wallet_id] ?? ""}
            onUnlockPassword={(value) => setUnlockPasswords((all) => ({ ...all, [wallet.wallet_id]: value }))}
            onRemovePassword={(value) => setRemovePasswords((all) => ({ ...all, [wallet.wallet_id]: value }))}
            onToggleExpanded={() => {
              setExpandedId((id) => (id === wallet.wallet_id ? null : wallet.wallet_id));
              setManagedId(null);
              setError("");
              setUnlockError(null);
            }}
            onToggleManaged={() => setManagedId((id) => (id === wallet.wallet_id ? null : wallet.wallet_id))}
            onUnlock={() => void unlock(wallet)}
            onOpenWatchOnly={() => void openWatchOnly(wallet)}
            onEnterCockpit={enterCockpit}
            onLock={() => void lock()}
            onRemove={() => void remove(wallet)}
          />
        ))}
      </ul>
    </section>
  );
}
