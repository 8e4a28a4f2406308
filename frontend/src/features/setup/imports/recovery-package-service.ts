// The service's store of encrypted recovery packages for the signed-in wallet: list, upload,
// fetch and delete, each with the session's bearer token. The service holds ciphertext only.

import { apiRequest, isRecord } from "../../../api/api-runtime";

export const RECOVERY_PACKAGES_PATH = "/auth/recovery-packages";
export const RECOVERY_PACKAGE_VERSION = 1;
export const INVALID_PACKAGE_REPLY = "The server returned an invalid recovery package.";

export interface StoredPackage {
  id: string;
  createdAt: string;
}

const bearer = (token: string) => ({ authorization: `Bearer ${token}` });
const packagePath = (id: string) => `${RECOVERY_PACKAGES_PATH}/${encodeURIComponent(id)}`;

function isStoredPackage(value: unknown): value is StoredPackage {
  return isRecord(value) && typeof value.id === "string" && value.id !== "" && typeof value.createdAt === "string";
}

export async function listRecoveryPackages(token: string): Promise<StoredPackage[]> {
  const reply = await apiRequest(RECOVERY_PACKAGES_PATH, { headers: bearer(token), cache: "no-store" });
  if (!Array.isArray(reply) || !reply.every(isStoredPackage)) throw new Error(INVALID_PACKAGE_REPLY);
  return reply.map(({ id, createdAt }) => ({ id, createdAt }));
}

export async function uploadRecoveryPackage(token: string, ciphertext: string): Promise<void> {
  await apiRequest(RECOVERY_PACKAGES_PATH, {
    method: "POST",
    headers: bearer(token),
    body: JSON.stringify({ version: RECOVERY_PACKAGE_VERSION, ciphertext }),
  });
}

export async function fetchRecoveryPackage(token: string, id: string): Promise<string> {
  const reply = await apiRequest(packagePath(id), { headers: bearer(token), cache: "no-store" });
  if (!isRecord(reply) || typeof reply.ciphertext !== "string" || reply.ciphertext === "") throw new Error(INVALID_PACKAGE_REPLY);
  return reply.ciphertext;
}

export async function deleteRecoveryPackage(token: string, id: string): Promise<void> {
  await apiRequest(packagePath(id), { method: "DELETE", headers: bearer(token) });
}
