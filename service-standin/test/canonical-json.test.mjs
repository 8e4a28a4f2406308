// @ts-check
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { describe, it } from "node:test";
import { bindingHash, canonicalJson } from "../src/canonical-json.mjs";

describe("canonical JSON", () => {
  for (const [input, text] of /** @type {Array<[unknown, string]>} */ ([
    [{ kind: "send", amountSats: 5 }, '{"amountSats":5,"kind":"send"}'],
    [{ b: { z: 1, a: [3, 1, { y: null, x: true }] }, a: false }, '{"a":false,"b":{"a":[3,1,{"x":true,"y":null}],"z":1}}'],
    [{ ab: 1, a: 2, B: 3, b: 4 }, '{"B":3,"a":2,"ab":1,"b":4}'],
    [{ "é": 1, z: 2 }, '{"z":2,"é":1}'],
    [{}, "{}"],
    [[], "[]"],
    ['tab\t quote" é \u001f / \u007f', '"tab\\t quote\\" é \\u001f / \u007f"'],
    ["\b\f\n\r\u0001", '"\\b\\f\\n\\r\\u0001"'],
    [-0, "0"],
    [-12, "-12"],
  ])) {
    it(`writes ${JSON.stringify(input)}`, () => assert.equal(canonicalJson(input), text));
  }

  it("refuses numbers it cannot write like the wallet", () => {
    assert.throws(() => canonicalJson(1.5));
    assert.throws(() => canonicalJson(2 ** 53));
  });

  it("hashes the tagged canonical text", () => {
    const expected = createHash("sha256").update('VELMORANT-BITCOIN-SEND-AUTH-BINDING-v1\n{"amountSats":5,"kind":"send"}').digest("hex");
    assert.equal(bindingHash({ kind: "send", amountSats: 5 }), expected);
  });
});
