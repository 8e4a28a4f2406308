// @vitest-environment jsdom
// @vitest-environment-options {"url": "http://velmorant.localhost/index.html"}
// The application's terms gate fails closed: whatever is wrong with the built-in agreement set, the
// window shows the gate's blocked screen and never the content behind it.
import { render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { AgreementLanguage, AgreementResources } from "../features/terms/agreement-resources";

const mocked = vi.hoisted(() => ({ change: (set: AgreementResources): AgreementResources => set }));
vi.mock("../features/terms/agreement-resources", async (importOriginal) => {
  const original = await importOriginal<typeof import("../features/terms/agreement-resources")>();
  return {
    ...original,
    get agreementResources() {
      return mocked.change(original.agreementResources);
    },
  };
});

const { APPROVAL_OUTSTANDING, VERIFICATION_FAILED } = await import("../features/terms/terms-gate");

const languages = (set: AgreementResources, change: (languages: AgreementLanguage[]) => AgreementLanguage[]) => ({
  ...set,
  languages: change([...set.languages]),
});

beforeEach(() => localStorage.clear());
afterEach(() => vi.restoreAllMocks());

describe("the application's terms gate", () => {
  it.each<[string, (set: AgreementResources) => AgreementResources, string]>([
    ["a language awaiting approval", (set) => languages(set, (l) => l.map((x, i) => (i === 3 ? { ...x, reviewStatus: "PENDING" } : x))), APPROVAL_OUTSTANDING],
    ["every language awaiting approval", (set) => languages(set, (l) => l.map((x) => ({ ...x, reviewStatus: "DRAFT" }))), APPROVAL_OUTSTANDING],
    ["a language missing", (set) => languages(set, (l) => l.slice(1)), VERIFICATION_FAILED],
    ["a text that is not its record's", (set) => languages(set, (l) => l.map((x, i) => (i === 0 ? { ...x, text: `${x.text} ` } : x))), VERIFICATION_FAILED],
  ])("with %s shows the blocked screen, never the content", async (_case, change, shown) => {
    mocked.change = change;
    // a fresh module graph: nothing may have decided on the set before it was changed
    vi.resetModules();
    const { TermsGate } = await import("./later-providers");
    const { TestProviders } = await import("../testing/test-providers");
    render(
      <TestProviders>
        <TermsGate>
          <p>wallet content</p>
        </TermsGate>
      </TestProviders>,
    );
    await waitFor(() => expect(screen.getByText(shown)).toBeTruthy());
    expect(screen.queryByText("wallet content")).toBeNull();
  });
});
