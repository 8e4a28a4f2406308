// @vitest-environment jsdom
// What a key on Send sets off: the field shows it at once, and the form's own work on the text
// (the fiat value under the amount, the contact matches, the address check, the live funds check)
// runs once the typing pauses, not once per key. A press of Preview transfer right after typing
// works on the text as typed, never on the text the form heard before.
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeService, type FakeService } from "../../testing/fake-service";
import { TestProviders } from "../../testing/test-providers";
import type { ContactPickerSlotProps } from "./contact-picker-slot";

const native = vi.hoisted(() => ({
  publicInfo: vi.fn(async () => ({ wallet_kind: "full" })),
  publicBitcoinAccount: vi.fn(),
  status: vi.fn(async () => ({ state: "UNLOCKED" })),
  onSecurityChange: vi.fn(async () => () => {}),
}));
vi.mock("../../native-bridge/native-wallet", () => ({ nativeWallet: native }));
vi.mock("../../native-bridge/desktop", () => ({ isNativeDesktop: () => true, isDesktopShell: () => true }));
vi.mock("../../session/desktop-session", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  getDesktopSession: async () => ({ accessToken: "token-1", walletId: "w-1", mfaComplete: true, local: {} }),
  getWalletSessionIdentitySnapshot: () => "w-1",
  subscribeDesktopSession: () => () => {},
}));
/** The fiat value under the amount, counted each time the form works it out. */
const fiat = vi.hoisted(() => ({ lines: 0 }));
vi.mock("./amount-line", async (importOriginal) => {
  const real = await importOriginal<typeof import("./amount-line")>();
  return {
    ...real,
    amountLine: (...args: Parameters<typeof real.amountLine>) => {
      fiat.lines += 1;
      return real.amountLine(...args);
    },
  };
});

const { SendPage } = await import("./send-page");

const PRIVATE = "velmo1pqqgjyv6y24n80zye42aueh0wluqpzg3ne426f4";
const STATUS = {
  available: true, configuredNetwork: "regtest", chain: "regtest", chainCurrent: true, verificationProgress: 1,
  nonCustodialEnabled: true, nonCustodialSendEnabled: true, nonCustodialReceiveEnabled: true, nonCustodialWatchWalletReady: true,
};
const TIERS = [{ id: "economy", enabled: true, order: 1, feeBps: 50, completionDelaySeconds: 259200 }];
const quoteFor = (amountSats: string, total: string) => ({
  direction: "PRIVATE_TO_PRIVATE", network: "regtest", destination: PRIVATE, tierId: "economy", policyVersion: "3",
  amountSats, serviceFeeSats: String(BigInt(total) - BigInt(amountSats)), minerFeeSats: "0", totalRequiredSats: total, privateAvailableSats: "500000",
  confirmedClientSats: "0", combinedAvailableSats: "500000", privateContributionSats: total, mainnetContributionSats: "0",
  fundingFeeMaxSats: "0", sufficient: true, requiresRouting: false, signerAvailable: true, feeBps: 50, serviceFeeCapSats: "19231",
  privateFeeBasisSats: amountSats, mainnetRecipientSats: "0", jointFundingVersion: 1,
});

let service: FakeService;
/** The recipient texts the contact picker was drawn for, in order. */
let pickerSaw: string[];
const picker = ({ recipient }: ContactPickerSlotProps) => {
  pickerSaw.push(recipient);
  return <p data-testid="picker-stand-in" />;
};

beforeEach(() => {
  pickerSaw = [];
  fiat.lines = 0;
  service = installFakeService();
  service.on("GET /api/bitcoin/status", { body: STATUS });
  service.on("GET /api/fee-policy", { body: { version: "3", internalFeeEnabled: true, tiers: TIERS, serviceFeeCapGbpMinor: "1000" } });
  service.on("GET /api/wallet/summary", { body: { availableSats: "500000" } });
  service.on("GET /api/bitcoin/balance", { body: { availableSats: "0" } });
  service.on("GET /api/market/btc-rates", {
    body: { rates: [{ currency: "USD", rateMinorPerBtc: "10000000", timestamp: "2026-01-01T12:00:00Z", stale: false }] },
  });
  service.on("GET /api/wallet/preferences", { body: {} });
  service.on("POST /api/balance-routing/preview", { body: quoteFor("100000", "100500") });
});
afterEach(() => vi.unstubAllGlobals());

