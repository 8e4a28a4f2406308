// @vitest-environment jsdom
import { QueryClient, QueryClientProvider, useQuery } from "@tanstack/react-query";
import { act, cleanup, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { getGetBitcoinOperationalStatusQueryKey, type BitcoinOperationalStatus } from "../api/bitcoin-status";
import { LocaleProvider } from "../i18n";
import { DashboardKeyContext } from "./dashboard-key";
import { NetworkBanner } from "./network-banner";

const REGTEST: BitcoinOperationalStatus = {
  available: true,
  configuredNetwork: "regtest",
  chain: "regtest",
  chainCurrent: true,
  verificationProgress: 1,
  nonCustodialEnabled: true,
  nonCustodialSendEnabled: true,
  nonCustodialReceiveEnabled: true,
  nonCustodialWatchWalletReady: true,
};
const MAINNET: BitcoinOperationalStatus = { ...REGTEST, configuredNetwork: "mainnet", chain: "mainnet" };

/** The service's status reads, answered when the test says. */
function statusService() {
  const waiting: ((response: Response) => void)[] = [];
  vi.stubGlobal(
    "fetch",
    vi.fn(() => new Promise<Response>((resolve) => waiting.push(resolve))),
  );
  return {
    reads: () => waiting.length,
    answer: async (status: BitcoinOperationalStatus) => {
      const now = waiting.splice(0);
      await act(async () => {
        for (const resolve of now) resolve(new Response(JSON.stringify(status), { headers: { "content-type": "application/json" } }));
        await new Promise((settle) => setTimeout(settle, 20));
      });
    },
  };
}

/** A page that reads the status for itself, as the send screen does, and draws once it has it. */
function Page() {
  const status = useQuery({
    queryKey: getGetBitcoinOperationalStatusQueryKey(),
    queryFn: () => fetch("/api/bitcoin/status").then((response) => response.json() as Promise<BitcoinOperationalStatus>),
    staleTime: Infinity,
    retry: false,
  });
  return <p data-testid="page">{status.isPending ? "waiting" : "drawn"}</p>;
}

/** The banner above a page, with the application's answer to a new service session: the cache cleared, the key raised. */
function renderLayout(client: QueryClient) {
  const controls = { newSession: () => {}, show: (_: boolean) => {} };
  function Frame() {
    const [key, setKey] = useState(0);
    const [shown, setShown] = useState(true);
    controls.newSession = () => {
      client.clear();
      setKey((value) => value + 1);
    };
    controls.show = setShown;
    return (
      <DashboardKeyContext.Provider value={key}>
        {shown && (
          <>
            <NetworkBanner />
            <Page key={key} />
          </>
        )}
      </DashboardKeyContext.Provider>
    );
  }
  render(
    <QueryClientProvider client={client}>
      <LocaleProvider>
        <Frame />
      </LocaleProvider>
    </QueryClientProvider>,
  );
  return {
    newSession: () => act(() => controls.newSession()),
    lock: () => act(() => controls.show(false)),
    unlock: () => act(() => controls.show(true)),
  };
}

const banner = () => screen.queryByTestId("network-banner")?.getAttribute("data-banner") ?? null;
const page = () => screen.getByTestId("page").textContent;

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe("network banner across a new service session", () => {
  it.each([
    ["regtest", REGTEST, "bitcoinNonProduction"],
    ["healthy mainnet", MAINNET, null],
  ])("on %s keeps its last answer while the status is read again after a lock and a new session", async (_, status, line) => {
    const service = statusService();
    const client = new QueryClient();
    const layout = renderLayout(client);
    await service.answer(status);
    expect(banner()).toBe(line);
    // the session ends (the cache cleared) and the wallet locks (the layout goes); after the
    // unlock the layout comes back, and the new session clears the cache once more
    await layout.newSession();
    await layout.lock();
    await layout.unlock();
    expect({ page: page(), banner: banner() }).toEqual({ page: "waiting", banner: line });
    await layout.newSession();
    expect({ page: page(), banner: banner() }).toEqual({ page: "waiting", banner: line });
    await service.answer(status);
    expect({ page: page(), banner: banner() }).toEqual({ page: "drawn", banner: line });
  });
});
