// A value that follows its source after a pause in changes, or at once when the reset key changes.

import { useEffect, useState } from "react";

export function useDebounced<T>(value: T, delayMs: number, resetKey: unknown, equal: (a: T, b: T) => boolean = Object.is): T {
  const [settled, setSettled] = useState(value);
  const [key, setKey] = useState(resetKey);
  let current = settled;
  if (key !== resetKey) {
    current = value;
    setKey(resetKey);
    setSettled(value);
  }
  useEffect(() => {
    if (equal(value, current)) return;
    const timer = setTimeout(() => setSettled(value), delayMs);
    return () => clearTimeout(timer);
  }, [value, current, delayMs, equal]);
  return current;
}
