// @vitest-environment jsdom
// @vitest-environment-options {"url": "http://velmorant.localhost/index.html"}
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { TestProviders } from "../../testing/test-providers";
import { installFakeService } from "../../testing/fake-service";
import { SendPage } from "./send-page";

afterEach(() => vi.unstubAllGlobals());

function renderPage() {
  installFakeService();
  return render(
    <TestProviders>
      <SendPage normalAccess permissionKey={1} isNormalAccessCurrent={() => true} />
    </TestProviders>,
  );
}

describe("the compose form", () => {
  it("keeps what is typed and shows the checks' messages on submit", async () => {
    renderPage();
    // the form comes once the Bitcoin status has answered
    const recipient = (await screen.findByTestId("recipient")) as HTMLInputElement;
    const amount = screen.getByTestId("amount") as HTMLInputElement;
    fireEvent.change(recipient, { target: { value: "velmo1\u202Eabc" } });
    fireEvent.change(amount, { target: { value: "0.000000001" } });
    expect(recipient.value).toBe("velmo1\u202Eabc");
    expect(amount.value).toBe("0.000000001");
    fireEvent.submit(screen.getByTestId("compose-form"));
    await waitFor(() => expect(screen.getByTestId("recipient-error").textContent).toBe("Destination contains unsupported bidirectional control characters."));
    expect(screen.getByTestId("amount-error").textContent).toBe("Enter an amount greater than zero.");
  });

  it("offers the six built-in tiers without a fee policy and selects the one chosen", async () => {
    renderPage();
    await screen.findByTestId("compose-form");
    expect(screen.getAllByRole("radio", { checked: true }).map((radio) => radio.dataset.testid)).toEqual(["type-private", "tier-economy"]);
    fireEvent.click(screen.getByTestId("tier-priority"));
    expect(screen.getByTestId("tier-priority").getAttribute("aria-checked")).toBe("true");
    expect(screen.getByTestId("fee-summary").textContent).toBe("Priority · 2% Fee · up to 2 hours");
    expect((screen.getByTestId("submit-preview") as HTMLButtonElement).disabled).toBe(true);
  });
});
