import { describe, expect, it } from "vitest";
import { ENGLISH_KEYS } from "./tables";
import { loadLocaleTables } from "./registry";
import {
  fillPlaceholders,
  isTxTextKey,
  localizeProgressMessage,
  paymentProgressText,
  settingsText,
  settlementWindowText,
  tierName,
  txText,
} from "./lookups";

describe("English tables", () => {
  it.each([
    ["general", ENGLISH_KEYS.general, 64],
    ["settings", ENGLISH_KEYS.settings, 140],
    ["transaction", ENGLISH_KEYS.transaction, 265],
    ["status labels", ENGLISH_KEYS.statusLabels, 19],
    ["payment progress", ENGLISH_KEYS.paymentProgress, 24],
    ["tiers", ENGLISH_KEYS.tiers, 6],
  ])("%s holds %#'s key count", (_name, keys, count) => {
    expect(keys).toHaveLength(count);
    expect(new Set(keys).size).toBe(count);
  });
});

describe("placeholders", () => {
  it.each([
    ["{a} and {b}", { a: 1, b: "two" }, "1 and two"],
    ["{a} and {b}", { a: 1 }, "1 and {b}"],
    ["{a}", { a: null }, "{a}"],
    ["{a}", { a: undefined }, "{a}"],
    ["{a}{a}", { a: 0 }, "00"],
    ["{a}", { a: "{b}", b: "x" }, "{b}"],
    ["{toString}", {}, "{toString}"],
    ["{with_under9}", { with_under9: "ok" }, "ok"],
    ["{not-a-name}", { "not-a-name": "x" }, "{not-a-name}"],
  ])("%s with %j gives %s", (text, parameters, expected) => {
    expect(fillPlaceholders(text, parameters)).toBe(expected);
  });
});

describe("txText", () => {
  const window = settlementWindowText("en-US", 5400);

  it.each([
    ["tier, percent and window", { name: "Express", percent: 0.5, window }, "Express · 0.5% Fee · up to 2 hours"],
    ["no window", { name: "Express", percent: 0.5 }, "Express · 0.5% Fee · {window}"],
    ["null window", { name: "Express", percent: 0.5, window: null }, "Express · 0.5% Fee · {window}"],
  ])("txFeeSummary with %s", (_case, parameters, expected) => {
    expect(txText("en-US", "txFeeSummary", parameters)).toBe(expected);
  });

  it.each([
    ["txStatusFundingConfirmed", "Funding confirmed"],
    ["txStatusAwaitingBitcoinConfirmation", "Awaiting Bitcoin confirmation"],
    ["txGenericTier", "Tier"],
    ["txRetry", "Reconnect"],
    ["txOverviewInitialising", "Initialising Wallet"],
  ] as const)("%s gives %s", (key, expected) => {
    expect(txText("en-US", key)).toBe(expected);
  });

  it.each([
    ["txStatusPending", true],
    ["txStatusFundingConfirmed", true],
    ["txFeeSummary", true],
    ["txStatusBogus", false],
    ["toString", false],
    ["constructor", false],
  ])("%s is a transaction key: %s", (key, known) => {
    expect(isTxTextKey(key)).toBe(known);
  });

  it.each([["constructor"], ["toString"], ["__proto__"], ["hasOwnProperty"]])(
    "%s is an unknown key everywhere, not an inherited member",
    (key) => {
      expect(txText("en-US", key as "txRetry")).toBe(key);
      expect(settingsText("en-US", key as "save")).toBe(key);
      expect(paymentProgressText("en-US", key as "frozen")).toBe(key);
      expect(tierName("en-US", key)).toBe("Tier");
    },
  );

  it("leaves status labels unchanged and gives an unknown key itself", () => {
    expect(txText("en-US", "txStatusPending", { anything: 1 })).toBe("Pending");
    expect(txText("en-US", "txNoSuchKey" as "txRetry")).toBe("txNoSuchKey");
  });
});

