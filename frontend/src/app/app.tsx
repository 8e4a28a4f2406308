// The application root: the providers every screen relies on, the gates in their fixed order
// (idle lock, terms, access, wallet phase) and the routes. The boot renders this module's
// default export. The gates are part of this chunk; the screens behind them are a chunk of their
// own (see wallet-screens.tsx).

import { QueryClientProvider } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import { Router } from "wouter";
import { createQueryClient } from "../api/query-client";
import { AccessGate } from "../features/access/access-gate";
import { IdleLockOverlay } from "../features/access/idle-lock-overlay";
import { Toaster } from "../features/notifications/toaster";
import { PreferencesProvider } from "../features/preferences/preferences-provider";
import { subscribeDesktopSession } from "../session/desktop-session";
import { TooltipProvider } from "../ui/tooltip";
import { DashboardKeyContext } from "./dashboard-key";
import { hasValidAcceptance } from "../features/terms/acceptance";
import { agreementResources } from "../features/terms/agreement-resources";
import { whenFirstInteractive } from "../lib/first-interactive";
import { lazyScreen } from "./lazy-screen";
import { TermsGate, UpdateProvider, agreementChecked } from "./later-providers";
import { whenIdle } from "./route-preload";
import { UpdateNotice } from "../features/updates/update-notice";
import { parseRoutePattern, replaceStartDocumentPath } from "./routes";
import { SessionLocaleProvider } from "./session-locale";
import { LockWatcher } from "./session-watcher";
import { WalletPhaseGate } from "./wallet-phase-gate";

/** The page's one query client. */
const queryClient = createQueryClient();

// The screens behind the gates share one chunk. Each is drawn behind its own suspense boundary
// until the chunk is there, inside the gates: a screen still loading never hides a gate (the
// access gate and the wallet phase gate stay mounted, with their checks and listeners).
const loadWalletScreens = () => import("./wallet-screens");
const Routes = lazyScreen(() => loadWalletScreens().then((m) => m.AppRoutes));
const SetupOptions = lazyScreen(() => loadWalletScreens().then((m) => m.WalletSetupPage));
const RecoveryOptions = lazyScreen(() => loadWalletScreens().then((m) => m.RecoverySendPage));

/** Whether this profile accepted the terms before (the gate still checks the texts first). */
function acceptedBefore(): boolean {
  try {
    return hasValidAcceptance(agreementResources, window.localStorage);
  } catch {
    return false;
  }
}

/** Loads the wallet's screens (every one of them, so none suspends once the chunk is in). */
export function loadWalletScreenChunk(): Promise<unknown> {
  return Promise.all([Routes.load(), SetupOptions.load(), RecoveryOptions.load()]);
}

// A profile that accepted the terms goes straight on to the wallet: its screens load beside the
// terms check. A new one reads the terms first, and the screens load once those are on screen.
// (A chunk that fails to load here is loaded again by the screen that needs it.)
let walletScreensBeforeStart: Promise<unknown> = Promise.resolve();
if (acceptedBefore()) walletScreensBeforeStart = loadWalletScreenChunk().catch(() => {});
else whenFirstInteractive(() => whenIdle(() => void loadWalletScreenChunk().catch(() => {})));

/**
 * What the boot waits for before the first render: the terms' check, so the gate starts decided,
 * and for a profile that accepted the terms before, the wallet's screens, its first screen.
 */
export const startupChecks: Promise<void> = Promise.all([agreementChecked, walletScreensBeforeStart]).then(() => {});

export function App() {
  useState(replaceStartDocumentPath);
  const [dashboardKey, setDashboardKey] = useState(0);

  useEffect(
    () =>
      subscribeDesktopSession(() => {
        queryClient.clear();
        setDashboardKey((key) => key + 1);
      }),
    [],
  );

  return (
    <QueryClientProvider client={queryClient}>
      <SessionLocaleProvider>
        <PreferencesProvider>
          <TooltipProvider>
            <Router base="" parser={parseRoutePattern}>
              <LockWatcher />
              <UpdateProvider>
                <UpdateNotice />
                <IdleLockOverlay>
                  <TermsGate>
                    <AccessGate existingWalletOptions={<SetupOptions.Screen />} recoveryOptions={<RecoveryOptions.Screen />}>
                      <WalletPhaseGate>
                        <DashboardKeyContext.Provider value={dashboardKey}>
                          <Routes.Screen />
                        </DashboardKeyContext.Provider>
                      </WalletPhaseGate>
                    </AccessGate>
                  </TermsGate>
                </IdleLockOverlay>
              </UpdateProvider>
            </Router>
            <Toaster />
          </TooltipProvider>
        </PreferencesProvider>
      </SessionLocaleProvider>
    </QueryClientProvider>
  );
}

export default App;
