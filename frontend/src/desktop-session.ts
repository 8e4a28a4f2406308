// The service session of the desktop window. Signing in to the service arrives with the session
// layer; until then no session can be had and requests that need one fail.

export interface DesktopSession {
  accessToken: string;
}

export async function getDesktopSession(): Promise<DesktopSession> {
  throw new Error("Service session unavailable");
}