describe("settings lookup", () => {
  it("puts the progress before the percent sign exactly as given", () => {
    expect(settingsText("en-US", "bitcoinUnavailable", { progress: 99.5 })).toBe(
      "Bitcoin network unavailable or unverified (verification progress 99.5%). External sending is disabled.",
    );
  });

  it("falls back to the general table, then to the key itself", () => {
    expect(settingsText("en-US", "noActivity")).toBe("No activity yet");
    expect(settingsText("en-US", "noSuchKey" as "save")).toBe("noSuchKey");
  });

  it("holds the English wording of the error fallback", () => {
    expect(settingsText("en-US", "somethingWentWrong")).toBe("Something went wrong");
    expect(settingsText("en-US", "appErrorDescription")).toBe(
      "This part of the app hit an error. The rest of the app is still running.",
    );
    expect(settingsText("en-US", "tryAgain")).toBe("Try again");
  });

  it("gives en-CA its own entries over the English ones", async () => {
    await loadLocaleTables("en-CA");
    expect(settingsText("en-CA", "appearanceDescription")).toBe("Customize the interface theme for this wallet.");
    expect(settingsText("en-US", "appearanceDescription")).toBe(
      "Personalise your Velmorant experience by selecting your preferred appearance.",
    );
    expect(settingsText("en-CA", "configure")).toBe("Configure your wallet.");
    expect(settingsText("en-CA", "currency")).toBe("Preferred currency");
    expect(settingsText("en-CA", "tryAgain")).toBe("Try again");
  });
});

describe("settlement windows", () => {
  it.each([
    [5400, "up to 2 hours"],
    [30, "up to 1 minute"],
    [86400, "up to 1 day"],
    [86401, "up to 2 days"],
    [3600, "up to 1 hour"],
    [3599, "up to 60 minutes"],
    [1, "up to 1 minute"],
    [0.5, "up to 1 minute"],
    [120, "up to 2 minutes"],
    [1e22, "up to 115740740740740736 days"],
    [0, ""],
    [-5, ""],
    [Number.NaN, ""],
    [Number.POSITIVE_INFINITY, ""],
  ])("%s seconds give %j", (seconds, expected) => {
    expect(settlementWindowText("en-US", seconds)).toBe(expected);
  });

  it("gives the fallback key's text for an empty window", () => {
    expect(settlementWindowText("en-US", 0, "txWindowDay")).toBe("up to 1 day");
  });

  it("writes the count directly before the unit word in Japanese", async () => {
    const ja = await loadLocaleTables("ja");
    expect(settlementWindowText("ja", 7200)).toBe(`${ja.units.upTo} 2${ja.units.hours}`);
    expect(settlementWindowText("ja", 0)).toBe("");
  });
});

describe("tiers", () => {
  it.each([
    ["EXPRESS", undefined, "Express"],
    ["economy", undefined, "Economy"],
    ["Accelerated", undefined, "Accelerated"],
    ["turbo", undefined, "Tier"],
    ["turbo", "txTierFast", "Accelerated"],
    ["", undefined, "Tier"],
  ] as const)("%s (fallback %s) gives %s", (id, fallback, expected) => {
    expect(tierName("en-US", id, fallback)).toBe(expected);
  });
});

describe("payment progress", () => {
  it.each([
    ["Bitcoin transfer submitted", "Bitcoin transfer submitted"],
    [
      "Bitcoin funding is progressing through the Private delivery process. Completion is not yet verified.",
      "Bitcoin funding is progressing through Private delivery. Completion is not yet verified.",
    ],
    [
      "Bitcoin funding is progressing through Private delivery. Completion is not yet verified.",
      "Bitcoin funding is progressing through Private delivery. Completion is not yet verified.",
    ],
    ["Something the service said", "Something the service said"],
    ["bitcoin transfer submitted", "bitcoin transfer submitted"],
  ])("%j is shown as %j", (message, expected) => {
    expect(localizeProgressMessage("en-US", message)).toBe(expected);
  });

  it("answers from the English list for every key", () => {
    expect(paymentProgressText("en-US", "frozen")).toBe("Wallet frozen");
    expect(paymentProgressText("ar", "notFound")).toBe("Payment not found");
  });
});
