// A stand-in for the browser fetch in unit tests: answers by "METHOD path" and records each call.

import { vi } from "vitest";

export interface FakeReply {
  status?: number;
  body?: unknown;
  /** Raw text instead of JSON. */
  text?: string;
  contentType?: string | null;
  statusText?: string;
}

export interface RecordedCall {
  method: string;
  url: string;
  path: string;
  headers: Headers;
  body: unknown;
}

type Answer = FakeReply | ((call: RecordedCall) => FakeReply | Promise<FakeReply>);

export interface FakeService {
  calls: RecordedCall[];
  on: (route: string, answer: Answer) => void;
  callsTo: (route: string) => RecordedCall[];
  fetch: ReturnType<typeof vi.fn>;
}

function reply(answer: FakeReply): Response {
  const status = answer.status ?? 200;
  const headers = new Headers();
  const contentType = answer.contentType === undefined ? "application/json" : answer.contentType;
  if (contentType !== null) headers.set("content-type", contentType);
  const text = answer.text ?? (answer.body === undefined ? "" : JSON.stringify(answer.body));
  const empty = [204, 205, 304].includes(status);
  // Bytes rather than a string, so the platform adds no content type of its own.
  return new Response(empty ? null : new TextEncoder().encode(text), { status, statusText: answer.statusText ?? "", headers });
}

/** Installs a fake global fetch. Unknown routes answer 404 with a JSON error. */
export function installFakeService(): FakeService {
  const answers = new Map<string, Answer>();
  const calls: RecordedCall[] = [];
  const fetch = vi.fn(async (input: string | URL | Request, init: RequestInit = {}) => {
    const request = input instanceof Request ? input : null;
    const url = request !== null ? request.url : String(input);
    const method = (init.method ?? request?.method ?? "GET").toUpperCase();
    const path = new URL(url, "http://page.invalid").pathname;
    const rawBody = init.body ?? null;
    let body: unknown = rawBody;
    if (typeof rawBody === "string") {
      try {
        body = JSON.parse(rawBody);
      } catch {
        body = rawBody;
      }
    }
    const call = { method, url, path, headers: new Headers(init.headers ?? request?.headers), body };
    calls.push(call);
    if (init.signal?.aborted) throw init.signal.reason ?? new DOMException("aborted", "AbortError");
    const answer = answers.get(`${method} ${path}`);
    if (answer === undefined) return reply({ status: 404, body: { code: "NOT_FOUND", error: "no such endpoint" } });
    return reply(typeof answer === "function" ? await answer(call) : answer);
  });
  vi.stubGlobal("fetch", fetch);
  return {
    calls,
    fetch,
    on: (route, answer) => answers.set(route, answer),
    callsTo: (route) => calls.filter((call) => `${call.method} ${call.path}` === route),
  };
}
