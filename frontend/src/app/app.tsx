// The application root: the providers every screen relies on, the gates in their fixed order
// (idle lock, terms, access, wallet phase) and the routes. The boot renders this module's
// default export.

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
import { AppRoutes } from "./app-routes";
import { DashboardKeyContext } from "./dashboard-key";
import { TermsGate, UpdateProvider, agreementChecked } from "./later-providers";
import { RecoverySendPage } from "../features/send/recovery-send-page";
import { UpdateNotice } from "../features/updates/update-notice";
import { WalletSetupPage } from "./wallet-setup-page";
import { parseRoutePattern, replaceStartDocumentPath } from "./routes";
import { SessionLocaleProvider } from "./session-locale";
import { LockWatcher } from "./session-watcher";
import { WalletPhaseGate } from "./wallet-phase-gate";

/** The page's one query client. */
const queryClient = createQueryClient();

/** What the boot waits for before the first render: the terms' check, so the gate starts decided. */
export const startupChecks: Promise<void> = agreementChecked;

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
                    <AccessGate existingWalletOptions={<WalletSetupPage />} recoveryOptions={<RecoverySendPage />}>
                      <WalletPhaseGate>
                        <DashboardKeyContext.Provider value={dashboardKey}>
                          <AppRoutes />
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
