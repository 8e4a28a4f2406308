// @ts-check
// The stand-in's HTTP layer: CORS for the desktop window's origin only, JSON bodies of bounded
// size, bearer sessions, the routes, and the control switches that make the next request fail.

import { activityControlRoutes, activityRoutes } from "./activity-routes.mjs";
import { Refusal, refuse } from "./checks.mjs";
import { authRoutes } from "./auth-routes.mjs";
import { controlRoutes } from "./control-routes.mjs";
import { networkControlRoutes, networkRoutes } from "./network-routes.mjs";
import { preferenceControlRoutes } from "./preference-control-routes.mjs";
import { recoveryPackageControlRoutes, recoveryPackageRoutes } from "./recovery-package-routes.mjs";
import { protectedSettingsControlRoutes, protectedSettingsRoutes } from "./protected-settings-routes.mjs";
import { Reply } from "./reply.mjs";
import { restoreRoutes } from "./restore-routes.mjs";
import { routeFundingRoutes } from "./route-funding.mjs";
import { sendControlRoutes, sendRoutes } from "./send-routes.mjs";
import { paymentControlRoutes, paymentRoutes } from "./payment-routes.mjs";
import { paymentSeedControlRoutes } from "./payment-seed-routes.mjs";
import { requireSession, sessionOf } from "./sessions.mjs";
import { createState } from "./state.mjs";
import { demoControlRoutes } from "./demo-credit.mjs";
import { DEMO_SETTLE_AFTER_MS, settleDuePayments, settlementControlRoutes } from "./payment-settlement.mjs";
import { takeDroppedAnswer } from "./dropped-answers.mjs";
import { submissionControlRoutes, submissionRoutes } from "./submission-routes.mjs";
import { totpRoutes } from "./totp-routes.mjs";
import { walletRoutes } from "./wallet-routes.mjs";

export const APP_ORIGIN = "velmorant://app";
const MAX_BODY_BYTES = 64 * 1024;
const HANG_LIMIT_MS = 60_000;

/**
 * @typedef {{ state: import("./state.mjs").State, keys: import("./keys.mjs").StandinKeys, body: unknown,
 *   query: URLSearchParams, session: import("./state.mjs").Session | null, now: number,
 *   params?: Record<string, string>, headers?: import("node:http").IncomingHttpHeaders }} Context
 * @typedef {(context: Context) => unknown} Handler
 * @typedef {{ method: string, path: string, auth: "none" | "optional" | "session" | "full" | "control", handler: Handler }} Route
 */

/**
 * Matches a route path against a request path: a segment "{name}" takes any one non-empty
 * segment, URI-decoded. Answers the named segments, or null.
 * @param {string} template
 * @param {string} pathname
 * @returns {Record<string, string> | null}
 */
export function matchPath(template, pathname) {
  if (!template.includes("{")) return template === pathname ? {} : null;
  const want = template.split("/");
  const got = pathname.split("/");
  if (want.length !== got.length) return null;
  /** @type {Record<string, string>} */
  const params = {};
  for (let i = 0; i < want.length; i += 1) {
    const name = /^\{([a-z]+)\}$/i.exec(want[i] ?? "")?.[1];
    if (name === undefined) {
      if (want[i] !== got[i]) return null;
      continue;
    }
    let value;
    try {
      value = decodeURIComponent(got[i] ?? "");
    } catch {
      return null;
    }
    if (value === "") return null;
    params[name] = value;
  }
  return params;
}

/**
 * @param {import("node:http").ServerResponse} res
 * @param {number} status
 * @param {unknown} body
 */
function sendJson(res, status, body) {
  const text = JSON.stringify(body);
  res.writeHead(status, { "content-type": "application/json; charset=utf-8", "cache-control": "no-store" });
  res.end(text);
}

/**
 * @param {import("node:http").ServerResponse} res
 * @param {Reply} reply
 */
function sendReply(res, reply) {
  const headers = { "cache-control": "no-store", ...reply.headers };
  if (reply.body === undefined) {
    res.writeHead(reply.status, headers);
    return res.end();
  }
  res.writeHead(reply.status, { ...headers, "content-type": "application/json; charset=utf-8" });
  res.end(JSON.stringify(reply.body));
}

