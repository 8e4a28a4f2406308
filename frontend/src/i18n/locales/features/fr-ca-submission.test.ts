import { describe, expect, it } from "vitest";
import { transmitted, transmittedTable } from "./fr-ca-submission";
import { tables as canadian } from "../fr-ca";

describe("Canadian French from the French texts", () => {
  it.each([
    ["La soumission a échoué.", "La transmission a échoué."],
    ["Paiement soumis", "Paiement transmis"],
    ["Supprimer ce contact ?", "Supprimer ce contact?"],
    ["Texte chiffré\u00a0; le TOTP", "Texte chiffré; le TOTP"],
    ["Attention !", "Attention!"],
    ["Réseau : {chain}", "Réseau : {chain}"],
    ["Ni symboles ni emojis.", "Ni symboles ni émojis."],
    ["Emoji interdit", "Émoji interdit"],
    ["Saisissez votre e-mail ou vos emails", "Saisissez votre courriel ou vos courriels"],
    ["Exporter une sauvegarde portable", "Exporter une sauvegarde portable"],
  ])("%s → %s", (french, quebec) => {
    expect(transmitted(french)).toBe(quebec);
  });

  it("reaches every text of nested tables, and leaves the shared tables without a space before ? ! ;", () => {
    expect(transmittedTable({ a: ["Soumettre ?"], b: { c: "emoji !" } })).toEqual({ a: ["Transmettre?"], b: { c: "émoji!" } });
    const texts: string[] = [];
    const walk = (value: unknown) => {
      if (typeof value === "string") texts.push(value);
      else if (value !== null && typeof value === "object") Object.values(value).forEach(walk);
    };
    walk(canadian);
    expect(texts.filter((text) => /[ \u00a0\u202f][?!;]/.test(text))).toEqual([]);
  });
});
