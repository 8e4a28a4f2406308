// @vitest-environment jsdom
// The preview of an original route resumed from its pending screen: its labels, explanation and
// split of funds come from the original route itself, and only it offers "Back to original payment".
import { render, screen, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { TestProviders } from "../../testing/test-providers";
import type { RouteRecord } from "./authorization/payment-context";
import { previewFromOriginalRoute, reviewedRouteOfOriginal } from "./original-route-resume";
import { TransferPreviewScreen } from "./transfer-preview-screen";

const ID = "22222222-3333-4444-8555-666666666666";
const binding = { tierId: "standard", policyVersion: "3" };
const privateToBitcoin: RouteRecord = {
  id: ID, direction: "PRIVATE_TO_MAINNET", network: "regtest", destination: "bcrt1qdest", amountSats: "80000", serviceFeeSats: "400",
  minerFeeSats: "900", totalDebitSats: "81300", privateContributionSats: "81300", mainnetContributionSats: "0", state: "CREATED",
};
const bitcoinToPrivate: RouteRecord = {
  id: ID, direction: "MAINNET_TO_PRIVATE", network: "regtest", destination: "velmo1dest", amountSats: "50000", serviceFeeSats: "0",
  minerFeeSats: "620", totalDebitSats: "50620", privateContributionSats: "0", mainnetContributionSats: "0", state: "CREATED",
};

function show(record: RouteRecord, resumingOriginal: boolean) {
  render(
    <TestProviders>
      <TransferPreviewScreen
        kind="route"
        preview={previewFromOriginalRoute(record, binding)}
        recipient={String(record.destination)}
        networkLabel="Regtest"
        network="regtest"
        preparedApproval={undefined}
        reviewedRoute={reviewedRouteOfOriginal({ record, binding })}
        resumingOriginal={resumingOriginal}
        busy={false}
        authorizing={false}
        onBack={() => {}}
        onAuthorize={() => {}}
      />
    </TestProviders>,
  );
}

describe("the resumed original's preview", () => {
  it.each<[string, RouteRecord, string, string | null, string]>([
    [
      "Private → Bitcoin",
      privateToBitcoin,
      "Velmorant Private → Bitcoin",
      null,
      "Uses 81300 sats from Velmorant Private and 0 sats from confirmed Regtest, plus a Regtest funding fee up to 0 sats. " +
        "Of the recipient amount, 80000 sats are Private-funded and 0 sats are Regtest-funded.",
    ],
    [
      "Bitcoin → Private",
      bitcoinToPrivate,
      "Bitcoin → Velmorant Private",
      "Bitcoin from your wallet funds a Velmorant Private credit for the recipient.",
      "The recipient amount is funded from Regtest. The Private service fee is zero.",
    ],
  ])("labels a %s original from its own route", (_direction, record, network, explanation, split) => {
    show(record, true);
    expect(within(screen.getByTestId("preview-network")).getByText(network)).toBeTruthy();
    expect(screen.getByTestId("route-split").textContent).toContain(split);
    if (explanation !== null) expect(screen.getByText(explanation)).toBeTruthy();
    expect(screen.queryByText("The transfer settles inside the Velmorant Private network.")).toBeNull();
    expect(screen.getByTestId("preview-back").textContent).toBe("Back to original payment");
  });

  it("offers a plain Back on a new payment's preview", () => {
    show(bitcoinToPrivate, false);
    expect(screen.getByTestId("preview-back").textContent).toBe("Back");
  });
});
