// @vitest-environment jsdom
import { render, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import { LOCALE_STORAGE_KEY } from "../../i18n/locales";
import { loadLocaleTables } from "../../i18n/registry";
import { TestProviders } from "../../testing/test-providers";
import type { TransferPreview } from "./transfer-preview";
import { TransferPreviewScreen } from "./transfer-preview-screen";

// a direct private transfer as the service answers it: tier and window in English
const PREVIEW: TransferPreview = {
  transferType: "private", amount: 0.001, amountSats: "100000", recipientAmount: 0.001, feeBps: 50, feePercent: 0.5,
  serviceFee: 0.000005, serviceFeeSats: "500", minerFee: 0, minerFeeSats: "0", totalDeducted: 0.001005, totalDeductedSats: "100500",
  estimatedWindow: "up to 3 days", tierName: "Economy", selectedTierId: "economy", completionDelaySeconds: 259200,
  timingText: "Velmorant Private settlement", internalFeeEnabled: true, feeRateGbpMinorPerBtc: "5200000",
  feeExemptionRevision: "1", feeExempt: false, feePolicyVersion: "3",
};

// a payout the service signs: its miner fee is the network fee limit, its total the maximum debit
const PAYOUT: TransferPreview = {
  ...PREVIEW, transferType: "bitcoin", minerFee: 0.0000141, minerFeeSats: "1410", totalDeducted: 0.0010191, totalDeductedSats: "101910",
  selectedTierId: "balance-routing",
};
const PAYOUT_ROUTE = {
  quote: { direction: "PRIVATE_TO_MAINNET", amountSats: "100000", minerFeeSats: "1410", fundingFeeMaxSats: "0", privateContributionSats: "0" },
  binding: {},
};

function show(route?: { preview: TransferPreview; reviewedRoute: typeof PAYOUT_ROUTE }) {
  render(
    <TestProviders>
      <TransferPreviewScreen
        kind={route === undefined ? "private" : "route"}
        preview={route?.preview ?? PREVIEW}
        recipient="velmo1pqqgjyv6y24n80zye42aueh0wluqpzg3ne426f4"
        networkLabel=""
        network="regtest"
        preparedApproval={undefined}
        reviewedRoute={route?.reviewedRoute}
        busy={false}
        authorizing={false}
        onBack={() => {}}
        onAuthorize={() => {}}
      />
    </TestProviders>,
  );
}

describe("the send preview", () => {
  beforeEach(() => localStorage.clear());

  it("names a built-in tier and its window in the user's language, not the service's English", async () => {
    await loadLocaleTables("ar");
    localStorage.setItem(LOCALE_STORAGE_KEY, "ar");
    show();
    await waitFor(() => expect(screen.getByTestId("preview-tier").textContent).toContain("اقتصادية"));
    expect(document.body.textContent).not.toContain("up to 3 days");
    expect(document.body.textContent).toContain("حتى 3 أيام");
  });

  it.each([
    ["en-US", "Maximum authorised debit", "Bitcoin network fee limit"],
    ["de", "Maximal autorisierte Belastung", "Limit der Bitcoin-Netzwerkgebühr"],
  ])("names a service-signed payout's figures as limits before it is authorised (%s)", async (locale, total, fee) => {
    if (locale !== "en-US") {
      await loadLocaleTables("de");
      localStorage.setItem(LOCALE_STORAGE_KEY, locale);
    }
    show({ preview: PAYOUT, reviewedRoute: PAYOUT_ROUTE });
    await waitFor(() => expect(screen.getByTestId("preview-total").querySelector("dt")?.textContent).toBe(total));
    expect(screen.getByTestId("preview-miner-fee").querySelector("dt")?.textContent).toBe(fee);
  });

  it("keeps the words of a total that is exact: a private transfer's total deducted", () => {
    show();
    expect(screen.getByTestId("preview-total").querySelector("dt")?.textContent).toBe("Total deducted");
  });

  it("shows the service fee without a sign: it is added to the total", () => {
    show();
    expect(screen.getByTestId("preview-service-fee").textContent).not.toContain("-");
  });
});
