import { describe, expect, it } from "vitest";
import { SUPPORTED_LOCALES } from "../i18n/locales";
import { loadLocaleTables } from "../i18n/registry";
import { activityRouteTitle, activityStatus, activityStatusLabel, activityToneColour, eventTitle } from "./activity-status";

describe("activityStatus", () => {
  it.each([
    // A frozen route is held by the service, not safe: its own label, drawn as a danger.
    [{ id: "balance-route:1", authoritativeStatus: "frozen", status: "completed" }, "txStatusFrozen", "danger", "Frozen"],
    [{ id: "balance-route:1", authoritativeStatus: "bridge_confirmed" }, "txStatusFundingConfirmed", "pending", "Funding confirmed"],
    [{ id: "balance-route:1", authoritativeStatus: "CREATED" }, "txStatusNotSent", "neutral", "Not sent"],
    [{ id: "balance-route:1", authoritativeStatus: "Settled" }, "txStatusCompleted", "success", "Completed"],
    [{ id: "balance-route:1", authoritativeStatus: "SOMETHING_NEW", status: "failed" }, "txStatusFailed", "danger", "Failed"],
    // A route status on an ordinary event is not consulted.
    [{ id: "evt-1", authoritativeStatus: "FROZEN", status: "pending" }, "txStatusPending", "pending", "Pending"],
    [{ id: "evt-1", status: "broadcast" }, "txStatusBroadcast", "pending", "Broadcast"],
    [{ id: "evt-1", status: "confirmed" }, "txStatusConfirmed", "success", "Confirmed"],
    [{ id: "evt-1", status: "secured" }, "txStatusSecured", "success", "Secured"],
    [{ id: "evt-1", status: "reversed" }, "txStatusReversed", "danger", "Reversed"],
    [{ id: "evt-1", status: "cancelled" }, "txStatusCancelled", "danger", "Cancelled"],
    [{ id: "evt-1", status: "queued" }, "txStatusQueued", "pending", "Queued"],
    [{ id: "balance-route:1", authoritativeStatus: "RESERVED" }, "txStatusAuthorised", "pending", "Authorised"],
    [{ id: "balance-route:1", authoritativeStatus: "funding_confirming" }, "txStatusAwaitingBitcoinConfirmation", "pending", "Awaiting Bitcoin confirmation"],
    [{ id: "balance-route:1", authoritativeStatus: "REJECTED" }, "txStatusFailed", "danger", "Failed"],
    [{ id: "balance-route:1", authoritativeStatus: "EXPIRED" }, "txStatusExpired", "danger", "Expired"],
    [{ id: "balance-route:1", status: "queued" }, "txStatusQueued", "pending", "Queued"],
    [{ id: "evt-1", status: "mystery" }, "txStatusMystery", "pending", "txStatusMystery"],
  ])("%j → %s %s", (event, labelKey, tone, english) => {
    expect(activityStatus(event)).toEqual({ labelKey, tone });
    expect(activityStatusLabel("en-US", event)).toBe(english);
  });

  it.each([
    ["success", "green"],
    ["danger", "red"],
    ["pending", "amber"],
    ["neutral", "amber"],
  ] as const)("tone %s is drawn %s", (tone, colour) => expect(activityToneColour(tone)).toBe(colour));
});

describe("a frozen route in every locale", () => {
  const frozen = { id: "balance-route:1", authoritativeStatus: "FROZEN" };
  const secured = { id: "evt-1", status: "secured" };

  it.each([
    ["en-US", "Frozen"],
    ["en-CA", "Frozen"],
    ["fr", "Gelé"],
    ["fr-CA", "Gelé"],
    ["de", "Eingefroren"],
    ["it", "Congelata"],
    ["es", "Congelada"],
    ["pt-BR", "Congelada"],
    ["ru", "Заморожено"],
    ["hi", "फ़्रीज़"],
    ["ja", "凍結"],
    ["ko", "동결됨"],
    ["id", "Dibekukan"],
    ["vi", "Bị đóng băng"],
    ["tr", "Donduruldu"],
    ["nl", "Bevroren"],
    ["pl", "Zamrożona"],
    ["fa", "مسدود"],
    ["zh-CN", "已冻结"],
    ["ar", "مجمّدة"],
  ] as const)("%s reads %s, never the word for a secured payment", async (locale, word) => {
    await loadLocaleTables(locale);
    expect(activityStatusLabel(locale, frozen)).toBe(word);
    expect(activityStatusLabel(locale, secured)).not.toBe(word);
  });
});

describe("activityRouteTitle", () => {
  it.each([
    [{ id: "balance-route:a", transactionType: "external-bitcoin" }, "txRoutePrivateToBitcoin"],
    [{ id: "balance-route:a", transactionType: "private" }, "txRouteBitcoinToPrivate"],
    [{ id: "balance-route:a" }, "txRouteBitcoinToPrivate"],
    [{ id: "evt-a", transactionType: "external-bitcoin" }, null],
    [{ id: "balance-routes:9", transactionType: "external-bitcoin" }, null],
  ])("%j → %s", (event, key) => expect(activityRouteTitle(event)).toBe(key));
});

describe("eventTitle", () => {
  const titles = ["Private transfer", "External Bitcoin Send", "Regtest deposit"];

  it.each(SUPPORTED_LOCALES.filter((locale) => !locale.startsWith("en-")).map((locale) => [locale]))(
    "%s shows each of the service's own titles in its own words",
    async (locale) => {
      await loadLocaleTables(locale);
      for (const title of titles) {
        const shown = eventTitle(locale, { id: "evt-a", title });
        expect(shown, `${locale}: ${title}`).not.toBe(title);
        expect(eventTitle(locale, { id: "evt-a", title: title.toUpperCase() })).toBe(shown);
      }
    },
  );

  it("keeps any other title as the service wrote it", () => {
    expect(eventTitle("de", { id: "evt-a", title: "Gift from Alice" })).toBe("Gift from Alice");
  });
});