/**
 * @param {import("node:http").IncomingMessage} req
 * @returns {Promise<string>}
 */
function readBody(req) {
  return new Promise((resolve, reject) => {
    /** @type {Buffer[]} */
    const chunks = [];
    let size = 0;
    req.on("data", (/** @type {Buffer} */ chunk) => {
      size += chunk.length;
      if (size > MAX_BODY_BYTES) {
        reject(new Refusal(413, "BODY_TOO_LARGE", "the request body is too large"));
        req.destroy();
        return;
      }
      chunks.push(chunk);
    });
    req.on("end", () => resolve(Buffer.concat(chunks).toString("utf8")));
    req.on("error", reject);
  });
}

/**
 * True when the Host header names this service: 127.0.0.1, localhost or [::1] with the port the
 * request arrived on.
 * @param {string | undefined} host
 * @param {number | undefined} port
 */
export function isOwnHost(host, port) {
  if (host === undefined || port === undefined) return false;
  const name = host.toLowerCase();
  return name === `127.0.0.1:${port}` || name === `localhost:${port}` || name === `[::1]:${port}`;
}

/**
 * @param {import("node:http").ServerResponse} res
 */
function allowAppOrigin(res) {
  res.setHeader("access-control-allow-origin", APP_ORIGIN);
  res.setHeader("access-control-expose-headers", "ETag");
  res.setHeader("vary", "Origin");
}

/**
 * Builds the request handler. With `demoFunds`, each new wallet is credited the demo's funds and
 * `announce` is told so, and accepted payments settle a block's time later (payment-settlement.mjs).
 * @param {{ keys: import("./keys.mjs").StandinKeys, control?: boolean, demoFunds?: boolean, log?: (line: string) => void,
 *   announce?: (line: string) => void }} options
 */
