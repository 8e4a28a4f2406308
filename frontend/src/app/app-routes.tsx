// The page's routes: the setup page alone on the setup routes, every other path inside the
// layout, behind an error boundary that resets on navigation.

import { useEffect } from "react";
import { Route, Switch, useLocation } from "wouter";
import { ErrorBoundary } from "./error-boundary";
import { DashboardPage } from "../features/dashboard/dashboard-page";
import { ReceivePage } from "../features/receive/receive-page";
import { UpdatesPage } from "../features/updates/updates-page";
import { useDashboardKey } from "./dashboard-key";
import { AppLayout } from "./layout";
import { NotFoundPage } from "./not-found-page";
import { WalletSetupPage } from "./wallet-setup-page";
import { SecurityScreen, SettingsScreen } from "./settings-screen";
import { lazyScreen } from "./lazy-screen";
import { preloadRoutes } from "./route-preload";
import { AUTHENTICATOR_SETUP_PATH, LAYOUT_PATHS, WALLET_SETUP_PATH, isSetupRoute } from "./routes";

function Dashboard() {
  return <DashboardPage key={useDashboardKey()} />;
}

// The send and activity pages stay out of the start (the form and its schema, the date picker and
// the chart): they load once the layout's first screen is up and the page is idle, or with their
// first visit if that comes sooner. (Receive and settings are part of the application chunk.)
const SendScreen = lazyScreen(() => import("./send-route").then((m) => m.SendRoute));
const ActivityScreen = lazyScreen(() => import("../features/activity").then((m) => m.ActivityPage));
const AnalyticsScreen = lazyScreen(() => import("../features/activity").then((m) => m.AnalyticsPage));
const PaymentsPanel = lazyScreen(() => import("../features/send/panels/payments-in-progress-panel").then((m) => m.PaymentsInProgressPanel));

/** The main routes' chunks, in the order they are loaded in the background. */
export const MAIN_ROUTE_CHUNKS = [SendScreen.load, ActivityScreen.load, AnalyticsScreen.load, PaymentsPanel.load] as const;

const Send = SendScreen.Screen;

/** Starts the background loading of the main routes once the layout has drawn its first screen. */
function usePreloadedRoutes() {
  useEffect(() => preloadRoutes(MAIN_ROUTE_CHUNKS), []);
}

function LayoutRoutes({ path }: { path: string }) {
  usePreloadedRoutes();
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

/** The activity page, with the payments-in-progress panel in its `paymentsInProgress` slot. */
function Activity() {
  return <ActivityScreen.Screen paymentsInProgress={<PaymentsPanel.Screen />} />;
}

const Analytics = AnalyticsScreen.Screen;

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
  return <LayoutRoutes path={path} />;
}
