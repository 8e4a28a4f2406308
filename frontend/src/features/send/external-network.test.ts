import { describe, expect, it } from "vitest";
import { nameChain } from "./external-network";

describe("the external network's name", () => {
  it.each([
    ["Mainnet only", "regtest", "Regtest only"],
    ["مساهمة Mainnet", "signet", "مساهمة Signet"],
    ["Uses 5 sats from confirmed Mainnet, plus a Mainnet funding fee", "regtest", "Uses 5 sats from confirmed Regtest, plus a Regtest funding fee"],
    ["Mainnet only", "mainnet", "Mainnet only"],
    ["Mainnet only", undefined, "Mainnet only"],
  ])("%s on %s reads %s", (text, chain, shown) => {
    expect(nameChain(text, chain)).toBe(shown);
  });
});
