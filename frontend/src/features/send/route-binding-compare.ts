// The three comparisons made each time the service answers a route binding. Each throws with the
// text the user sees; a binding that passes is returned frozen.

import { BINDING_ROUTE_FIELDS, BINDING_SPLIT_FIELDS, hasContributionSplit } from "./route-quote";

type Fields = Readonly<Record<string, unknown>>;

const REQUESTED_FIELDS = [
  "routeDirection",
  "network",
  "recipient",
  "amountSats",
  "serviceFeeSats",
  "tierId",
  "maxFeeSats",
  "totalDebitSats",
  "policyVersion",
  "prepareNonce",
  "expiresAt",
  "operationId",
  "customerPolicySha256",
  "feeExemptionRevision",
  "feeExempt",
] as const;

const SPLIT_FIELDS = ["privateContributionSats", "mainnetContributionSats", "withdrawalMinerFeeSats", "fundingFeeMaxSats"] as const;

export const BINDING_CHANGED_TEXT = "canonical balance route authorization binding changed";
export const BINDING_QUOTE_TEXT = "balance route authorization binding no longer matches reviewed route";
export const FEE_EXEMPTION_TEXT = "MAINNET_TO_PRIVATE fee exemption quote no longer matches authorization";

/** The requested binding against the service's answer; the answer is what is kept. */
export function compareAnsweredBinding(requested: Fields, answered: Fields): Fields {
  const fields: readonly string[] = hasContributionSplit(requested.routeDirection, requested.privateContributionSats)
    ? [...REQUESTED_FIELDS, ...SPLIT_FIELDS]
    : REQUESTED_FIELDS;
  for (const name of fields) {
    if (requested[name] !== answered[name]) {
      throw new Error(`balance route authorization binding field ${name} no longer matches preview`);
    }
  }
  if (requested.kind === "balance_route" && !sameFlatObject(requested, answered)) throw new Error(BINDING_CHANGED_TEXT);
  return Object.freeze({ ...answered });
}

/** Same keys, and the same value under each. */
export function sameFlatObject(a: Fields, b: Fields, except: readonly string[] = []): boolean {
  const keysA = Object.keys(a).filter((key) => !except.includes(key));
  const keysB = Object.keys(b).filter((key) => !except.includes(key));
  return keysA.length === keysB.length && keysA.every((key) => Object.hasOwn(b, key) && a[key] === b[key]);
}

/** The kept binding against the verified quote it was built from. */
export function compareBindingWithQuote(binding: Fields, quote: Fields): void {
  const pairs = [
    ...BINDING_ROUTE_FIELDS,
    ["tierId", "tierId"],
    ["totalDebitSats", "totalRequiredSats"],
    ["policyVersion", "policyVersion"],
    ...(hasContributionSplit(quote.direction, quote.privateContributionSats) ? BINDING_SPLIT_FIELDS : []),
  ];
  if (pairs.some(([bindingField, quoteField]) => binding[bindingField] !== quote[quoteField])) throw new Error(BINDING_QUOTE_TEXT);
}

/** For a chain-funded Private payment: the binding carries the quote's fee exemption exactly. */
export function checkFeeExemption(binding: Fields, quote: Fields): void {
  if (quote.direction !== "MAINNET_TO_PRIVATE") return;
  const present = (fields: Fields) => fields.feeExemptionRevision !== undefined || fields.feeExempt !== undefined;
  if (!present(quote) && !present(binding)) return;
  const revision = quote.feeExemptionRevision;
  const holds =
    typeof revision === "string" &&
    /^[1-9][0-9]*$/.test(revision) &&
    typeof quote.feeExempt === "boolean" &&
    binding.feeExemptionRevision !== undefined &&
    binding.feeExemptionRevision !== null &&
    String(binding.feeExemptionRevision) === revision &&
    binding.feeExempt === quote.feeExempt;
  if (!holds) throw new Error(FEE_EXEMPTION_TEXT);
}
