// Rebuilding the signed binding of a route the wallet started earlier, to resume or continue it.

import { BINDING_ROUTE_FIELDS, BINDING_SPLIT_FIELDS, hasContributionSplit } from "./route-quote";
import { sha256Hex } from "../../lib/sha256-hex";

export const ORIGINAL_ROUTE_TEXT = "The original payment's authorized details could not be verified.";
/** How long a rebuilt binding stays valid. */
export const ORIGINAL_BINDING_LIFETIME_MS = 10 * 60 * 1000;

type Fields = Readonly<Record<string, unknown>>;

/** The route's identity: `id`, else `routeId`; undefined when they disagree or neither exists. */
export function routeIdentity(route: Fields): string | undefined {
  const { id, routeId } = route;
  if (typeof id === "string" && typeof routeId === "string" && id !== routeId) return undefined;
  if (typeof id === "string" && id !== "") return id;
  return typeof routeId === "string" && routeId !== "" ? routeId : undefined;
}

export async function rebuildOriginalBinding(
  route: Fields,
  walletId: string,
  now: Date,
  customerPolicy?: string,
): Promise<Record<string, unknown>> {
  const stored = route.authorizationBinding;
  if (stored === null || typeof stored !== "object" || Array.isArray(stored)) throw new Error(ORIGINAL_ROUTE_TEXT);
  const binding = stored as Fields;
  const pairs = [
    ...BINDING_ROUTE_FIELDS,
    ["totalDebitSats", "totalDebitSats"],
    ...(hasContributionSplit(route.direction, route.privateContributionSats) ? BINDING_SPLIT_FIELDS : []),
  ];
  const identity = routeIdentity(route);
  const matches =
    binding.kind === "balance_route" &&
    binding.walletId === walletId &&
    pairs.every(([bindingField, routeField]) => binding[bindingField] !== undefined && binding[bindingField] === route[routeField]) &&
    identity !== undefined;
  if (!matches) throw new Error(ORIGINAL_ROUTE_TEXT);
  const { customerPolicySha256: _dropped, ...rest } = binding;
  const rebuilt: Record<string, unknown> = {
    ...rest,
    operationId: identity,
    expiresAt: new Date(now.getTime() + ORIGINAL_BINDING_LIFETIME_MS).toISOString(),
  };
  if (customerPolicy !== undefined) rebuilt.customerPolicySha256 = await sha256Hex(customerPolicy);
  return rebuilt;
}
