// The stand-in service's route quotes must pass the page's own verification wherever it calls
// them sufficient, in every direction and across balances and amounts.

import { describe, expect, it } from "vitest";
import { routeQuote } from "../../../../service-standin/src/route-quotes.mjs";
import { verifyRouteQuote } from "./quote-verification";
import { routeSplitText, type RouteSplitFields } from "./route-split-text";

const request = {
  tierId: "standard", feeBps: 100, capSats: 25_000n, network: "regtest", policyVersion: "3", feeRateGbpMinorPerBtc: "5200000",
  feeExemptionRevision: "1",
};
const amounts = [294n, 1_000n, 20_000n, 150_000n, 2_600_000n, 100_000_000n];
const balances = [0n, 1n, 500n, 20_000n, 300_000n, 10_000_000n];

describe("stand-in route quotes", () => {
  for (const destination of ["velmo1qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq", "bcrt1qw508d6qejxtdg4y5r3zarvary0c5xw7kygt080"]) {
    it(`pass verification when sufficient (${destination.slice(0, 5)})`, () => {
      let sufficient = 0;
      for (const amountSats of amounts) {
        for (const privateSats of balances) {
          for (const confirmedSats of [0n, 400_000n, 500_000_000n]) {
            for (const feeBps of [0, 100, 300]) {
              const quote = routeQuote({ ...request, feeBps, destination, amountSats, privateSats, confirmedSats });
              if (quote.sufficient !== true) continue;
              sufficient += 1;
              expect([verifyRouteQuote(quote), quote]).toEqual([{ ok: true }, quote]);
            }
          }
        }
      }
      expect(sufficient).toBeGreaterThan(50);
    });
  }

  it("quotes a Private-funded payout with the contribution its route records, so the preview can say the split", () => {
    const quote = routeQuote({ ...request, destination: "bcrt1qx", amountSats: 100_000n, privateSats: 5_000_000n, confirmedSats: 0n });
    expect(quote.direction).toBe("PRIVATE_TO_MAINNET");
    expect(quote.privateContributionSats).toBe(quote.totalRequiredSats);
    expect(routeSplitText(quote as unknown as RouteSplitFields)).toMatch(/^Uses 102410 sats from Velmorant Private and 0 sats from confirmed Mainnet/);
  });

  it("routes by balance", () => {
    const quote = (destination: string, privateSats: bigint) =>
      routeQuote({ ...request, destination, amountSats: 150_000n, privateSats, confirmedSats: 500_000_000n }).direction;
    expect(quote("velmo1x", 10_000_000n)).toBe("PRIVATE_TO_PRIVATE");
    expect(quote("velmo1x", 20_000n)).toBe("MAINNET_TO_PRIVATE");
    expect(quote("bcrt1qx", 10_000_000n)).toBe("PRIVATE_TO_MAINNET");
    expect(quote("bcrt1qx", 20_000n)).toBe("MIXED_TO_MAINNET");
  });
});
