// @ts-check
// The stand-in's whole memory: wallets, devices, challenges, sessions, grants and the switches
// that tests turn with the control endpoints. Nothing is written to disk.

/**
 * @typedef {{ enabled: boolean, secret: string | null, pending: string | null, lastCounter: number,
 *   backupHashes: Set<string> }} TotpState
 * @typedef {{ walletId: string, identityKey: string, transactionKey: string, address: string,
 *   pseudonym: string, totp: TotpState, restoreFailures: number, held: boolean,
 *   preferences: Record<string, unknown>, auditIds: Set<string> }} Wallet
 * @typedef {{ deviceId: string, walletId: string, publicKey: string }} Device
 * @typedef {{ challenge: string, deviceId: string, expiresAt: number }} Challenge
 * @typedef {{ token: string, walletId: string, deviceId: string, mfaComplete: boolean, expiresAt: number }} Session
 * @typedef {{ requestHash: string, request: string, identityKey: string, transactionKey: string,
 *   deviceKey: string, address: string, payloadBase64: string, signatureBase64: string, expiresAt: number }} Grant
 * @typedef {{ mode: "500" | "html502" | "hang", path?: string, persist?: boolean }} FailNext
 * @typedef {{ authorizationId: string, challengeId: string, walletId: string, deviceId: string, kind: string,
 *   bindingHash: string, binding: Record<string, unknown>, subject: string, expiresAtUnixMs: number,
 *   state: "ISSUED" | "USED" | "CANCELLED" }} SendAuthorization
 * @typedef {{ paymentIntentId: string, walletId: string, recipient: string, amountSats: string,
 *   serviceFeeSats: string, status: string, createdAt: number, updatedAt: number }} PrivateTransfer
 * @typedef {{ regionCode: string | null, regionInvalid: boolean, holdAll: boolean, totpRequired: boolean,
 *   mfaIncomplete: boolean, failNext: FailNext | null, clockOffsetMs: number, totpUnavailable: Set<string> }} Control
 */

export const DEFAULT_PREFERENCES = Object.freeze({
  theme: "dark",
  autoLock: "15m",
  preferredFiat: "USD",
  notificationsEnabled: false,
  incomingTransactionNotifications: true,
  completedTransactionNotifications: true,
  securityNotifications: true,
  updateNotifications: true,
  showTransactionAmounts: false,
});

/** @returns {Control} */
export function defaultControl() {
  return {
    regionCode: null,
    regionInvalid: false,
    holdAll: false,
    totpRequired: false,
    mfaIncomplete: false,
    failNext: null,
    clockOffsetMs: 0,
    totpUnavailable: new Set(),
  };
}

export function createState() {
  return {
    /** @type {Map<string, Wallet>} */ wallets: new Map(),
    /** @type {Map<string, string>} wallet id by identity key */ byIdentity: new Map(),
    /** @type {Map<string, Device>} */ devices: new Map(),
    /** @type {Map<string, string>} device id by device key */ byDeviceKey: new Map(),
    /** @type {Map<string, Challenge>} */ challenges: new Map(),
    /** @type {Map<string, Session>} */ sessions: new Map(),
    /** @type {Set<string>} */ usedNonces: new Set(),
    /** @type {Map<string, import("./recovery-package-routes.mjs").RecoveryPackage[]>} by wallet */ recoveryPackages: new Map(),
    /** @type {Set<string>} restore steps made to fail ("complete") */ restoreFaults: new Set(),
    /** @type {Map<string, Grant>} grants by request hash */ grants: new Map(),
    /** @type {Set<string>} challenges a send authorization was issued for */ usedChallenges: new Set(),
    /** @type {Map<string, SendAuthorization>} */ sendAuthorizations: new Map(),
    /** @type {Map<string, PrivateTransfer>} by payment intent id */ transfers: new Map(),
    /** @type {Map<string, number>} submissions by "kind:operationId" */ submissions: new Map(),
    /** @type {Set<string>} "METHOD path" whose next answer is dropped after the work is done */ droppedAnswers: new Set(),
    /** @type {Set<string>} token kinds whose next token is issued already expired */ expiredTokens: new Set(),
    /** @type {Map<string, import("./protected-settings-routes.mjs").ProtectedChallenge>} */ protectedChallenges: new Map(),
    /** @type {Map<string, "reject" | "stall">} the next request of a route fails */ protectedFaults: new Map(),
    /** @type {Map<string, { name: string, revision: number }>} synchronized profile names by wallet */ profileNames: new Map(),
    /** @type {Control} */ control: defaultControl(),
    /** The demo's funds for new wallets (demo-credit.mjs): on from the start with --demo; a reset goes back to that. */
    demo: {
      funds: false,
      fundsAtStart: false,
      /** @type {number | null} how long accepted payments take to settle (payment-settlement.mjs); null: only by control */
      settleAfterMs: /** @type {number | null} */ (null),
      /** @type {number | null} */ settleAtStart: /** @type {number | null} */ (null),
      /** @type {(line: string) => void} said on standard output */ announce: (/** @type {string} */ _line) => {},
    },
  };
}

/** @typedef {ReturnType<typeof createState>} State */

/**
 * Empties every map and resets the switches (the demo's funds and settlement to how the stand-in started).
 * @param {State} state
 */
export function resetState(state) {
  for (const value of Object.values(state)) {
    if (value instanceof Map || value instanceof Set) value.clear();
  }
  state.control = defaultControl();
  state.demo.funds = state.demo.fundsAtStart;
  state.demo.settleAfterMs = state.demo.settleAtStart;
}

/**
 * @param {State} state
 * @param {Wallet} wallet
 */
export function isHeld(state, wallet) {
  return state.control.holdAll || wallet.held;
}
