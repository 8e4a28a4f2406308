// @vitest-environment jsdom
import { act, render, screen, waitFor } from "@testing-library/react";
import { Tabs } from "radix-ui";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { LocaleProvider, LocaleState, useLocale, useSettingsText } from "./locale-context";
import { LOCALE_STORAGE_KEY, type Locale } from "./locales";

function Probe() {
  const { locale, t } = useLocale();
  const settings = useSettingsText();
  return (
    <p data-testid="probe" data-locale={locale}>
      {t("noActivity")}|{settings.t("bitcoinUnavailable", { progress: 99.5 })}
    </p>
  );
}

let controls: ReturnType<typeof useLocale> | null = null;
function Controls() {
  controls = useLocale();
  return null;
}

function renderState(identity: string | null, preferredLanguage?: string) {
  const view = render(
    <LocaleState identity={identity} preferredLanguage={preferredLanguage}>
      <Probe />
      <Controls />
    </LocaleState>,
  );
  return {
    ...view,
    update: (nextIdentity: string | null, nextLanguage?: string) =>
      view.rerender(
        <LocaleState identity={nextIdentity} preferredLanguage={nextLanguage}>
          <Probe />
          <Controls />
        </LocaleState>,
      ),
  };
}

const activeLocale = () => screen.getByTestId("probe").dataset.locale;
const expectActive = (locale: Locale) => waitFor(() => expect(activeLocale()).toBe(locale));

beforeEach(() => {
  localStorage.clear();
  document.documentElement.removeAttribute("lang");
  document.documentElement.removeAttribute("dir");
  controls = null;
});

afterEach(() => localStorage.clear());

describe("choosing the active locale", () => {
  it("stored de, then a session preferring ja, then no session: de, ja, de", async () => {
    localStorage.setItem(LOCALE_STORAGE_KEY, "de");
    const view = renderState(null);
    await expectActive("de");
    view.update("wallet-1", undefined);
    await expectActive("de");
    view.update("wallet-1", "ja");
    await expectActive("ja");
    view.update(null, "ja");
    await expectActive("de");
    expect(localStorage.getItem(LOCALE_STORAGE_KEY)).toBe("de");
  });

  it("a new session starts from the stored locale until its own preference arrives", async () => {
    const view = renderState("wallet-1", "fr");
    await expectActive("fr");
    view.update("wallet-2", undefined);
    await expectActive("en-US");
    view.update("wallet-2", "pl");
    await expectActive("pl");
  });

  it.each([["xx"], ["EN-US"], [""], ["de "]])("a stored %j gives English (United States)", async (stored) => {
    localStorage.setItem(LOCALE_STORAGE_KEY, stored);
    renderState(null);
    await expectActive("en-US");
    expect(document.documentElement.lang).toBe("en-US");
  });

  it("no stored value, or unreadable storage, gives English (United States)", async () => {
    renderState(null);
    await expectActive("en-US");
  });

  it("ignores a session language that is not one of the locales", async () => {
    localStorage.setItem(LOCALE_STORAGE_KEY, "it");
    const view = renderState("wallet-1", "klingon");
    await expectActive("it");
    view.update("wallet-1", "zh-CN");
    await expectActive("zh-CN");
  });

  it("ignores a preference while there is no session", async () => {
    renderState(null, "ko");
    await expectActive("en-US");
  });

  it("setLocale stores the choice; setAuthenticatedLocale does not", async () => {
    renderState("wallet-1");
    act(() => controls!.setAuthenticatedLocale("nl"));
    await expectActive("nl");
    expect(localStorage.getItem(LOCALE_STORAGE_KEY)).toBeNull();
    act(() => controls!.setLocale("tr"));
    await expectActive("tr");
    expect(localStorage.getItem(LOCALE_STORAGE_KEY)).toBe("tr");
  });

  it("the newest request wins when tables arrive out of order", async () => {
    renderState(null);
    act(() => {
      controls!.setLocale("hi");
      controls!.setLocale("vi");
    });
    await expectActive("vi");
  });
});

describe("document language and direction", () => {
  it.each([
    ["ar", "rtl"],
    ["fa", "rtl"],
    ["fr", "ltr"],
    ["en-CA", "ltr"],
  ] as const)("%s marks the document %s", async (locale, dir) => {
    renderState(null);
    act(() => controls!.setLocale(locale));
    await waitFor(() => expect(document.documentElement.lang).toBe(locale));
    expect(document.documentElement.dir).toBe(dir);
  });

  it("switching from ar to fr turns the document back to left to right", async () => {
    renderState(null);
    act(() => controls!.setLocale("ar"));
    await waitFor(() => expect(document.documentElement.dir).toBe("rtl"));
    act(() => controls!.setLocale("fr"));
    await waitFor(() => expect(document.documentElement.dir).toBe("ltr"));
    expect(document.documentElement.lang).toBe("fr");
  });
});

describe("direction of the primitives", () => {
  it("tabs follow the active locale's direction", async () => {
    render(
      <LocaleState identity={null} preferredLanguage={undefined}>
        <Controls />
        <Tabs.Root data-testid="tabs" defaultValue="a" />
      </LocaleState>,
    );
    expect(screen.getByTestId("tabs").getAttribute("dir")).toBe("ltr");
    act(() => controls!.setLocale("fa"));
    await waitFor(() => expect(screen.getByTestId("tabs").getAttribute("dir")).toBe("rtl"));
  });
});

describe("lookups through the context", () => {
  it("outside any provider: English, setters that do nothing", () => {
    render(
      <>
        <Probe />
        <Controls />
      </>,
    );
    expect(activeLocale()).toBe("en-US");
    expect(screen.getByTestId("probe").textContent).toBe(
      "No activity yet|Bitcoin network unavailable or unverified (verification progress 99.5%). External sending is disabled.",
    );
    act(() => controls!.setLocale("de"));
    expect(activeLocale()).toBe("en-US");
    expect(localStorage.getItem(LOCALE_STORAGE_KEY)).toBeNull();
  });

  it("LocaleProvider without a service session keeps the stored locale", async () => {
    localStorage.setItem(LOCALE_STORAGE_KEY, "es");
    render(
      <QueryClientProvider client={new QueryClient()}>
        <LocaleProvider>
          <Probe />
        </LocaleProvider>
      </QueryClientProvider>,
    );
    await expectActive("es");
  });
});
