// The application root: the providers every screen relies on, the gates in their fixed order
// (idle lock, terms, access, wallet phase) and the routes. The boot renders this module's
// default export. What lies behind the terms gate is loaded as a chunk of its own.

import { QueryClientProvider } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import { Router } from "wouter";
import { createQueryClient } from "../api/query-client";
import { IdleLockOverlay } from "../features/access/idle-lock-overlay";
import { Toaster } from "../features/notifications/toaster";
import { PreferencesProvider } from "../features/preferences/preferences-provider";
import { subscribeDesktopSession } from "../session/desktop-session";
import { TooltipProvider } from "../ui/tooltip";
import { hasValidAcceptance } from "../features/terms/acceptance";
import { agreementResources } from "../features/terms/agreement-resources";
import { whenFirstInteractive } from "../lib/first-interactive";
import { lazyScreen } from "./lazy-screen";
import { TermsGate, UpdateProvider, agreementChecked } from "./later-providers";
import { UpdateNotice } from "../features/updates/update-notice";
import { whenIdle } from "./route-preload";
import { parseRoutePattern, replaceStartDocumentPath } from "./routes";
import { SessionLocaleProvider } from "./session-locale";
import { LockWatcher } from "./session-watcher";

/** The page's one query client. */
const queryClient = createQueryClient();

/** What the boot waits for before the first render: the terms' check, so the gate starts decided. */
export const startupChecks: Promise<void> = agreementChecked;

const Gated = lazyScreen(() => import("./gated-app").then((m) => m.GatedApp));

/** Whether this profile accepted the terms before (the gate still checks the texts first). */
function acceptedBefore(): boolean {
  try {
    return hasValidAcceptance(agreementResources, window.localStorage);
  } catch {
    return false;
  }
}

// A profile that accepted the terms goes straight on to the wallet: its chunk loads beside the
// gate's check. A new one reads the terms first, and the chunk loads once they are on screen.
if (acceptedBefore()) void Gated.load().catch(() => {});
else whenFirstInteractive(() => whenIdle(() => void Gated.load().catch(() => {})));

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
                    <Gated.Screen dashboardKey={dashboardKey} />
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
