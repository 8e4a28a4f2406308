// The wallet setup page: it chooses what to show (the menu, a wallet list to open, creation,
// restore, imports, or the authenticator), draws the frame around it, and runs the step that
// follows a wallet being opened. Outside the desktop window it shows only the card saying that
// the native wallet is required, and calls nothing.

import { ArrowLeft, Eye, FileUp, KeyRound, Plus, ShieldCheck, Wallet, type LucideIcon } from "lucide-react";
import { useCallback, useEffect, useState, type ReactNode } from "react";
import { nativeWallet } from "../../native-bridge/native-wallet";
import { Button } from "../../ui/button";
import { LogoMark } from "../../ui/logo";
import { Spinner } from "../../ui/spinner";
import { CreationCard } from "./creation-card";
import { ImportBackupCard } from "./imports/import-backup-card";
import { RecoveryPackageCard } from "./imports/recovery-package-card";
import { WatchOnlyCard } from "./imports/watch-only-card";
import { RestoreCard } from "./restore/restore-card";
import { markFirstInteractive } from "../../lib/first-interactive";
import { hasSendDraft } from "../../lib/send-draft";
import { SetupCard } from "./setup-card";
import { AUTHENTICATOR_SETUP_PATH, chooseSetupMode, isAuthenticatorSetupPath, type SetupMode } from "./setup-mode";
import { accessText } from "../../api/access";
import { useSetupTexts } from "./use-setup-texts";
import { WalletList } from "./wallet-list/wallet-list";

export type ExistingWalletCheck = "checked" | "mfa-required" | "denied";

export const MENU_TAGLINE = "Secure Hardware Interface";
export const OPEN_CARD_BODY = "Unlock a local wallet to access the Velmorant cockpit.";
export const BACK_TO_MENU = " BACK TO MENU";
export const LOGO_ALT = "Velmorant";
export const PERMISSION_CHECK_REQUIRED = "Server wallet permission must be checked before continuing.";
export const ACCESS_REQUIRED = "Authenticator verification is required before wallet access.";
/** The access text "authBody" in English; the page shows it in the active locale. */
export const ACCESS_NOT_CONFIRMED = "Access could not be confirmed. Please try again.";
export const OR_DIVIDER = "OR";
export const IMPORT_WATCH_ONLY_LINK = "Import Watch-Only Wallet";

/** What the page needs from the application around it. */
export interface SetupEnvironment {
  path: string;
  navigate: (path: string) => void;
  /** The page runs inside the desktop window. */
  native: boolean;
  canCreateWallet: boolean;
  getSession: () => Promise<unknown>;
  resetSession: () => void;
}

/** What the authenticator panel is given in mode "authenticator". */
export interface AuthenticatorPanelSlot {
  /** True on the authenticator route: the panel is what the user came for. */
  explicitEnrollment: boolean;
  /** The step after the wallet is opened. */
  onComplete: () => Promise<void>;
  /** Why a code is asked for when the page was sent here for one (not on the authenticator route). */
  reason?: string;
}

export interface SetupPageProps {
  environment: SetupEnvironment;
  /** Draws the authenticator panel (it belongs to the authenticator screens). */
  renderAuthenticator: (slot: AuthenticatorPanelSlot) => ReactNode;
  /** Reduced form inside the access gate: no creation, and opening a wallet passes the gate's check. */
  existingOnly?: boolean;
  onEnterExistingWallet?: () => Promise<ExistingWalletCheck>;
  existingLoginBusy?: boolean;
}

/** The "OR" between two ways to the same end. */
function Divider() {
  return (
    <div className="flex items-center gap-3 text-xs font-semibold text-muted-foreground" role="separator">
      <span className="h-px flex-1 bg-border" />
      {OR_DIVIDER}
      <span className="h-px flex-1 bg-border" />
    </div>
  );
}

interface MenuCard {
  mode: SetupMode;
  icon: LucideIcon;
  title: string;
  body: string;
}

