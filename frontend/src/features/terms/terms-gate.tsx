// The terms gate: before anything else the user reads the built-in agreement in one of its
// languages to the end and accepts it explicitly. The texts are verified at every start; a valid
// stored acceptance lets the application through at once. Declining closes the window.

import { useCallback, useDeferredValue, useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent, type ReactNode } from "react";
import { markFirstInteractive } from "../../lib/first-interactive";
import { invokeDesktopHost } from "../../native-bridge/desktop";
import { useLocale } from "../../i18n/locale-context";
import { Button } from "../../ui/button";
import { hasValidAcceptance, recordAcceptance, ACCEPT_ACTION } from "./acceptance";
import { OWNER_APPROVED, agreementResources, type AgreementLanguage, type AgreementResources } from "./agreement-resources";
import { isScrolledToEnd } from "./scroll-end";
import { agreementVerification, settledVerification } from "./verify-resources";

export const GATE_LABEL = "Velmorant licence agreement";
export const SELECTOR_LABEL = "Agreement language";
export const VERIFYING_TEXT = "Verifying the complete agreement…";
export const APPROVAL_OUTSTANDING = "Translation owner approval is outstanding. Acceptance and wallet access remain blocked.";
export const VERIFICATION_FAILED = "The agreement could not be verified. Wallet access remains blocked.";
export const SAVE_FAILED = "Acceptance could not be saved. Wallet access remains blocked.";
export const CLOSE_FAILED = "Unable to close automatically. Close Velmorant; no acceptance was recorded.";

const DEFAULT_LANGUAGE = "en-US";
const RIGHT_TO_LEFT = new Set(["fa"]);
/** Keys that move the text when released inside it. */
const READING_KEYS = new Set(["End", "Home", "PageDown", "PageUp", "ArrowDown", "ArrowUp", " "]);
const MAIN_WINDOW_LABEL = "main";

type GatePhase = "checking" | "required" | "accepted" | "error";

export interface TermsGateProps {
  children: ReactNode;
  /** The agreement set; the built-in one unless a test gives its own. */
  resources?: AgreementResources;
  /** Where the acceptance is kept; the page's local storage unless a test gives its own. */
  storage?: () => Pick<Storage, "getItem" | "setItem">;
  /** Closes the application window; the framework's window command unless a test gives its own. */
  closeWindow?: () => Promise<unknown>;
  /** The interface's locale, which picks the language shown first; the page's locale unless a test gives its own. */
  interfaceLocale?: string;
}

/**
 * The agreement language shown first: the interface's own language when the agreement comes in it
 * (a regional variant reads its base language's text, "fr-CA" the French), else English. A reader
 * whose interface is German, asked again after a new version, starts in German; the selector still
 * offers every language.
 */
export function firstAgreementLanguage(resources: AgreementResources, locale: string): string {
  const ids = resources.languages.map((language) => language.id);
  if (ids.includes(locale)) return locale;
  const base = locale.split("-")[0];
  return ids.find((id) => id.split("-")[0] === base) ?? DEFAULT_LANGUAGE;
}

const pageStorage = () => window.localStorage;

/** Whether a verified set lets the application through: all approved and accepted before. */
function acceptancePhase(resources: AgreementResources, storage: () => Pick<Storage, "getItem">, allApproved: boolean): GatePhase {
  try {
    return allApproved && hasValidAcceptance(resources, storage()) ? "accepted" : "required";
  } catch {
    return "required";
  }
}

/** The gate's first phase: decided at once when the set's check has already ended (it starts with the application). */
function firstPhase(resources: AgreementResources, storage: () => Pick<Storage, "getItem">, allApproved: boolean): GatePhase {
  const verified = settledVerification(resources);
  if (verified === undefined) return "checking";
  return verified ? acceptancePhase(resources, storage, allApproved) : "error";
}
const closeMainWindow = () => invokeDesktopHost("plugin:window|close", { label: MAIN_WINDOW_LABEL });

