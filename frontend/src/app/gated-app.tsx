// Everything behind the terms gate: the access gate with its wallet and recovery options, the
// wallet phase gate and the routes. It is a chunk of its own, so a new profile's first screen (the
// terms) does not wait for the wallet's code; the application module starts loading it at once
// when the profile accepted the terms before, and otherwise once the terms are on screen.

import { AccessGate } from "../features/access/access-gate";
import { RecoverySendPage } from "../features/send/recovery-send-page";
import { AppRoutes } from "./app-routes";
import { DashboardKeyContext } from "./dashboard-key";
import { WalletSetupPage } from "./wallet-setup-page";
import { WalletPhaseGate } from "./wallet-phase-gate";

export function GatedApp({ dashboardKey }: { dashboardKey: number }) {
  return (
    <AccessGate existingWalletOptions={<WalletSetupPage />} recoveryOptions={<RecoverySendPage />}>
      <WalletPhaseGate>
        <DashboardKeyContext.Provider value={dashboardKey}>
          <AppRoutes />
        </DashboardKeyContext.Provider>
      </WalletPhaseGate>
    </AccessGate>
  );
}
