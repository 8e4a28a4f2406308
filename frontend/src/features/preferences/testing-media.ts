// A system colour-scheme query whose answer a test changes.

import { DARK_SCHEME_QUERY } from "./theme";

export interface FakeSchemeQuery {
  matchMedia: (query: string) => MediaQueryList;
  setDark: (dark: boolean) => void;
  asked: string[];
  listeners: Set<() => void>;
}

export function fakeSchemeQuery(initiallyDark: boolean): FakeSchemeQuery {
  const listeners = new Set<() => void>();
  const list = {
    matches: initiallyDark,
    media: DARK_SCHEME_QUERY,
    addEventListener: (_: string, listener: () => void) => listeners.add(listener),
    removeEventListener: (_: string, listener: () => void) => listeners.delete(listener),
  };
  const asked: string[] = [];
  return {
    matchMedia: (query: string) => {
      asked.push(query);
      return (query === DARK_SCHEME_QUERY ? list : { matches: false, media: query }) as unknown as MediaQueryList;
    },
    setDark(dark: boolean) {
      list.matches = dark;
      for (const listener of [...listeners]) listener();
    },
    asked,
    listeners,
  };
}
