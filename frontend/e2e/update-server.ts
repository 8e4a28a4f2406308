// A throw-away update origin for the window tests: an HTTPS server on 127.0.0.1 with a
// certificate from its own test authority, serving a release manifest whose package signature is
// made with a test minisign key. The program is pointed at it with its test-only options; nothing
// here reaches a real update origin.

import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer, type Server } from "node:https";
import { tmpdir } from "node:os";
import { join } from "node:path";

/** What the manifest endpoint answers: an offered release, nothing newer, or a failure. */
export type UpdateOffer = { kind: "release"; version: string; notes: string | null } | { kind: "none" } | { kind: "failure" };

export interface UpdateOrigin {
  /** The program's options that point its updater here. */
  args: string[];
  offer: (offer: UpdateOffer) => void;
  /** How many times the manifest was asked for. */
  requests: () => number;
  close: () => Promise<void>;
}

const run = (command: string, args: string[], cwd: string) => execFileSync(command, args, { cwd, stdio: ["ignore", "pipe", "pipe"] });

function makeAuthority(dir: string) {
  writeFileSync(join(dir, "server.ext"), "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
  run("openssl", ["req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-days", "2",
    "-subj", "/CN=Velmorant Window Test CA", "-keyout", "ca.key", "-out", "ca.pem"], dir);
  run("openssl", ["req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-subj", "/CN=127.0.0.1",
    "-keyout", "server.key", "-out", "server.csr"], dir);
  run("openssl", ["x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
    "-days", "2", "-extfile", "server.ext", "-out", "server.pem"], dir);
}

/** A minisign key pair without a password and the base64 signature file of a package. */
function signPackage(dir: string): { publicKey: string; signature: string } {
  run("minisign", ["-G", "-W", "-f", "-p", "update.pub", "-s", "update.key"], dir);
  writeFileSync(join(dir, "package.tar.gz"), "a package the window test never installs\n");
  run("minisign", ["-S", "-s", "update.key", "-m", "package.tar.gz", "-x", "package.tar.gz.minisig"], dir);
  return {
    publicKey: readFileSync(join(dir, "update.pub")).toString("base64"),
    signature: readFileSync(join(dir, "package.tar.gz.minisig")).toString("base64"),
  };
}

export async function startUpdateOrigin(): Promise<UpdateOrigin> {
  const dir = mkdtempSync(join(tmpdir(), "velmorant-update-origin-"));
  makeAuthority(dir);
  const { publicKey, signature } = signPackage(dir);
  let offer: UpdateOffer = { kind: "none" };
  let requests = 0;
  let origin = "";

  const server: Server = createServer(
    { key: readFileSync(join(dir, "server.key")), cert: readFileSync(join(dir, "server.pem")) },
    (request, response) => {
      if (!request.url?.startsWith("/updates/latest.json")) {
        response.writeHead(404).end();
        return;
      }
      requests += 1;
      if (offer.kind === "failure") {
        response.writeHead(503, { "content-type": "text/plain" }).end("maintenance");
        return;
      }
      if (offer.kind === "none") {
        response.writeHead(204).end();
        return;
      }
      const artifact = { url: `${origin}/package.tar.gz`, signature };
      response.writeHead(200, { "content-type": "application/json" }).end(
        JSON.stringify({
          version: offer.version,
          notes: offer.notes,
          pub_date: "2026-12-16T12:00:00Z",
          platforms: { "linux-x86_64": artifact, "linux-aarch64": artifact },
        }),
      );
    },
  );
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const address = server.address();
  origin = `https://127.0.0.1:${typeof address === "object" && address !== null ? address.port : 0}`;

  return {
    args: [`--test-update-endpoint=${origin}/updates/latest.json`, `--test-update-ca=${join(dir, "ca.pem")}`, `--test-update-pubkey=${publicKey}`],
    offer: (next) => {
      offer = next;
    },
    requests: () => requests,
    close: async () => {
      server.closeAllConnections();
      await new Promise<void>((resolve) => server.close(() => resolve()));
      rmSync(dir, { recursive: true, force: true });
    },
  };
}