async function renderSettledForm() {
  render(
    <TestProviders>
      <SendPage normalAccess permissionKey={1} isNormalAccessCurrent={() => true} contactPicker={picker} />
    </TestProviders>,
  );
  await waitFor(() => expect(screen.getByTestId("fee-summary")).toBeTruthy());
  // the rates have come: without an amount there is no fiat value to show
  await waitFor(() => expect(screen.queryByTestId("amount-line")).toBeNull());
  await waitFor(() => expect((screen.getByTestId("type-bitcoin") as HTMLButtonElement).disabled).toBe(false));
}

const field = (id: string) => screen.getByTestId(id) as HTMLInputElement;
const submit = () => screen.getByTestId("submit-preview") as HTMLButtonElement;
const quotesAsked = () => service.callsTo("POST /api/balance-routing/preview").map((call) => (call.body as { amountSats: string }).amountSats);

/** Types the text one key at a time, as fast as the events come (no pause between keys). */
function typeKeys(id: string, text: string) {
  for (let end = 1; end <= text.length; end += 1) fireEvent.change(field(id), { target: { value: text.slice(0, end) } });
}

describe("a key on Send", () => {
  it("shows at once, and the form checks the text once the typing pauses: one fiat value, one contact match, one funds check", async () => {
    await renderSettledForm();
    const before = { lines: fiat.lines, picker: pickerSaw.length };
    typeKeys("recipient", PRIVATE);
    typeKeys("amount", "0.001");
    // every key is in its field; nothing of the form was worked out again for it
    expect(field("recipient").value).toBe(PRIVATE);
    expect(field("amount").value).toBe("0.001");
    expect({ lines: fiat.lines, picker: pickerSaw.length }).toEqual(before);
    expect(screen.queryByTestId("funds-check")).toBeNull();
    expect(screen.queryByTestId("amount-line")).toBeNull();

    await waitFor(() => expect(screen.getByTestId("funds-check").dataset.state).toBe("ready"));
    // the picker was drawn for the whole address only, and the funds were checked once for the whole amount
    expect(pickerSaw.slice(before.picker).filter((recipient) => recipient !== "" && recipient !== PRIVATE)).toEqual([]);
    expect(pickerSaw.at(-1)).toBe(PRIVATE);
    expect(quotesAsked()).toEqual(["100000"]);
    expect(screen.getByTestId("amount-line").textContent).toContain("$100.00");
    // drawn a handful of times after the pause (the hand-over, the check's states), not once per key
    expect(fiat.lines - before.lines).toBeLessThan(10);
  });

  it("previews exactly the text typed, never the text heard before, for a press right after typing", async () => {
    await renderSettledForm();
    typeKeys("recipient", PRIVATE);
    typeKeys("amount", "0.001");
    await waitFor(() => expect(screen.getByTestId("funds-check").dataset.state).toBe("ready"));
    expect(submit().disabled).toBe(false);

    service.on("POST /api/balance-routing/preview", { body: quoteFor("200000", "201000") });
    typeKeys("amount", "0.002");
    // the press leaves the focus in the field (leaving it would hand the text over and make the
    // button unusable before the click); the submission takes the text
    expect(fireEvent.mouseDown(submit(), { button: 0 })).toBe(false);
    fireEvent.click(submit());
    // the press handed the typed amount to the form and waited for its check: the preview is of
    // the amount typed, the passed check of the earlier one was never used
    const previewsAsked = () => service.callsTo("POST /api/transfers/preview").map((call) => (call.body as { amountSats: string }).amountSats);
    await waitFor(() => expect(previewsAsked()).toEqual(["200000"]));
    expect(quotesAsked().slice(0, 2)).toEqual(["100000", "200000"]);
    expect(quotesAsked().slice(2).filter((sats) => sats !== "200000")).toEqual([]);
  });

  it("takes the form's own value in place of text typed ahead: a picked contact replaces it and is not overwritten", async () => {
    const CONTACT = "velmo1qqqsyqcyq5rqwzqfpg9scrgwpugpzysn";
    render(
      <TestProviders>
        <SendPage
          normalAccess
          permissionKey={1}
          isNormalAccessCurrent={() => true}
          contactPicker={({ onPick }) => (
            <button type="button" onClick={() => onPick(CONTACT)}>
              pick contact
            </button>
          )}
        />
      </TestProviders>,
    );
    await waitFor(() => expect(screen.getByTestId("fee-summary")).toBeTruthy());
    typeKeys("recipient", "velmo1typed");
    fireEvent.click(screen.getByRole("button", { name: "pick contact" }));
    await waitFor(() => expect(field("recipient").value).toBe(CONTACT));
    // well past the pause: the text typed before the pick never comes back
    await new Promise((resolve) => setTimeout(resolve, 400));
    expect(field("recipient").value).toBe(CONTACT);
  });
});
