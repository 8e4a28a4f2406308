// One command at a time for a card: `run` sets busy and clears the error, shows the failure's
// text (or what `describe` makes of the failure), and clears busy again, while the card is still
// on screen.

import { useCallback, useState } from "react";
import { failureText } from "./failure-text";
import { useMounted } from "./use-mounted";

export function useBusyStep() {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const mounted = useMounted();
  const run = useCallback(
    async (step: () => Promise<void>, describe: (reason: unknown) => string = failureText) => {
      setBusy(true);
      setError("");
      try {
        await step();
      } catch (reason) {
        if (mounted.current) setError(describe(reason));
      } finally {
        if (mounted.current) setBusy(false);
      }
    },
    [mounted],
  );
  return { busy, error, setError, run, mounted };
}
