// The page's routes: the setup page alone on the setup routes, every other path inside the
// layout, behind an error boundary that resets on navigation.

import { Suspense, lazy } from "react";
import { Route, Switch, useLocation } from "wouter";
import { ErrorBoundary } from "../error-boundary";
import { DashboardPage } from "../features/dashboard/dashboard-page";
import { ReceivePage } from "../features/receive/receive-page";
import { UpdatesPage } from "../features/updates/updates-page";
import { useDashboardKey } from "./dashboard-key";
import { AppLayout } from "./layout";
import { NotFoundPage } from "./not-found-page";
import { WalletSetupPage } from "./wallet-setup-page";
import { SecurityScreen, SettingsScreen } from "./settings-screen";
import { AUTHENTICATOR_SETUP_PATH, LAYOUT_PATHS, WALLET_SETUP_PATH, isSetupRoute } from "./routes";

function Dashboard() {
  return <DashboardPage key={useDashboardKey()} />;
}

// The send page loads with its first visit (the form and its schema stay out of the start).
const SendRoute = lazy(() => import("./send-route").then((m) => ({ default: m.SendRoute })));

function Send() {
  return (
    <Suspense fallback={null}>
      <SendRoute />
    </Suspense>
  );
}

// The activity pages load with their first visit (the date picker and the chart stay out of the start).
const ActivityPage = lazy(() => import("../features/activity").then((m) => ({ default: m.ActivityPage })));
const AnalyticsPage = lazy(() => import("../features/activity").then((m) => ({ default: m.AnalyticsPage })));

const PaymentsInProgressPanel = lazy(() =>
  import("../features/send/panels/payments-in-progress-panel").then((m) => ({ default: m.PaymentsInProgressPanel })),
);

/** The activity page, with the payments-in-progress panel in its `paymentsInProgress` slot. */
function Activity() {
  return (
    <Suspense fallback={null}>
      <ActivityPage
        paymentsInProgress={
          <Suspense fallback={null}>
            <PaymentsInProgressPanel />
          </Suspense>
        }
      />
    </Suspense>
  );
}

function Analytics() {
  return (
    <Suspense fallback={null}>
      <AnalyticsPage />
    </Suspense>
  );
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
          <Route path={LAYOUT_PATHS.send} component={Send} />
          <Route path={LAYOUT_PATHS.receive} component={ReceivePage} />
          <Route path={LAYOUT_PATHS.analytics} component={Analytics} />
          <Route path={LAYOUT_PATHS.activity} component={Activity} />
          <Route path={LAYOUT_PATHS.security} component={SecurityScreen} />
          <Route path={LAYOUT_PATHS.settings} component={SettingsScreen} />
          <Route path={LAYOUT_PATHS.updates} component={UpdatesPage} />
          <Route component={NotFoundPage} />
        </Switch>
      </ErrorBoundary>
    </AppLayout>
  );
}
