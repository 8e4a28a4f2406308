// @vitest-environment jsdom
// @vitest-environment-options {"url": "http://velmorant.localhost/index.html"}
import { createHash } from "node:crypto";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ACCEPTANCE_STORAGE_KEY } from "./acceptance";
import type { AgreementLanguage, AgreementResources } from "./agreement-resources";
import { CLOSE_FAILED, APPROVAL_OUTSTANDING, SAVE_FAILED, TermsGate, VERIFICATION_FAILED, VERIFYING_TEXT } from "./terms-gate";
import { agreementVerification } from "./verify-resources";

const IDS = ["en-US", "fr", "de", "it", "es", "pt-BR", "ru", "ja", "ko", "vi", "nl", "tr", "fa", "zh-CN"];
const sha = (text: string) => createHash("sha256").update(text, "utf8").digest("hex");

function language(id: string, overrides: Partial<AgreementLanguage> = {}): AgreementLanguage {
  const text = `Agreement text in ${id}.\nSecond line.`;
  return {
    id,
    name: `Name ${id}`,
    file: id === "en-US" ? "canonical-en-US.txt" : `${id}.txt`,
    sha256: sha(text),
    labelsSha256: sha(`labels ${id}`),
    nsisSha256: sha(""),
    reviewStatus: "OWNER_APPROVED",
    termsVersion: "1.0",
    ageClause: `Age clause ${id}`,
    text,
    accept: `ACCEPT ${id}`,
    decline: `DECLINE ${id}`,
    title: `TITLE ${id}`,
    readToEnd: `Read to end ${id}`,
    languageLabel: `Language ${id}`,
    ...overrides,
  };
}

function resourceSet(change: (languages: AgreementLanguage[]) => AgreementLanguage[] = (l) => l): AgreementResources {
  const languages = change(IDS.map((id) => language(id)));
  return { version: "1.0", status: "OWNER_APPROVED", sourceCanonicalSha256: sha("x"), languages };
}

/** Geometry of the text region as the layout would give it: jsdom lays nothing out. */
interface Geometry {
  scrollHeight: number;
  clientHeight: number;
}
let geometry: Geometry;
let resizeCallbacks: Array<() => void>;

beforeEach(() => {
  geometry = { scrollHeight: 1000, clientHeight: 400 };
  resizeCallbacks = [];
  vi.spyOn(HTMLElement.prototype, "scrollHeight", "get").mockImplementation(() => geometry.scrollHeight);
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockImplementation(() => geometry.clientHeight);
  vi.stubGlobal(
    "ResizeObserver",
    class {
      private readonly callback: () => void;
      constructor(callback: () => void) {
        this.callback = callback;
      }
      observe() {
        resizeCallbacks.push(this.callback);
      }
      unobserve() {}
      disconnect() {
        resizeCallbacks = resizeCallbacks.filter((callback) => callback !== this.callback);
      }
    },
  );
});

afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  delete window.__VELMORANT_HOST__;
});

function memoryStorage(initial: Record<string, string> = {}, writeFails = false) {
  const map = new Map(Object.entries(initial));
  const storage = {
    getItem: (key: string) => map.get(key) ?? null,
    setItem: (key: string, value: string) => {
      if (writeFails) throw new Error("quota exceeded");
      map.set(key, value);
    },
  };
  return { map, storage: () => storage };
}

function renderGate(
  options: { resources?: AgreementResources; stored?: Record<string, string>; writeFails?: boolean; close?: () => Promise<unknown>; locale?: string } = {},
) {
  const { map, storage } = memoryStorage(options.stored, options.writeFails);
  const closeWindow = vi.fn(options.close ?? (async () => null));
  render(
    <TermsGate resources={options.resources ?? resourceSet()} storage={storage} closeWindow={closeWindow} interfaceLocale={options.locale}>
      <p>Wallet screens</p>
    </TermsGate>,
  );
  return { map, closeWindow };
}

const region = () => screen.getByTestId("terms-text");
const acceptButton = (id = "en-US") => screen.getByRole("button", { name: `ACCEPT ${id}` });

function scrollTo(offset: number) {
  region().scrollTop = offset;
  fireEvent.scroll(region());
}

function storedRecord(overrides: Record<string, unknown> = {}) {
  return {
    [ACCEPTANCE_STORAGE_KEY]: JSON.stringify({
      version: "1.0",
      language: "fr",
      contentSha256: language("fr").sha256,
      acceptedAt: "2026-12-16T12:00:00.000Z",
      action: "ACCEPT",
      ...overrides,
    }),
  };
}

