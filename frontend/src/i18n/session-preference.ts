// What the locale provider reads from the wallet service session: the identity of the current
// fully authenticated session and the `language` of its wallet preferences. Until the service
// session is part of the page there is never a session, so the stored locale always holds.

export interface SessionLocalePreference {
  /** The service wallet id of the current second-factor-complete session, or null. */
  identity: string | null;
  /** The session's preferred language, once its wallet preferences have arrived. */
  language: string | undefined;
}

const NO_SESSION: SessionLocalePreference = { identity: null, language: undefined };

export function useSessionLocalePreference(): SessionLocalePreference {
  return NO_SESSION;
}
