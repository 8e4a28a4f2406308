// The stand-in wallet service as the tests see it: its control switches, and the codes an
// authenticator app would show for a setup key.

import { createHmac } from "node:crypto";

export const STANDIN_URL = process.env.VELMORANT_STANDIN_URL ?? "http://127.0.0.1:8787";

export async function control(path: string, body?: unknown): Promise<Record<string, unknown>> {
  const reply = await fetch(`${STANDIN_URL}/standin/control/${path}`, {
    method: body === undefined ? "GET" : "POST",
    headers: body === undefined ? {} : { "content-type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const parsed = (await reply.json()) as Record<string, unknown>;
  if (!reply.ok) throw new Error(`stand-in control ${path}: ${JSON.stringify(parsed)}`);
  return parsed;
}

export async function standinReachable(): Promise<boolean> {
  try {
    return (await fetch(`${STANDIN_URL}/api/healthz`)).ok;
  } catch {
    return false;
  }
}

function base32Decode(text: string): Buffer {
  const alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
  let bits = 0;
  let value = 0;
  const bytes: number[] = [];
  for (const char of text.replace(/=+$/, "").toUpperCase()) {
    const index = alphabet.indexOf(char);
    if (index < 0) throw new Error("not base32");
    value = (value << 5) | index;
    bits += 5;
    if (bits >= 8) {
      bytes.push((value >>> (bits - 8)) & 0xff);
      bits -= 8;
    }
  }
  return Buffer.from(bytes);
}

/** The six-digit RFC 6238 code (SHA-1, 30 s) of a base32 setup key at a time. */
export function totpCode(secret: string, timestampMs: number): string {
  const counter = Buffer.alloc(8);
  counter.writeBigUInt64BE(BigInt(Math.floor(timestampMs / 30_000)));
  const mac = createHmac("sha1", base32Decode(secret)).update(counter).digest();
  const offset = mac[mac.length - 1]! & 0x0f;
  const number = (mac.readUInt32BE(offset) & 0x7fffffff) % 1_000_000;
  return String(number).padStart(6, "0");
}

/**
 * The program under test, from run.sh. A window test file run without it is a fault of the run,
 * never a reason to skip: it fails at once, saying how to run it.
 */
export function desktopBinary(): string {
  const binary = process.env.VELMORANT_DESKTOP_BINARY;
  if (binary === undefined || binary === "") {
    throw new Error("VELMORANT_DESKTOP_BINARY is not set: run the window tests through e2e/run.sh");
  }
  return binary;
}

/** The lane always starts the stand-in: one that does not answer fails the file, never skips it. */
export async function requireStandin(): Promise<void> {
  if (!(await standinReachable())) {
    throw new Error(`the stand-in wallet service does not answer at ${STANDIN_URL}/api/healthz`);
  }
}