describe("terms gate", () => {
  it("verifies 14 records and asks for acceptance without a record, text region at the top", async () => {
    renderGate();
    expect(screen.getByText("Verifying the complete agreement…")).toBeTruthy();
    // While the records are checked the list holds the chosen language alone.
    expect((screen.getByRole("combobox", { name: "Agreement language" }) as HTMLSelectElement).options).toHaveLength(1);
    await screen.findByTestId("terms-text");
    expect(screen.getByRole("heading", { name: "TITLE en-US" })).toBeTruthy();
    expect(screen.getByText("Version 1.0")).toBeTruthy();
    expect(screen.getByRole("region", { name: "Velmorant licence agreement" })).toBeTruthy();
    await waitFor(() => expect((screen.getByRole("combobox", { name: "Agreement language" }) as HTMLSelectElement).options).toHaveLength(14));
    expect(acceptButton()).toHaveProperty("disabled", true);
    expect(screen.queryByText("Wallet screens")).toBeNull();
  });

  it.each([
    ["13 records", resourceSet((l) => l.slice(0, 13))],
    ["a repeated id", resourceSet((l) => [...l.slice(0, 13), language("fr")])],
    ["a tampered text", resourceSet((l) => l.map((x) => (x.id === "de" ? { ...x, text: `${x.text} ` } : x)))],
    ["a blank text", resourceSet((l) => l.map((x) => (x.id === "ko" ? { ...x, text: "  \n" } : x)))],
  ])("refuses %s and keeps the application blocked", async (_case, resources) => {
    renderGate({ resources, stored: storedRecord() });
    expect(await screen.findByText(VERIFICATION_FAILED)).toBeTruthy();
    expect(screen.queryByText("Wallet screens")).toBeNull();
    scrollTo(600);
    expect(acceptButton()).toHaveProperty("disabled", true);
  });

  describe("a set whose check ended before the gate mounts (the application starts it early)", () => {
    const checked = async (resources: AgreementResources) => {
      await agreementVerification(resources).catch(() => {});
      return resources;
    };

    it.each([
      ["no record: the text to read", undefined, () => region()],
      ["a valid record: the application", storedRecord(), () => screen.getByText("Wallet screens")],
    ])("shows its verdict in the first render, with %s", async (_case, stored, shown) => {
      renderGate({ resources: await checked(resourceSet()), stored });
      expect(screen.queryByText(VERIFYING_TEXT)).toBeNull();
      expect(shown()).toBeTruthy();
    });

    it("shows a failed check at once and keeps the application blocked", async () => {
      const tampered = resourceSet((l) => l.map((x) => (x.id === "de" ? { ...x, text: `${x.text} ` } : x)));
      renderGate({ resources: await checked(tampered), stored: storedRecord() });
      expect(screen.getByText(VERIFICATION_FAILED)).toBeTruthy();
      expect(screen.queryByText("Wallet screens")).toBeNull();
    });
  });

  it.each([
    ["de", "de"],
    ["fr-CA", "fr"],
    ["pt-BR", "pt-BR"],
    ["en-CA", "en-US"],
    ["hi", "en-US"],
  ])("opens in the interface's language when the agreement comes in it: %s reads %s first", async (locale, id) => {
    renderGate({ locale });
    await screen.findByTestId("terms-text");
    expect(screen.getByRole("heading", { name: `TITLE ${id}` })).toBeTruthy();
    expect((screen.getByRole("combobox", { name: "Agreement language" }) as HTMLSelectElement).value).toBe(id);
    await waitFor(() => expect((screen.getByRole("combobox", { name: "Agreement language" }) as HTMLSelectElement).options).toHaveLength(14));
  });

  it("lets a valid acceptance of the French text through whatever the interface language", async () => {
    renderGate({ stored: storedRecord() });
    expect(await screen.findByText("Wallet screens")).toBeTruthy();
  });

  it.each([
    ["another version", { version: "2.0" }],
    ["a hash no text has", { contentSha256: sha("older French text") }],
    ["the hash of another language", { contentSha256: language("de").sha256 }],
    ["a time that does not parse", { acceptedAt: "yesterday" }],
    ["another action", { action: "DECLINE" }],
    ["an unknown language", { language: "xx" }],
  ])("asks again for a record with %s", async (_case, overrides) => {
    renderGate({ stored: storedRecord(overrides) });
    await screen.findByTestId("terms-text");
    expect(screen.queryByText("Wallet screens")).toBeNull();
  });

  it("asks again for a record that is not JSON", async () => {
    renderGate({ stored: { [ACCEPTANCE_STORAGE_KEY]: "{not json" } });
    await screen.findByTestId("terms-text");
  });

  it("blocks acceptance while a translation is not approved", async () => {
    renderGate({ resources: resourceSet((l) => l.map((x) => (x.id === "ja" ? { ...x, reviewStatus: "PENDING" } : x))), stored: storedRecord() });
    await screen.findByTestId("terms-text");
    expect(screen.getByText(APPROVAL_OUTSTANDING)).toBeTruthy();
    scrollTo(600);
    expect(acceptButton()).toHaveProperty("disabled", true);
  });

  it("records the acceptance of the text read to its end, members in order", async () => {
    const { map } = renderGate();
    await screen.findByTestId("terms-text");
    scrollTo(599);
    expect(acceptButton()).toHaveProperty("disabled", false);
    fireEvent.click(acceptButton());
    expect(await screen.findByText("Wallet screens")).toBeTruthy();
    const stored = JSON.parse(map.get(ACCEPTANCE_STORAGE_KEY)!);
    expect(Object.keys(stored)).toEqual(["version", "language", "contentSha256", "acceptedAt", "action"]);
    expect(stored).toMatchObject({ version: "1.0", language: "en-US", contentSha256: language("en-US").sha256, action: "ACCEPT" });
    expect(stored.acceptedAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
  });

  it("does nothing when Accept is pressed 2 px above the end", async () => {
    const { map } = renderGate();
    await screen.findByTestId("terms-text");
    scrollTo(600);
    expect(acceptButton()).toHaveProperty("disabled", false);
    region().scrollTop = 598; // moved without the scroll event having arrived yet
    fireEvent.click(acceptButton());
    expect(map.has(ACCEPTANCE_STORAGE_KEY)).toBe(false);
    expect(screen.queryByText("Wallet screens")).toBeNull();
    fireEvent.scroll(region());
    expect(acceptButton()).toHaveProperty("disabled", true);
  });

  it("a resize after reaching the end asks for scrolling again", async () => {
    renderGate();
    await screen.findByTestId("terms-text");
    scrollTo(600);
    expect(acceptButton()).toHaveProperty("disabled", false);
    act(() => resizeCallbacks.forEach((callback) => callback()));
    expect(acceptButton()).toHaveProperty("disabled", true);
    fireEvent.scroll(region());
    expect(acceptButton()).toHaveProperty("disabled", false);
  });

  it("a text that needs no scrolling is read with a wheel movement or a reading key, not a scroll event at 0", async () => {
    geometry = { scrollHeight: 400, clientHeight: 400 };
    renderGate();
    await screen.findByTestId("terms-text");
    scrollTo(0);
    expect(acceptButton()).toHaveProperty("disabled", true);
    fireEvent.keyUp(region(), { key: "a" });
    expect(acceptButton()).toHaveProperty("disabled", true);
    fireEvent.wheel(region(), { deltaY: 40 });
    expect(acceptButton()).toHaveProperty("disabled", false);
    fireEvent.change(screen.getByRole("combobox"), { target: { value: "it" } });
    expect(acceptButton("it")).toHaveProperty("disabled", true);
    fireEvent.keyUp(region(), { key: "End" });
    expect(acceptButton("it")).toHaveProperty("disabled", false);
  });

  it("choosing another language after the end disables Accept until that text is read", async () => {
    renderGate();
    await screen.findByTestId("terms-text");
    scrollTo(600);
    fireEvent.change(screen.getByRole("combobox"), { target: { value: "fa" } });
    expect(region().scrollTop).toBe(0);
    expect(region().getAttribute("dir")).toBe("rtl");
    expect(screen.getByRole("heading", { name: "TITLE fa" })).toBeTruthy();
    expect(acceptButton("fa")).toHaveProperty("disabled", true);
    scrollTo(600);
    expect(acceptButton("fa")).toHaveProperty("disabled", false);
  });

  it("declining outside the window shows the close message and records nothing", async () => {
    const { map, closeWindow } = renderGate({ close: () => Promise.reject(new Error("The desktop host is not available.")) });
    await screen.findByTestId("terms-text");
    scrollTo(600);
    fireEvent.click(screen.getByRole("button", { name: "DECLINE en-US" }));
    expect(await screen.findByText(CLOSE_FAILED)).toBeTruthy();
    expect(closeWindow).toHaveBeenCalledTimes(1);
    scrollTo(601);
    expect(acceptButton()).toHaveProperty("disabled", true);
    fireEvent.click(acceptButton());
    expect(map.size).toBe(0);
    expect(screen.getByRole("combobox")).toHaveProperty("disabled", false);
  });

  it("declining in the window closes it through the framework and keeps the selector disabled", async () => {
    const invoke = vi.fn(async () => null);
    window.__VELMORANT_HOST__ = { invoke, listen: vi.fn() as never };
    const { storage } = memoryStorage();
    render(
      <TermsGate resources={resourceSet()} storage={storage}>
        <p>Wallet screens</p>
      </TermsGate>,
    );
    await screen.findByTestId("terms-text");
    fireEvent.click(screen.getByRole("button", { name: "DECLINE en-US" }));
    await waitFor(() => expect(invoke).toHaveBeenCalledWith("plugin:window|close", { label: "main" }));
    expect(screen.getByRole("combobox")).toHaveProperty("disabled", true);
    expect(acceptButton()).toHaveProperty("disabled", true);
  });

  it("a storage that refuses the record keeps the application blocked", async () => {
    renderGate({ writeFails: true });
    await screen.findByTestId("terms-text");
    scrollTo(600);
    fireEvent.click(acceptButton());
    expect(await screen.findByText(SAVE_FAILED)).toBeTruthy();
    expect(screen.queryByText("Wallet screens")).toBeNull();
    expect(acceptButton()).toHaveProperty("disabled", true);
  });
});
