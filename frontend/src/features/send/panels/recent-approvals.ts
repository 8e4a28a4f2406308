// The recent client-signed approvals: the list, with each entry that may still move re-read in
// detail and its display status derived from the detail's state.

export interface ApprovalEntry extends Record<string, unknown> {
  approvalId: string;
  state: string;
  status: string;
}

const LIVE_STATES = ["SIGNED", "BROADCASTING", "BROADCAST", "CONFLICTED"];

export function statusOfState(state: string): string {
  if (state === "BROADCAST") return "broadcast";
  if (state === "CONFIRMED") return "completed";
  if (state === "EXPIRED") return "expired";
  if (state === "REJECTED" || state === "CONFLICTED") return "conflicted";
  return "pending";
}

/** The entry with a text `status`: a missing, empty or non-text one falls back to its state's. */
function withStatus(entry: ApprovalEntry): ApprovalEntry {
  return typeof entry.status === "string" && entry.status !== "" ? entry : { ...entry, status: statusOfState(entry.state) };
}

export async function readRecentApprovals(
  list: () => Promise<unknown>,
  detail: (approvalId: string) => Promise<Record<string, unknown>>,
): Promise<ApprovalEntry[]> {
  const answer = await list();
  if (!Array.isArray(answer)) throw new Error("The service answered with an unexpected reply.");
  const entries = answer.filter(
    (entry): entry is ApprovalEntry => entry !== null && typeof entry === "object" && typeof entry.approvalId === "string" && typeof entry.state === "string",
  );
  return Promise.all(
    entries.map(withStatus).map(async (entry) => {
      if (!LIVE_STATES.includes(entry.state)) return entry;
      try {
        const fresh = await detail(entry.approvalId);
        const state = typeof fresh.state === "string" ? fresh.state : entry.state;
        return {
          ...entry,
          state,
          txid: typeof fresh.txid === "string" ? fresh.txid : entry.txid,
          expiresAt: fresh.expiresAt ?? entry.expiresAt,
          status: statusOfState(state),
        };
      } catch {
        return entry;
      }
    }),
  );
}
