// The application's root. Until the screens arrive it shows a plain page that says whether the
// native wallet boundary answers, and in which lock state it is.

import { useEffect, useState } from "react";
import { isNativeDesktop } from "./desktop";
import { nativeWallet } from "./native-wallet";

type BoundaryState = { kind: "checking" } | { kind: "ready"; state: string } | { kind: "unavailable"; reason: string };

export default function App() {
  const native = isNativeDesktop();
  const [boundary, setBoundary] = useState<BoundaryState>({ kind: "checking" });

  useEffect(() => {
    let current = true;
    nativeWallet.status().then(
      (status) => current && setBoundary({ kind: "ready", state: status.state }),
      (error: unknown) =>
        current && setBoundary({ kind: "unavailable", reason: error instanceof Error ? error.message : String(error) }),
    );
    return () => {
      current = false;
    };
  }, []);

  useEffect(() => {
    let unlisten: (() => void) | null = null;
    let current = true;
    void nativeWallet.onSecurityChange((event) => setBoundary({ kind: "ready", state: event })).then((stop) => {
      if (current) unlisten = stop;
      else stop();
    });
    return () => {
      current = false;
      unlisten?.();
    };
  }, []);

  return (
    <main className="velmorant-placeholder" data-native={native ? "true" : "false"}>
      <h1>Velmorant</h1>
      <p data-testid="native-boundary" data-state={boundary.kind === "ready" ? boundary.state : boundary.kind}>
        {boundary.kind === "checking" && "Checking the native wallet boundary..."}
        {boundary.kind === "ready" && `Native wallet boundary: ${boundary.state}`}
        {boundary.kind === "unavailable" && boundary.reason}
      </p>
    </main>
  );
}
