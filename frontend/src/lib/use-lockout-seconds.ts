// The page's known lockout after wrong secrets, as a value a form draws: the whole seconds left,
// read again every quarter second while a wait runs, so a line that counts them down stays
// current and goes as soon as the wait has ended.

import { useEffect, useState } from "react";
import { passwordLockout } from "./password-lockout";

const READ_AGAIN_MS = 250;

/** Whole seconds until the known wait ends; undefined when none is known to run. */
export function useLockoutSeconds(): number | undefined {
  const [, setReads] = useState(0);
  const seconds = passwordLockout.secondsLeft(Date.now());
  useEffect(() => {
    if (seconds === undefined) return undefined;
    const timer = setTimeout(() => setReads((count) => count + 1), READ_AGAIN_MS);
    return () => clearTimeout(timer);
  });
  return seconds;
}
