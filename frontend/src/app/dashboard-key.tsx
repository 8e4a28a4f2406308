// The dashboard's identity key: raised on every change of the service session, so the dashboard
// starts afresh for every new session.

import { createContext, useContext } from "react";

export const DashboardKeyContext = createContext(0);

export function useDashboardKey(): number {
  return useContext(DashboardKeyContext);
}
