// Reports trusted user activity to the native idle timer, and answers the native idle lock:
// the service session is dropped, everything below is unmounted (screens, unsent input) and a
// modal dialog says why; its button leads to the setup page, where the content mounts afresh.

import { LockKeyhole } from "lucide-react";
import { useEffect, useRef, useState, type ReactNode } from "react";
import { useLocation } from "wouter";
import { isNativeDesktop } from "../../native-bridge/desktop";
import { useLocale } from "../../i18n";
import { nativeWallet } from "../../native-bridge/native-wallet";
import { getWalletSessionIdentitySnapshot, resetDesktopSession } from "../../session/desktop-session";
import {
  AlertDialog,
  AlertDialogAction,
  AlertDialogContent,
  AlertDialogDescription,
  AlertDialogFooter,
  AlertDialogHeader,
  AlertDialogTitle,
} from "../../ui/alert-dialog";
import { ACTIVITY_EVENTS, createActivityReporter } from "./activity-reporter";
import { idleLockTextsFor, type IdleLockTexts } from "./idle-lock-texts";

export const IDLE_LOCKED_EVENT = "IDLE_LOCKED";
const SETUP_PATH = "/wallet-setup";

export function IdleLockOverlay({ children }: { children: ReactNode }) {
  const { locale } = useLocale();
  const [, navigate] = useLocation();
  const [texts, setTexts] = useState<IdleLockTexts | null>(null);

  useEffect(() => {
    if (!isNativeDesktop()) return;
    const report = createActivityReporter({
      now: () => performance.now(),
      isVisible: () => document.visibilityState === "visible",
      isSignedIn: () => getWalletSessionIdentitySnapshot() !== null,
      heartbeat: () => nativeWallet.activityHeartbeat(),
    });
    const onActivity = (event: Event) => void report(event);
    const options = { capture: true, passive: true } as const;
    for (const type of ACTIVITY_EVENTS) window.addEventListener(type, onActivity, options);

    let active = true;
    let stop: (() => void) | undefined;
    nativeWallet
      .onSecurityChange((payload) => {
        if (!active || payload !== IDLE_LOCKED_EVENT) return;
        setTexts(idleLockTextsFor(locale));
        resetDesktopSession();
      })
      .then(
        (unlisten) => {
          if (active) stop = unlisten;
          else unlisten();
        },
        () => {},
      );
    return () => {
      active = false;
      stop?.();
      for (const type of ACTIVITY_EVENTS) window.removeEventListener(type, onActivity, options);
    };
  }, [locale]);

  if (texts === null) return children;
  return (
    <IdleLockDialog
      texts={texts}
      onConfirm={() => {
        navigate(SETUP_PATH);
        setTexts(null);
      }}
    />
  );
}

function IdleLockDialog({ texts, onConfirm }: { texts: IdleLockTexts; onConfirm: () => void }) {
  const confirm = useRef<HTMLButtonElement>(null);
  return (
    <AlertDialog open>
      <AlertDialogContent
        data-testid="idle-lock-dialog"
        onOpenAutoFocus={(event) => {
          event.preventDefault();
          confirm.current?.focus();
        }}
        onEscapeKeyDown={(event) => event.preventDefault()}
      >
        <AlertDialogHeader className="items-center text-center sm:text-center">
          <div className="flex size-12 items-center justify-center rounded-full bg-primary/10">
            <LockKeyhole aria-hidden="true" className="size-6 text-primary" />
          </div>
          <AlertDialogTitle>{texts.idleTitle}</AlertDialogTitle>
          <AlertDialogDescription>{texts.idleBody}</AlertDialogDescription>
        </AlertDialogHeader>
        <AlertDialogFooter className="sm:justify-center">
          <AlertDialogAction ref={confirm} onClick={onConfirm}>
            {texts.idleButton}
          </AlertDialogAction>
        </AlertDialogFooter>
      </AlertDialogContent>
    </AlertDialog>
  );
}
