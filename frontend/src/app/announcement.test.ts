import { afterEach, describe, expect, it, vi } from "vitest";
import { announcementOutcome, getLiveWalletAnnouncement, type AnnouncementOutcome } from "../api/wallet-announcement";
import { startAnnouncementPoller } from "./announcement-poller";

const json = (body: string, status = 200, headers: Record<string, string> = {}) =>
  new Response(status === 304 ? null : body, { status, headers: { "content-type": "application/json", ...headers } });
const LIVE = { version: 3, state: "live", message: "Maintenance at noon" };

describe("announcement answers", () => {
  it.each<[string, Response, AnnouncementOutcome["kind"]]>([
    ["304", json("", 304), "keep"],
    ["a server error", json(JSON.stringify(LIVE), 500), "keep"],
    ["a refusal", json(JSON.stringify(LIVE), 404), "keep"],
    ["JSON null", json("null"), "clear"],
    ["an unreadable body", json("<html>"), "keep"],
    ["a live record", json(JSON.stringify(LIVE), 200, { etag: '"v3"' }), "show"],
    ["a record not live", json(JSON.stringify({ ...LIVE, state: "draft" })), "keep"],
    ["a blank message", json(JSON.stringify({ ...LIVE, message: " \n\t" })), "keep"],
    ["a version that is not a number", json(JSON.stringify({ ...LIVE, version: "3" })), "keep"],
    ["a version that is not finite", json('{"version":1e999,"state":"live","message":"x"}'), "keep"],
    ["an array", json("[]"), "keep"],
  ])("%s: %s", async (_, response, kind) => {
    expect((await announcementOutcome(response)).kind).toBe(kind);
  });

  it("stores the entity tag of a live record, empty when the answer has none", async () => {
    expect(await announcementOutcome(json(JSON.stringify(LIVE), 200, { etag: '"v3"' }))).toEqual({ kind: "show", announcement: LIVE, etag: '"v3"' });
    expect(await announcementOutcome(json(JSON.stringify(LIVE)))).toMatchObject({ etag: "" });
  });

  it("sends the encoded locale and only the entity tag it holds; a network failure keeps", async () => {
    const fetcher = vi.fn(async () => json("null"));
    const signal = new AbortController().signal;
    await getLiveWalletAnnouncement("pt-BR", "", signal, fetcher as unknown as typeof fetch);
    await getLiveWalletAnnouncement("zh CN", '"v1"', signal, fetcher as unknown as typeof fetch);
    expect(fetcher.mock.calls[0]).toEqual(["/api/wallet/announcement?locale=pt-BR", expect.objectContaining({ headers: {} })]);
    expect(fetcher.mock.calls[1]).toEqual(["/api/wallet/announcement?locale=zh%20CN", expect.objectContaining({ headers: { "If-None-Match": '"v1"' } })]);
    const failing = vi.fn(async () => Promise.reject(new TypeError("network")));
    expect(await getLiveWalletAnnouncement("en-US", "", signal, failing as unknown as typeof fetch)).toEqual({ kind: "keep" });
  });
});

describe("announcement poller", () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  it("polls at once and every period, one poll at a time, sending the tag of the shown announcement", async () => {
    vi.useFakeTimers();
    const calls: string[] = [];
    const pending: Array<(outcome: AnnouncementOutcome) => void> = [];
    const poll = vi.fn((_locale: string, etag: string) => {
      calls.push(etag);
      return new Promise<AnnouncementOutcome>((resolve) => pending.push(resolve));
    });
    const onChange = vi.fn();
    const stop = startAnnouncementPoller({ locale: "en-US", onChange, poll, periodMs: 15_000 });
    expect(calls).toEqual([""]);
    await vi.advanceTimersByTimeAsync(45_000); // the first poll still runs: no second one
    expect(calls).toEqual([""]);
    pending.shift()!({ kind: "show", announcement: { version: 1, state: "live", message: "hi" }, etag: '"a"' });
    await vi.advanceTimersByTimeAsync(15_000);
    expect(onChange).toHaveBeenLastCalledWith({ version: 1, state: "live", message: "hi" });
    expect(calls).toEqual(["", '"a"']);
    pending.shift()!({ kind: "keep" });
    await vi.advanceTimersByTimeAsync(15_000);
    pending.shift()!({ kind: "clear" });
    await vi.advanceTimersByTimeAsync(0);
    expect(onChange).toHaveBeenLastCalledWith(null);
    expect(onChange).toHaveBeenCalledTimes(2);
    stop();
  });

  it("aborts the poll in flight on stop and ignores its late answer", async () => {
    let signal: AbortSignal | undefined;
    let answer: ((outcome: AnnouncementOutcome) => void) | undefined;
    const onChange = vi.fn();
    const stop = startAnnouncementPoller({
      locale: "fa",
      onChange,
      poll: (_l, _e, s) => {
        signal = s;
        return new Promise((resolve) => (answer = resolve));
      },
    });
    stop();
    expect(signal?.aborted).toBe(true);
    answer!({ kind: "show", announcement: { version: 1, state: "live", message: "late" }, etag: "" });
    await Promise.resolve();
    expect(onChange).not.toHaveBeenCalled();
  });
});
