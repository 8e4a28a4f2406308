#!/usr/bin/env node
// @ts-check
// The stand-in wallet service: test and demo infrastructure, never the real wallet service.
//   node service-standin/server.mjs --keys <key file> [--port 8787] [--control] [--demo]
// Listens on 127.0.0.1 only; in memory; stops on SIGINT or SIGTERM. With --demo, each new wallet
// gets the demo's regtest funds, said on standard output, and accepted payments settle (complete or
// confirm) about 30 s after they were accepted.

import { createServer } from "node:http";
import { parseArgs } from "node:util";
import { createStandin } from "./src/app.mjs";
import { ensureKeys } from "./src/keys.mjs";

export const HOST = "127.0.0.1";
export const DEFAULT_PORT = 8787;

const { values } = parseArgs({
  options: {
    keys: { type: "string" },
    port: { type: "string", default: String(DEFAULT_PORT) },
    control: { type: "boolean", default: false },
    demo: { type: "boolean", default: false },
  },
  strict: true,
});

const port = Number(values.port);
if (!Number.isInteger(port) || port < 1 || port > 65535) {
  console.error(`stand-in service: --port must be a port number, not ${JSON.stringify(values.port)}`);
  process.exit(2);
}
if (values.keys === undefined || values.keys === "") {
  console.error("stand-in service: --keys <file> is required (created by node service-standin/keys.mjs <file>)");
  process.exit(2);
}

const standin = createStandin({
  keys: ensureKeys(values.keys),
  control: values.control,
  demoFunds: values.demo,
  log: (line) => console.error(`stand-in service: ${line}`),
  announce: (line) => console.log(line),
});
const server = createServer(standin.listener);

server.on("error", (error) => {
  const code = /** @type {NodeJS.ErrnoException} */ (error).code;
  if (code === "EADDRINUSE") {
    console.error(`stand-in service: port ${port} on ${HOST} is already in use; stop whatever holds it or choose another port`);
  } else {
    console.error(`stand-in service: cannot listen on ${HOST}:${port}: ${error.message}`);
  }
  process.exit(1);
});

server.listen(port, HOST, () => {
  console.log(
    `Stand-in wallet service (test and demo only, not the real wallet service) on http://${HOST}:${port}` +
      (values.control ? " with control endpoints" : "") +
      (values.demo ? "; demo funds for each new wallet" : ""),
  );
});

function stop() {
  standin.closeHanging();
  server.close(() => process.exit(0));
  server.closeAllConnections();
}
process.on("SIGINT", stop);
process.on("SIGTERM", stop);
