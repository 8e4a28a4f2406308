// The page's routes: the setup page alone on the setup routes, every other path inside the
// layout, behind an error boundary that resets on navigation.

import { Route, Switch, useLocation } from "wouter";
import { ErrorBoundary } from "../error-boundary";
import { DashboardPage } from "../features/dashboard/dashboard-page";
import { ReceivePage } from "../features/receive/receive-page";
import { useDashboardKey } from "./dashboard-key";
import { AppLayout } from "./layout";
import { NotFoundPage } from "./not-found-page";
import { WalletSetupPage } from "./wallet-setup-page";
import {
  ActivityPage,
  AnalyticsPage,
  SecurityPage,
  SendPage,
  SettingsPage,
  UpdatesPage,
} from "./placeholder-screens";
import { AUTHENTICATOR_SETUP_PATH, LAYOUT_PATHS, WALLET_SETUP_PATH, isSetupRoute } from "./routes";

function Dashboard() {
  return <DashboardPage key={useDashboardKey()} />;
}

export function AppRoutes() {
  const [path] = useLocation();
  if (isSetupRoute(path)) {
    return (
      <Switch>
        <Route path={WALLET_SETUP_PATH} component={WalletSetupPage} />
        <Route path={AUTHENTICATOR_SETUP_PATH} component={WalletSetupPage} />
      </Switch>
    );
  }
  return (
    <AppLayout>
      <ErrorBoundary resetKey={path}>
        <Switch>
          <Route path={LAYOUT_PATHS.dashboard} component={Dashboard} />
          <Route path={LAYOUT_PATHS.send} component={SendPage} />
          <Route path={LAYOUT_PATHS.receive} component={ReceivePage} />
          <Route path={LAYOUT_PATHS.analytics} component={AnalyticsPage} />
          <Route path={LAYOUT_PATHS.activity} component={ActivityPage} />
          <Route path={LAYOUT_PATHS.security} component={SecurityPage} />
          <Route path={LAYOUT_PATHS.settings} component={SettingsPage} />
          <Route path={LAYOUT_PATHS.updates} component={UpdatesPage} />
          <Route component={NotFoundPage} />
        </Switch>
      </ErrorBoundary>
    </AppLayout>
  );
}
