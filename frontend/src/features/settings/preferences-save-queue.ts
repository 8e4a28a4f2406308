// The settings page's preference saves: each change is one request carrying only the changed
// members (plus the currency the service requires), run strictly one after another. A theme
// shows at once and is undone when its save fails and no later pending change carries a theme,
// or when the page is left before the service confirmed it.

import type { WalletPreferences, WalletPreferencesUpdate } from "../../api/wallet-preferences";

export const SESSION_REQUIRED = "A wallet session is required to save preferences.";
export const PREFERENCES_NOT_LOADED = "Load wallet preferences before saving.";
export const SAVE_CANCELLED = "Wallet session changed; preference save cancelled.";
export const DEFAULT_FIAT = "USD";

export interface SaveQueueDeps {
  /** The wallet the page was created for (null without a session). */
  identity: string | null;
  /** The session identity now. */
  currentIdentity: () => string | null;
  readCache: () => WalletPreferences | undefined;
  writeCache: (record: WalletPreferences) => void;
  /** Stops a refetch that could overwrite the optimistic record. */
  cancelRefetch: () => void;
  send: (body: WalletPreferencesUpdate, signal: AbortSignal) => Promise<WalletPreferences>;
  /** Hears the number of saves not yet finished. */
  onPending?: (count: number) => void;
}

export class PreferencesSaveQueue {
  private baseline: WalletPreferences | null = null;
  private readonly patches = new Map<number, WalletPreferencesUpdate>();
  private readonly running = new Set<AbortController>();
  private sequence = 0;
  private epoch = 0;
  private chain: Promise<unknown> = Promise.resolve();

  constructor(private readonly deps: SaveQueueDeps) {}

  get pendingCount(): number {
    return this.patches.size;
  }

  save(patch: WalletPreferencesUpdate): Promise<WalletPreferences> {
    const { identity } = this.deps;
    if (identity === null) return Promise.reject(new Error(SESSION_REQUIRED));
    const cached = this.deps.readCache();
    if (cached === undefined) return Promise.reject(new Error(PREFERENCES_NOT_LOADED));
    if (this.baseline === null) this.baseline = cached;

    const sequence = ++this.sequence;
    const epoch = this.epoch;
    this.patches.set(sequence, patch);
    this.notify();
    this.deps.cancelRefetch();
    if (patch.theme !== undefined) this.deps.writeCache({ ...cached, theme: patch.theme });

    const run = async (): Promise<WalletPreferences> => {
      const controller = new AbortController();
      try {
        if (this.deps.currentIdentity() !== identity || this.epoch !== epoch) throw new Error(SAVE_CANCELLED);
        const body = { ...patch, preferredFiat: patch.preferredFiat ?? this.baseline?.preferredFiat ?? DEFAULT_FIAT };
        this.running.add(controller);
        const reply = await this.deps.send(body, controller.signal);
        if (this.epoch !== epoch) throw new Error(SAVE_CANCELLED);
        this.baseline = reply;
        this.patches.delete(sequence);
        this.deps.writeCache(this.overlay(reply));
        return reply;
      } catch (error) {
        this.patches.delete(sequence);
        if (this.epoch === epoch && patch.theme !== undefined && !this.pendingTheme()) this.restoreTheme();
        throw error;
      } finally {
        this.running.delete(controller);
        this.notify();
      }
    };
    const result = this.chain.then(run, run);
    this.chain = result.catch(() => {});
    return result;
  }

  /** Ends the page's saves: aborts the running one, fails the queued ones, undoes an unconfirmed theme. */
  end(): void {
    this.epoch += 1;
    for (const controller of this.running) controller.abort();
    this.restoreTheme();
  }

  /** The reply with every still-pending (newer) patch laid over it in order. */
  private overlay(reply: WalletPreferences): WalletPreferences {
    let record = { ...reply };
    for (const [, patch] of [...this.patches].sort(([a], [b]) => a - b)) record = { ...record, ...patch };
    return record;
  }

  private pendingTheme(): boolean {
    return [...this.patches.values()].some((patch) => patch.theme !== undefined);
  }

  private restoreTheme(): void {
    const cached = this.deps.readCache();
    if (cached === undefined || this.baseline === null || cached.theme === this.baseline.theme) return;
    const restored = { ...cached };
    if (this.baseline.theme === undefined) delete restored.theme;
    else restored.theme = this.baseline.theme;
    this.deps.writeCache(restored);
  }

  private notify(): void {
    this.deps.onPending?.(this.patches.size);
  }
}
