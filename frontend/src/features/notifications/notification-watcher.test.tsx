// @vitest-environment jsdom
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { RECENT_ACTIVITY_PARAMS, activityQueryOptions, type ActivityPage } from "../../api/activity";
import { walletPreferencesQueryOptions, type WalletPreferences } from "../../api/wallet-preferences";
import { toastStore } from "../../lib/toast-store";
import { ActivityNotifications } from "./notification-watcher";

const WALLET = "5a0f8c1e-2b7d-4c3a-9e6f-1d2c3b4a5e6f";
let client: QueryClient;

beforeEach(() => {
  // Data arrives only through the cache here: nothing is fetched.
  client = new QueryClient({ defaultOptions: { queries: { staleTime: Infinity, retry: false } } });
  toastStore.dispatch({ type: "REMOVE_TOAST" });
});

afterEach(() => client.clear());

function page(...events: Array<[id: string, type: string, status: string]>): ActivityPage {
  return {
    items: events.map(([id, type, status]) => ({ id, type, status, title: `${type} ${id}`, description: `amount of ${id}` })),
    total: events.length,
    page: 1,
  };
}

async function show(preferences: WalletPreferences, first: ActivityPage) {
  client.setQueryData(walletPreferencesQueryOptions(WALLET).queryKey, preferences);
  client.setQueryData(activityQueryOptions(RECENT_ACTIVITY_PARAMS, WALLET).queryKey, first);
  render(
    <QueryClientProvider client={client}>
      <ActivityNotifications identity={WALLET} />
    </QueryClientProvider>,
  );
  await act(async () => {
    await new Promise((resolve) => setTimeout(resolve, 20));
  });
}

/** A new list in the cache; the cache tells its observers on a later tick. */
async function arrive(next: ActivityPage) {
  await act(async () => {
    client.setQueryData(activityQueryOptions(RECENT_ACTIVITY_PARAMS, WALLET).queryKey, next);
    await new Promise((resolve) => setTimeout(resolve, 20));
  });
}

const shown = () => toastStore.getState().toasts.map((t) => [t.title, t.description]);

describe("notification watcher", () => {
  it("says nothing about the first list, then shows one toast per new event or changed status", async () => {
    await show({ notificationsEnabled: true }, page(["a", "sent", "pending"]));
    expect(shown()).toStrictEqual([]);
    await arrive(page(["a", "sent", "failed"]));
    expect(shown()).toStrictEqual([["Transaction update", "Transaction status changed"]]);
    await arrive(page(["b", "received", "completed"], ["a", "sent", "failed"]));
    expect(shown()).toStrictEqual([["Incoming transactions", "Incoming amount hidden"]]);
  });

  it("shows the service's texts only when amounts may be shown", async () => {
    await show({ notificationsEnabled: true, showTransactionAmounts: true }, page());
    await arrive(page(["r", "received", "pending"]));
    expect(shown()).toStrictEqual([["received r", "amount of r"]]);
  });

  it("shows nothing while notifications are off", async () => {
    await show({}, page());
    await arrive(page(["s", "security", "secured"]));
    expect(shown()).toStrictEqual([]);
  });

  it("keeps the second of two notifications of one list", async () => {
    await show({ notificationsEnabled: true }, page());
    await arrive(page(["u", "update", "completed"], ["s", "security", "secured"]));
    expect(shown()).toStrictEqual([["Security activity", "Security event recorded"]]);
  });
});
