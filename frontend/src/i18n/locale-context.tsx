// The active locale: chosen from the stored locale and, when the caller passes one, the service
// session's preference; applied to the document (language and direction) and offered to the page
// with the text lookups.

import { Direction } from "radix-ui";
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import {
  DEFAULT_LOCALE,
  isSupportedLocale,
  readStoredLocale,
  textDirection,
  writeStoredLocale,
  type Locale,
} from "./locales";
import { toast } from "../lib/toast-store";
import { generalText, settingsText } from "./lookups";
import { loadedTables, loadLocaleTables } from "./registry";
import type { GeneralKey, SettingsKey, TextParameters } from "./tables";

export interface LocaleContextValue {
  /** The active locale: the one whose texts are shown. */
  locale: Locale;
  /** Makes the locale active and stores it on this device. */
  setLocale: (locale: Locale) => void;
  /** Makes the locale active for this session only; nothing is stored. */
  setAuthenticatedLocale: (locale: Locale) => void;
  /** The general table of the active locale; an absent key gives the key itself. */
  t: (key: GeneralKey) => string;
}

export interface SettingsTextValue extends Omit<LocaleContextValue, "t"> {
  /** The settings table of the active locale, else the general table; `{name}` placeholders filled. */
  t: (key: SettingsKey | GeneralKey, parameters?: TextParameters) => string;
}

/** What the page says when a locale's texts cannot be used: its chunk failed to load or is incomplete. */
export function localeFailureText(locale: Locale): string {
  return `Incomplete settings translations: ${locale}`;
}

/** Told when a locale's texts cannot be loaded; the boot installs one that stops the page. */
export type LocaleFailureHandler = (locale: Locale, error: unknown) => void;
let localeFailureHandler: LocaleFailureHandler | null = null;

/** Installs (or, with null, removes) what happens when a locale's texts cannot be loaded. */
export function setLocaleFailureHandler(handler: LocaleFailureHandler | null): void {
  localeFailureHandler = handler;
}

const OUTSIDE_PROVIDER: LocaleContextValue = {
  locale: DEFAULT_LOCALE,
  setLocale: () => {},
  setAuthenticatedLocale: () => {},
  t: (key) => generalText(DEFAULT_LOCALE, key),
};

const LocaleContext = createContext<LocaleContextValue>(OUTSIDE_PROVIDER);

export interface LocaleStateProps {
  /** The identity of the current service session, or null. */
  identity: string | null;
  /** The `language` of that session's wallet preferences, once they have arrived. */
  preferredLanguage: string | undefined;
  children?: ReactNode;
}

/** The locale state over an explicit session; the application feeds it the page's session. */
export function LocaleState({ identity, preferredLanguage, children }: LocaleStateProps) {
  const storedRef = useRef<Locale | null>(null);
  if (storedRef.current === null) storedRef.current = readStoredLocale();
  const [requested, setRequested] = useState<Locale>(storedRef.current);
  const [active, setActive] = useState<Locale>(() =>
    loadedTables(storedRef.current!) === undefined ? DEFAULT_LOCALE : storedRef.current!,
  );
  const activeRef = useRef(active);
  activeRef.current = active;

  // A new session, or none: back to the device's locale until that session's preference arrives.
  useEffect(() => {
    setRequested(storedRef.current!);
  }, [identity]);

  useEffect(() => {
    if (identity !== null && isSupportedLocale(preferredLanguage)) setRequested(preferredLanguage);
  }, [identity, preferredLanguage]);

  // A locale becomes active once its tables have loaded; a later request overtakes an earlier one.
  useEffect(() => {
    if (loadedTables(requested) !== undefined) {
      setActive(requested);
      return;
    }
    let current = true;
    loadLocaleTables(requested).then(
      () => current && setActive(requested),
      (error: unknown) => {
        if (!current) return;
        // In the running application the page stops here (the boot's failure screen); without
        // that handler the locale on screen stays and asking again tries the chunk again.
        if (localeFailureHandler !== null) {
          localeFailureHandler(requested, error);
          return;
        }
        console.error(`Velmorant could not load the texts of ${requested}`, error);
        toast({ variant: "destructive", title: localeFailureText(requested) });
        setRequested(activeRef.current);
      },
    );
    return () => {
      current = false;
    };
  }, [requested]);

  useEffect(() => {
    const root = document.documentElement;
    root.setAttribute("lang", active);
    root.setAttribute("dir", textDirection(active));
  }, [active]);

  const setLocale = useCallback((locale: Locale) => {
    if (!isSupportedLocale(locale)) return;
    storedRef.current = locale;
    writeStoredLocale(locale);
    setRequested(locale);
  }, []);

  const setAuthenticatedLocale = useCallback((locale: Locale) => {
    if (isSupportedLocale(locale)) setRequested(locale);
  }, []);

  const value = useMemo<LocaleContextValue>(
    () => ({ locale: active, setLocale, setAuthenticatedLocale, t: (key) => generalText(active, key) }),
    [active, setLocale, setAuthenticatedLocale],
  );

  // The primitives (tabs, selects, menus) take the writing direction from here, not from the document.
  return (
    <LocaleContext.Provider value={value}>
      <Direction.Provider dir={textDirection(active)}>{children}</Direction.Provider>
    </LocaleContext.Provider>
  );
}

/** Provides the device's locale without a service session (the application adds the session's). */
export function LocaleProvider({ children }: { children?: ReactNode }) {
  return (
    <LocaleState identity={null} preferredLanguage={undefined}>
      {children}
    </LocaleState>
  );
}

export function useLocale(): LocaleContextValue {
  return useContext(LocaleContext);
}

export function useSettingsText(): SettingsTextValue {
  const context = useContext(LocaleContext);
  return useMemo(
    () => ({
      locale: context.locale,
      setLocale: context.setLocale,
      setAuthenticatedLocale: context.setAuthenticatedLocale,
      t: (key: SettingsKey | GeneralKey, parameters?: TextParameters) => settingsText(context.locale, key, parameters),
    }),
    [context],
  );
}
