// The wallet setup page as the routes and the access gate's options panel show it: the setup
// screens given the router, the access context, the desktop session and the authenticator panel.

import { useCallback, useMemo } from "react";
import { useLocation } from "wouter";
import { isNativeDesktop } from "../native-bridge/desktop";
import { useAccess, useExistingWalletAccess } from "../features/access/access-context";
import { AuthenticatorPanel } from "../features/authenticator/authenticator-panel";
import { desktopAuthenticatorServices } from "../features/authenticator/desktop-services";
import { SetupPage, type AuthenticatorPanelSlot, type SetupEnvironment } from "../features/setup/setup-page";
import { getDesktopSession, resetDesktopSession } from "../session/desktop-session";

export function WalletSetupPage() {
  const [path, navigate] = useLocation();
  const { canCreateWallet } = useAccess();
  const { existingOnly, openExistingWallet, busy } = useExistingWalletAccess();
  const go = useCallback((target: string) => navigate(target), [navigate]);
  const services = useMemo(() => desktopAuthenticatorServices(go), [go]);
  const environment = useMemo<SetupEnvironment>(
    () => ({
      path,
      navigate: go,
      native: isNativeDesktop(),
      canCreateWallet,
      getSession: getDesktopSession,
      resetSession: resetDesktopSession,
    }),
    [path, go, canCreateWallet],
  );
  const renderAuthenticator = useCallback(
    (slot: AuthenticatorPanelSlot) => <AuthenticatorPanel {...slot} services={services} />,
    [services],
  );
  return (
    <SetupPage
      environment={environment}
      renderAuthenticator={renderAuthenticator}
      existingOnly={existingOnly}
      onEnterExistingWallet={existingOnly ? openExistingWallet : undefined}
      existingLoginBusy={existingOnly && busy}
    />
  );
}
