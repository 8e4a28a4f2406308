// @vitest-environment jsdom
import { QueryClient, QueryClientProvider, useQuery } from "@tanstack/react-query";
import { render, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import { installFakeService } from "../testing/fake-service";
import { setAuthTokenGetter, setBaseUrl } from "./custom-fetch";
import { sessionQueryKey } from "./session-query-key";
import { getGetWalletSummaryQueryKey, useGetWalletSummary, walletSummaryQueryOptions } from "./wallet-summary";

const SUMMARY = {
  availableSats: "1500",
  btcBalance: "0.00001500",
  privateBalance: "0.00000000",
  pendingSats: "0",
  pendingBalance: "0.00000000",
  confirmedDepositSats: "1500",
  network: "regtest",
  walletName: "Main",
  walletId: "w-1",
};

function Summary({ identity }: { identity: string }) {
  const result = useGetWalletSummary({ query: { queryKey: sessionQueryKey(getGetWalletSummaryQueryKey(), identity) } });
  return <p data-testid="summary">{result.data?.availableSats ?? "…"} {JSON.stringify(result.queryKey)}</p>;
}

function Narrowed({ identity }: { identity: string | null }) {
  const result = useQuery(walletSummaryQueryOptions(identity));
  return <p data-testid="narrowed">{result.fetchStatus}</p>;
}

function withClient(node: React.ReactNode) {
  return <QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>{node}</QueryClientProvider>;
}

beforeEach(() => {
  setBaseUrl("");
  setAuthTokenGetter(async () => "tok", { required: true });
});

describe("read hooks", () => {
  it("run the operation with the query's abort signal and add the query key to the result", async () => {
    const service = installFakeService();
    service.on("GET /api/wallet/summary", { body: SUMMARY });
    render(withClient(<Summary identity="w-1" />));
    await waitFor(() =>
      expect(screen.getByTestId("summary").textContent).toBe(
        '1500 ["/api/wallet/summary","authenticated-wallet","w-1"]',
      ),
    );
    expect(service.calls[0]!.headers.get("authorization")).toBe("Bearer tok");
    expect(service.fetch.mock.calls[0]![1].signal).toBeInstanceOf(AbortSignal);
  });

  it("ask for wallet data only while a session identity exists", async () => {
    const service = installFakeService();
    render(withClient(<Narrowed identity={null} />));
    await waitFor(() => expect(screen.getByTestId("narrowed").textContent).toBe("idle"));
    expect(service.calls).toHaveLength(0);
  });
});