export function SetupPage({
  environment,
  renderAuthenticator,
  existingOnly = false,
  onEnterExistingWallet,
  existingLoginBusy = false,
}: SetupPageProps) {
  const text = useSetupTexts();
  const { path, native, navigate } = environment;
  const [mode, setMode] = useState<SetupMode>("loading");
  const [hasWallets, setHasWallets] = useState(false);
  const [restoreFinalizing, setRestoreFinalizing] = useState(false);
  const [refresh, setRefresh] = useState(0);
  const creationAllowed = environment.canCreateWallet && !existingOnly;

  const sources = environment;
  useEffect(() => {
    if (!native) return;
    let live = true;
    void chooseSetupMode(path, {
      list: () => nativeWallet.list(),
      publicInfo: () => nativeWallet.publicInfo(),
      getSession: sources.getSession,
    }).then((choice) => {
      if (!live) return;
      if (choice.hasWallets !== undefined) setHasWallets(choice.hasWallets);
      setMode(choice.mode);
    });
    return () => {
      live = false;
    };
  }, [path, native, refresh, sources.getSession]);

  useEffect(() => {
    if (mode === "menu") markFirstInteractive();
  }, [mode]);

  /** The step after a wallet is opened: into the application, or through the access gate's check. */
  const afterUnlock = useCallback(async () => {
    if (!existingOnly) {
      // a payment that was being typed when the session ended is taken up where it was left
      navigate(hasSendDraft() ? "/send" : "/");
      return;
    }
    if (onEnterExistingWallet === undefined) throw new Error(PERMISSION_CHECK_REQUIRED);
    const result = await onEnterExistingWallet();
    if (result === "mfa-required") {
      setMode("authenticator");
      navigate(AUTHENTICATOR_SETUP_PATH);
      throw new Error(ACCESS_REQUIRED);
    }
    if (result !== "checked") throw new Error(accessText(text.locale, "authBody"));
  }, [existingOnly, onEnterExistingWallet, navigate, text.locale]);

  /** The list's count: has wallets follows it, and an emptied list returns to the menu. */
  const walletCountChanged = useCallback((count: number) => {
    setHasWallets(count > 0);
    if (count === 0) setMode((current) => (current === "open" ? "menu" : current));
  }, []);

  if (!native) {
    return (
      <main data-screen="wallet-setup" className="qor-setup-shell flex min-h-screen flex-col items-center justify-center p-6">
        <div className="qor-setup-content w-full max-w-[540px]">
          <SetupCard icon={ShieldCheck} title={text.setup("nativeRequired")}>
            <p className="text-sm text-muted-foreground">{text.setup("nativeBoundary")}</p>
          </SetupCard>
        </div>
      </main>
    );
  }

  if (mode === "loading") {
    return (
      <main data-screen="wallet-setup" className="qor-setup-shell flex min-h-screen items-center justify-center" aria-busy="true">
        <Spinner label={text.general("loading")} className="size-8" />
      </main>
    );
  }

  const logo = (extra = "") => (
    <LogoMark label={LOGO_ALT} className={`qor-setup-logo mx-auto size-20 ${extra}`} />
  );

  if (mode === "menu") {
    const cards: MenuCard[] = [];
    if (hasWallets) cards.push({ mode: "open", icon: Wallet, title: text.setup("openExistingWallet"), body: OPEN_CARD_BODY });
    if (creationAllowed) {
      cards.push({ mode: "create", icon: Plus, title: text.setup("createNewWallet"), body: text.setup("createWalletDescription") });
    }
    cards.push({ mode: "recover", icon: KeyRound, title: text.setup("restoreWallet"), body: text.setup("restoreWalletDescription") });
    cards.push({ mode: "import", icon: FileUp, title: text.setup("importBackup"), body: text.setup("importBackupDescription") });
    return (
      <main data-screen="wallet-setup" className="qor-setup-shell flex min-h-screen flex-col items-center justify-center gap-8 p-6">
        <header className="text-center">
          {logo()}
          <p className="mt-2 text-sm uppercase tracking-widest text-muted-foreground">{MENU_TAGLINE}</p>
        </header>
        <div className="grid w-full max-w-[1120px] gap-4 md:grid-cols-2" data-testid="setup-menu">
          {cards.map(({ mode: target, icon: Icon, title, body }) => (
            <section
              key={target}
              className="relative space-y-3 rounded-xl border bg-card p-6 text-card-foreground shadow-sm focus-within:ring-2 focus-within:ring-ring hover:bg-muted/40"
            >
              <span className="flex size-10 items-center justify-center rounded-full bg-primary/15 text-primary">
                <Icon aria-hidden="true" className="size-5" />
              </span>
              <h2 className="text-lg font-semibold">
                <button
                  type="button"
                  className="text-start after:absolute after:inset-0 after:content-[''] focus-visible:outline-none"
                  onClick={() => setMode(target)}
                >
                  {title}
                </button>
              </h2>
              <p className="text-sm text-muted-foreground">{body}</p>
            </section>
          ))}
        </div>
      </main>
    );
  }

  const backShown =
    mode === "create" ||
    mode === "recover" ||
    mode === "import" ||
    mode === "import-watch-only" ||
    (mode === "open" && hasWallets);

  let content;
  switch (mode) {
    case "open":
      content = (
        <WalletList
          onUnlocked={afterUnlock}
          accessBusy={existingLoginBusy}
          resetSession={environment.resetSession}
          onWalletCountChanged={walletCountChanged}
        />
      );
      break;
    case "create":
      content = creationAllowed ? (
        <CreationCard onCreated={() => setRefresh((count) => count + 1)} resetSession={environment.resetSession} />
      ) : null;
      break;
    case "recover":
      content = (
        <>
          <RestoreCard
            onRestored={() => navigate("/")}
            onCommitted={() => setHasWallets(true)}
            onFinalizingChange={setRestoreFinalizing}
            resetSession={environment.resetSession}
          />
          <Divider />
          <RecoveryPackageCard onRestored={() => setHasWallets(true)} resetSession={environment.resetSession} />
        </>
      );
      break;
    case "import":
      content = (
        <>
          <ImportBackupCard onImported={() => navigate("/")} resetSession={environment.resetSession} />
          <Divider />
          <Button
            tone="outline"
            className="w-full"
            disabled={restoreFinalizing}
            onClick={() => setMode("import-watch-only")}
          >
            <Eye aria-hidden="true" />
            {IMPORT_WATCH_ONLY_LINK}
          </Button>
        </>
      );
      break;
    case "import-watch-only":
      content = <WatchOnlyCard onImported={() => navigate("/")} resetSession={environment.resetSession} />;
      break;
    case "authenticator":
      // Re-created whenever a completed creation raises the refresh counter.
      content = (
        <div key={refresh}>
          {renderAuthenticator({
            explicitEnrollment: isAuthenticatorSetupPath(path),
            onComplete: afterUnlock,
            // why a code is asked for: the service opens every new session with one
            ...(isAuthenticatorSetupPath(path)
              ? {}
              : { reason: `${text.setup("sessionCodeReason")}${hasSendDraft() ? ` ${text.setup("sessionDraftKept")}` : ""}` }),
          })}
        </div>
      );
      break;
  }

  return (
    <main data-screen="wallet-setup" className="qor-setup-shell flex min-h-screen flex-col items-center justify-center p-6">
      <div className={`qor-setup-content w-full space-y-6 ${mode === "open" ? "max-w-[1120px]" : "max-w-[540px]"}`}>
        {logo(mode === "create" || mode === "recover" ? "qor-creation-recovery-logo" : "")}
        {backShown ? (
          <button
            type="button"
            className="qor-setup-back inline-flex items-center gap-2 text-sm font-semibold disabled:opacity-50"
            disabled={restoreFinalizing}
            onClick={() => setMode("menu")}
          >
            <ArrowLeft aria-hidden="true" className="size-5 rtl:rotate-180" />
            {BACK_TO_MENU}
          </button>
        ) : null}
        {content}
      </div>
    </main>
  );
}