export function createStandin({ keys, control = false, demoFunds = false, log = () => {}, announce = () => {} }) {
  const state = createState();
  const settleAfterMs = demoFunds ? DEMO_SETTLE_AFTER_MS : null;
  state.demo = { funds: demoFunds, fundsAtStart: demoFunds, settleAfterMs, settleAtStart: settleAfterMs, announce };
  /** @type {Route[]} */
  const routes = [
    ...authRoutes,
    ...totpRoutes,
    ...restoreRoutes,
    ...walletRoutes,
    ...activityRoutes,
    ...sendRoutes,
    ...recoveryPackageRoutes,
    ...networkRoutes,
    ...paymentRoutes,
    ...submissionRoutes,
    ...routeFundingRoutes,
    ...protectedSettingsRoutes,
    ...(control ? [...controlRoutes, ...preferenceControlRoutes, ...activityControlRoutes, ...sendControlRoutes, ...paymentControlRoutes, ...submissionControlRoutes, ...recoveryPackageControlRoutes] : []),
    ...(control ? networkControlRoutes : []),
    ...(control ? protectedSettingsControlRoutes : []),
    ...(control ? paymentSeedControlRoutes : []),
    ...(control ? demoControlRoutes : []),
    ...(control ? settlementControlRoutes : []),
  ];
  /** @type {Set<import("node:http").ServerResponse>} */
  const hanging = new Set();

  /**
   * @param {import("node:http").IncomingMessage} req
   * @param {import("node:http").ServerResponse} res
   */
  async function handle(req, res) {
    const url = new URL(req.url ?? "/", "http://127.0.0.1");
    const method = req.method ?? "GET";
    // Only requests addressed to this loopback service by its own name: a page of another site
    // that rebinds its host name to 127.0.0.1 sends its own name and is refused.
    if (!isOwnHost(req.headers.host, req.socket.localPort)) {
      log(`refused host ${JSON.stringify(req.headers.host ?? null)} for ${method} ${url.pathname}`);
      return sendJson(res, 421, { code: "MISDIRECTED_REQUEST", error: "this service answers only its loopback address" });
    }
    const origin = req.headers.origin;
    if (origin !== undefined) {
      if (origin !== APP_ORIGIN) {
        log(`refused origin ${JSON.stringify(origin)} for ${method} ${url.pathname}`);
        return sendJson(res, 403, { code: "ORIGIN_REFUSED", error: "this origin may not call the service" });
      }
      allowAppOrigin(res);
    }
    if (method === "OPTIONS") {
      res.writeHead(204, {
        "access-control-allow-methods": "GET, POST, PUT, DELETE",
        "access-control-allow-headers": "authorization, content-type, if-none-match",
        "access-control-max-age": "600",
      });
      return res.end();
    }

    const isControl = url.pathname.startsWith("/standin/control/");
    const armed = isControl ? null : state.control.failNext;
    // A failure named for one path waits for a request to that path; a persistent one stays.
    const failure = armed !== null && (armed.path === undefined || armed.path === url.pathname) ? armed : null;
    if (failure !== null) {
      if (failure.persist !== true) state.control.failNext = null;
      if (failure.mode === "500") return sendJson(res, 500, { code: "INTERNAL", error: "stand-in failure requested by control" });
      if (failure.mode === "html502") {
        res.writeHead(502, { "content-type": "text/html; charset=utf-8" });
        return res.end("<html><body><h1>502 Bad Gateway</h1></body></html>");
      }
      hanging.add(res);
      const timer = setTimeout(() => res.destroy(), HANG_LIMIT_MS);
      res.on("close", () => {
        clearTimeout(timer);
        hanging.delete(res);
      });
      return;
    }

    // Literal paths win over templates ("/x/active" before "/x/{id}").
    const candidates = routes
      .map((route) => ({ route, params: matchPath(route.path, url.pathname) }))
      .filter((match) => match.params !== null)
      .sort((a, b) => Number(a.route.path.includes("{")) - Number(b.route.path.includes("{")));
    const matched = candidates.find((candidate) => candidate.route.method === method);
    const route = matched?.route;
    if (route === undefined) {
      if (candidates.length > 0) return sendJson(res, 405, { code: "METHOD_NOT_ALLOWED", error: "method not allowed" });
      return sendJson(res, 404, { code: "NOT_FOUND", error: "no such endpoint" });
    }
    if (route.auth === "control" && origin !== undefined) {
      return sendJson(res, 403, { code: "ORIGIN_REFUSED", error: "control endpoints are not for pages" });
    }

    const now = Date.now() + state.control.clockOffsetMs;
    const raw = await readBody(req);
    /** @type {unknown} */
    let body;
    if (raw.trim() !== "") {
      if (!/^application\/json\b/i.test(req.headers["content-type"] ?? "")) {
        refuse(415, "UNSUPPORTED_MEDIA_TYPE", "send the body as application/json");
      }
      try {
        body = JSON.parse(raw);
      } catch {
        refuse(400, "INVALID_JSON", "the request body is not valid JSON");
      }
    }
    if (method === "GET" && body !== undefined) refuse(400, "INVALID_REQUEST", "GET requests take no body");

    const header = req.headers.authorization;
    /** @type {import("./state.mjs").Session | null} */
    let session = null;
    if (route.auth === "optional") session = sessionOf(state, header, now);
    if (route.auth === "session" || route.auth === "full") session = requireSession(state, header, now);
    if (route.auth === "full" && session !== null && !session.mfaComplete) {
      refuse(403, "MFA_REQUIRED", "complete authenticator verification first");
    }
    const params = /** @type {Record<string, string>} */ (matched?.params);
    settleDuePayments(state, now);
    const reply = await route.handler({ state, keys, body, query: url.searchParams, session, now, params, headers: req.headers });
    if (takeDroppedAnswer(state, method, route.path)) {
      res.destroy();
      return;
    }
    if (reply instanceof Reply) return sendReply(res, reply);
    sendJson(res, 200, reply);
  }

  /**
   * @param {import("node:http").IncomingMessage} req
   * @param {import("node:http").ServerResponse} res
   */
  function listener(req, res) {
    handle(req, res).catch((error) => {
      if (res.headersSent) return;
      if (error instanceof Refusal) {
        sendJson(res, error.status, { ...error.extra, code: error.code, error: error.message });
        return;
      }
      log(`internal error: ${error instanceof Error ? error.stack : String(error)}`);
      sendJson(res, 500, { code: "INTERNAL", error: "internal stand-in error" });
    });
  }

  return {
    state,
    listener,
    /** Ends the responses held open by a "hang" failure. */
    closeHanging() {
      for (const res of hanging) res.destroy();
    },
  };
}
