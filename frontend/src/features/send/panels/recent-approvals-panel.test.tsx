// @vitest-environment jsdom
// The recent-approvals panel against hostile service lists: whatever an entry carries, the panel
// stays on the page and shows what it can.
import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeService, type FakeService } from "../../../testing/fake-service";
import { TestProviders } from "../../../testing/test-providers";

const W = "0b8f5c1e-4c1a-4b7e-9f0e-6d2a1c3b4e5f";
const SESSION = { accessToken: "token-1", walletId: W, deviceId: "d-1", mfaComplete: true, local: {} };
vi.mock("../../../session/desktop-session", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  readWithDesktopSession: (request: (session: typeof SESSION) => Promise<unknown>) => request(SESSION),
}));

const { RecentApprovalsPanel } = await import("./recent-approvals-panel");

const LONG = "x".repeat(5_000);
const LIST = "GET /api/bitcoin/noncustodial/approvals";

let service: FakeService;
beforeEach(() => {
  service = installFakeService();
});
afterEach(() => vi.unstubAllGlobals());

function renderPanel() {
  return render(
    <TestProviders>
      <RecentApprovalsPanel walletId={W} />
    </TestProviders>,
  );
}

describe("recent approvals panel with hostile entries", () => {
  it.each<[string, Record<string, unknown>, string]>([
    ["a missing status", { approvalId: "a1", state: "ISSUED" }, "Pending"],
    ["a numeric status", { approvalId: "a1", state: "EXPIRED", status: 7 }, "Expired"],
    ["an object status", { approvalId: "a1", state: "ISSUED", status: { charAt: 1 } }, "Pending"],
    ["a null status", { approvalId: "a1", state: "REJECTED", status: null }, "Rejected"],
    ["an empty status", { approvalId: "a1", state: "ISSUED", status: "" }, "Pending"],
    ["an unknown state and status", { approvalId: "a1", state: "SOMETHING_NEW", status: "weird" }, "weird"],
    ["an inherited key as status", { approvalId: "a1", state: "ISSUED", status: "constructor" }, "constructor"],
    ["a very long status", { approvalId: "a1", state: "ISSUED", status: LONG }, LONG],
    ["object members where texts belong", { approvalId: "a1", state: "ISSUED", status: "pending", network: { a: 1 }, recipient: [1], createdAt: 5 }, "Pending"],
  ])("shows an entry with %s", async (_case, entry, badge) => {
    service.on(LIST, { body: [entry] });
    renderPanel();
    const panel = await screen.findByTestId("recent-approvals");
    const button = await within(panel).findByRole("button", { expanded: false });
    expect(button.textContent).toContain(badge);
    expect(panel.textContent).not.toContain("[object Object]");
    await userEvent.click(button);
    expect(within(panel).getByText("Approval ID")).toBeTruthy();
    expect(panel.textContent).not.toContain("[object Object]");
  });

  it("skips entries that are not approvals and keeps two with the same id apart", async () => {
    service.on(LIST, {
      body: [null, 5, "text", [], { state: "ISSUED" }, { approvalId: 3, state: "ISSUED" }, { approvalId: LONG, state: "ISSUED" }, { approvalId: LONG, state: "ISSUED", status: "pending" }],
    });
    renderPanel();
    const panel = await screen.findByTestId("recent-approvals");
    await waitFor(() => expect(within(panel).getAllByRole("button", { expanded: false })).toHaveLength(2));
    expect(panel.textContent).toContain("2 records");
  });

  it("shows the detail read's state when the list's entry has no status", async () => {
    service.on(LIST, { body: [{ approvalId: "a1", state: "SIGNED" }] });
    service.on("GET /api/bitcoin/noncustodial/approvals/a1", { body: { state: "CONFIRMED", txid: 42 } });
    renderPanel();
    const panel = await screen.findByTestId("recent-approvals");
    expect((await within(panel).findByRole("button", { expanded: false })).textContent).toContain("Completed");
  });

  it("shows a list that is not an array as the failure, not as a crash", async () => {
    service.on(LIST, { body: { entries: [] } });
    renderPanel();
    expect((await screen.findByRole("alert")).textContent).toContain("The service answered with an unexpected reply.");
  });
});