export function TermsGate({
  children,
  resources = agreementResources,
  storage = pageStorage,
  closeWindow = closeMainWindow,
  interfaceLocale,
}: TermsGateProps) {
  const { locale } = useLocale();
  const allApproved = resources.languages.every((language) => language.reviewStatus === OWNER_APPROVED);
  const [phase, setPhase] = useState<GatePhase>(() => firstPhase(resources, storage, allApproved));
  const [languageId, setLanguageId] = useState(() => firstAgreementLanguage(resources, interfaceLocale ?? locale));
  const [verifiedBottom, setVerifiedBottom] = useState<string | null>(null);
  const [declined, setDeclined] = useState(false);
  const [closing, setClosing] = useState(false);
  const [error, setError] = useState<string | null>(() => (phase === "error" ? VERIFICATION_FAILED : null));
  const userScrolled = useRef(false);
  const declinedRef = useRef(false);
  const region = useRef<HTMLDivElement>(null);

  const selected: AgreementLanguage | undefined =
    resources.languages.find((language) => language.id === languageId) ?? resources.languages[0];
  // The languages' own names are written in a dozen scripts, and the window spends a few hundred
  // milliseconds finding fonts for them when the list is first laid out. The list holds only the
  // chosen language until the screen has its verdict, and the others join in a render of their
  // own just after that screen is drawn (the choice is the same; nobody opens the list sooner).
  const listsEveryLanguage = useDeferredValue(phase !== "checking", false);
  const listed = listsEveryLanguage ? resources.languages : selected === undefined ? [] : [selected];

  // A set whose check was still running at the first render is decided when the check ends.
  useEffect(() => {
    let mounted = true;
    agreementVerification(resources).then(
      () => {
        if (!mounted || declinedRef.current) return;
        setPhase((current) => (current === "checking" ? acceptancePhase(resources, storage, allApproved) : current));
      },
      () => {
        if (!mounted || declinedRef.current) return;
        setPhase("error");
        setError(VERIFICATION_FAILED);
      },
    );
    return () => {
      mounted = false;
    };
  }, [resources, storage, allApproved]);

  // A new language or state starts the reading again from the top.
  useLayoutEffect(() => {
    setVerifiedBottom(null);
    userScrolled.current = false;
    if (region.current !== null) region.current.scrollTop = 0;
  }, [languageId, phase]);

  // A text region of another size may no longer show its end: read again.
  useEffect(() => {
    const element = region.current;
    if (element === null || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => {
      userScrolled.current = false;
      setVerifiedBottom(null);
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, [languageId, phase]);

  const atEnd = useCallback(() => {
    const element = region.current;
    return element !== null && isScrolledToEnd(element.scrollTop, element.scrollHeight, element.clientHeight);
  }, []);

  const showsSelected = () => selected !== undefined && region.current?.dataset.language === selected.id;

  const scrollUpdate = (userCaused: boolean) => {
    if (userCaused) userScrolled.current = true;
    if (!showsSelected()) return;
    setVerifiedBottom(userScrolled.current && atEnd() ? selected!.sha256 : null);
  };

  const acceptEnabled =
    phase === "required" && allApproved && !closing && !declined && selected !== undefined && verifiedBottom === selected.sha256;

  const accept = () => {
    if (!acceptEnabled || !showsSelected() || !atEnd()) return;
    try {
      recordAcceptance(resources, { languageId: selected!.id, action: ACCEPT_ACTION, now: new Date() }, storage());
      setError(null);
      setPhase("accepted");
    } catch {
      setError(SAVE_FAILED);
      setPhase("error");
    }
  };

  const decline = async () => {
    declinedRef.current = true;
    setDeclined(true);
    setClosing(true);
    try {
      await closeWindow();
    } catch {
      setError(CLOSE_FAILED);
      setClosing(false);
    }
  };

  const chooseLanguage = (id: string) => {
    if (closing) return;
    setLanguageId(id);
    setVerifiedBottom(null);
    userScrolled.current = false;
  };

  // The terms screen is the first screen a new profile can act on.
  useEffect(() => {
    if (phase === "required") markFirstInteractive();
  }, [phase]);

  if (phase === "accepted") return children;

  const rightToLeft = selected !== undefined && RIGHT_TO_LEFT.has(selected.id);
  const showText = (phase === "required" || phase === "error") && selected !== undefined;

  return (
    <main className="flex min-h-screen items-center justify-center bg-background p-4 text-foreground">
      <section
        aria-label={GATE_LABEL}
        data-testid="terms-gate"
        lang={selected?.id}
        dir={rightToLeft ? "rtl" : "ltr"}
        className="flex w-full max-w-3xl flex-col gap-4 rounded-xl border border-border bg-card p-6 text-card-foreground shadow-lg"
      >
        <header className="flex flex-col gap-1">
          <h1 className="text-2xl font-semibold">{selected?.title}</h1>
          <p className="text-sm text-muted-foreground" lang="en">
            Version {resources.version}
          </p>
        </header>

        <div className="flex flex-wrap items-center gap-3">
          <label htmlFor="terms-language" className="text-sm font-medium">
            {selected?.languageLabel}
          </label>
          <select
            id="terms-language"
            aria-label={SELECTOR_LABEL}
            value={selected?.id ?? ""}
            disabled={closing}
            onChange={(event) => chooseLanguage(event.target.value)}
            className="h-9 rounded-md border border-input bg-background px-3 text-sm disabled:opacity-50"
          >
            {listed.map((language) => (
              <option key={language.id} value={language.id} lang={language.id}>
                {language.name}
              </option>
            ))}
          </select>
        </div>

        {phase === "checking" && (
          <p role="status" className="text-sm text-muted-foreground" lang="en" dir="ltr">
            {VERIFYING_TEXT}
          </p>
        )}

        {showText && (
          <div
            ref={region}
            role="region"
            aria-label={selected.title}
            tabIndex={0}
            data-language={selected.id}
            data-testid="terms-text"
            dir={rightToLeft ? "rtl" : "ltr"}
            onScroll={(event) => scrollUpdate(event.currentTarget.scrollTop > 0)}
            onKeyUp={(event: KeyboardEvent<HTMLDivElement>) => {
              if (READING_KEYS.has(event.key)) scrollUpdate(true);
            }}
            onWheel={() => scrollUpdate(true)}
            className="h-[55vh] overflow-y-auto rounded-lg border border-border bg-background p-4 text-sm leading-relaxed whitespace-pre-wrap focus-visible:ring-2 focus-visible:ring-ring focus-visible:outline-none"
          >
            {selected.text}
          </div>
        )}

        <p className="text-sm text-muted-foreground">{selected?.readToEnd}</p>

        {!allApproved && (
          <p role="alert" className="text-sm text-destructive" lang="en" dir="ltr">
            {APPROVAL_OUTSTANDING}
          </p>
        )}
        {error !== null && (
          <p role="alert" className="text-sm text-destructive" lang="en" dir="ltr">
            {error}
          </p>
        )}

        <div className="flex flex-wrap justify-end gap-3">
          <Button tone="outline" onClick={decline} disabled={closing}>
            {selected?.decline}
          </Button>
          <Button onClick={accept} disabled={!acceptEnabled}>
            {selected?.accept}
          </Button>
        </div>
      </section>
    </main>
  );
}
